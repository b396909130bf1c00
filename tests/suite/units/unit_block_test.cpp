// The result record: reserving room, and reading arrays, texts and raw blocks out of it.
#include "suite/units/frame/unit_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using tv::units::UnitBlockS;

// A record as the control leaves it after copying `bytes` in.
UnitBlockS Filled(std::int32_t type, std::vector<std::uint8_t> bytes) {
    UnitBlockS block;
    // Reserve comes before the copy because the copy needs the room. The check is an EXPECT since
    // ASSERT macros return without a value and cannot stand in a function that returns a record.
    EXPECT_EQ(block.Reserve(static_cast<std::uint32_t>(bytes.size())), 0);
    std::memcpy(block.buffer.Bytes().data(), bytes.data(), bytes.size());
    block.type = type;
    block.size = static_cast<std::int32_t>(bytes.size());
    return block;
}

TEST(UnitBlock, NewRecordIsEmptyAndOwnsItsBuffer) {
    const UnitBlockS block;
    EXPECT_EQ(block.type, 0);
    EXPECT_EQ(block.kind, 0);
    EXPECT_TRUE(block.owns);
    EXPECT_EQ(block.count, 0);
    EXPECT_EQ(block.size, 0);
    EXPECT_EQ(block.capacity, 0);
    EXPECT_TRUE(block.buffer.IsNull());
}

TEST(UnitBlock, ReserveKeepsEnoughRoomAndReplacesTooLittle) {
    UnitBlockS block;
    ASSERT_EQ(block.Reserve(16), 0);
    block.buffer.WriteInt32(0, 1234);
    // The address shows whether the buffer was replaced, the stored 1234 whether its content was
    // touched.
    const std::uint8_t* first = block.buffer.Bytes().data();

    EXPECT_EQ(block.Reserve(16), 0);
    EXPECT_EQ(block.Reserve(3), 0);
    EXPECT_EQ(block.buffer.Bytes().data(), first);
    EXPECT_EQ(block.buffer.ReadInt32(0), 1234);

    // 64 bytes exceed the 16 held, so a new zeroed buffer takes the old one's place; callers must
    // reserve before they write.
    EXPECT_EQ(block.Reserve(64), 0);
    EXPECT_EQ(block.capacity, 64);
    EXPECT_EQ(block.buffer.Size(), 64u);
    EXPECT_EQ(block.buffer.ReadInt32(0), 0);  // the old content is gone
}

TEST(UnitBlock, ReserveRefusesABorrowedBufferAndMoreThanTheCapacityCanTell) {
    UnitBlockS borrowed;
    borrowed.owns = false;
    // Zero bytes already fit a capacity of 0, so a borrowed record refuses only when it would have
    // to grow.
    EXPECT_EQ(borrowed.Reserve(0), 0);
    EXPECT_EQ(borrowed.Reserve(8), UnitBlockS::kNotOwner);
    EXPECT_EQ(borrowed.capacity, 0);

    UnitBlockS huge;
    ASSERT_EQ(huge.Reserve(8), 0);
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds. The refusal also
    // gives up the 8 bytes reserved before.
    EXPECT_EQ(huge.Reserve(0x80000000u), UnitBlockS::kNoMemory);
    EXPECT_EQ(huge.capacity, 0);
    EXPECT_TRUE(huge.buffer.IsNull());
}

TEST(UnitBlock, GetArrayCopiesTheDataOfArraysOnly) {
    const std::array<float, 3> values{1.5f, -2.0f, 1e6f};
    std::vector<std::uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values.data(), sizeof values);
    const UnitBlockS block = Filled(7, bytes);

    // The record's 12 bytes fill three of the four floats; the last 9 shows that nothing is
    // written past the data.
    std::array<float, 4> out{9, 9, 9, 9};
    EXPECT_EQ(block.GetArray(out), 0);
    EXPECT_EQ(out, (std::array<float, 4>{1.5f, -2.0f, 1e6f, 9}));

    // Two floats are 8 bytes for 12 of data: the copy is refused whole, not cut short.
    std::array<float, 2> tooSmall{7, 7};
    EXPECT_EQ(block.GetArray(tooSmall), UnitBlockS::kCopyFailed);
    EXPECT_EQ(tooSmall, (std::array<float, 2>{7, 7}));
    EXPECT_EQ(block.GetArray(std::span<float>()), UnitBlockS::kNoDestination);

    UnitBlockS text = Filled(2, bytes);
    EXPECT_EQ(text.GetArray(out), UnitBlockS::kWrongType);
    EXPECT_EQ(out[3], 9);
}

TEST(UnitBlock, GetTextReadsUtf16UpToTheFirstNulAndOnlyFromTexts) {
    const QString word = QStringLiteral("Порт 3");
    // Six characters and three spare units make 18 bytes: the word takes bytes 0 to 11, the NUL 12
    // and 13, and the x lands on byte 16.
    std::vector<std::uint8_t> bytes((word.size() + 3) * 2, 0);
    std::memcpy(bytes.data(), word.utf16(), word.size() * 2);
    bytes[bytes.size() - 2] = 'x';  // after the NUL: not part of the text

    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(Filled(2, bytes).GetText(text), 0);
    EXPECT_EQ(text, word);

    text = QStringLiteral("unchanged");
    EXPECT_EQ(Filled(7, bytes).GetText(text), UnitBlockS::kWrongType);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST(UnitBlock, GetBlock15CopiesRawBlocksOnly) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    std::array<std::uint8_t, 6> out{};
    EXPECT_EQ(Filled(15, bytes).GetBlock15(out), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 0}));

    out.fill(0xEE);
    EXPECT_EQ(Filled(14, bytes).GetBlock15(out), UnitBlockS::kWrongType);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(Filled(15, bytes).GetBlock15(std::span<std::uint8_t>(out).first(4)), UnitBlockS::kCopyFailed);
    // An empty destination has an error of its own, apart from one that is merely too small.
    EXPECT_EQ(Filled(15, bytes).GetBlock15({}), UnitBlockS::kNoDestination);
}

TEST(UnitBlock, SizeBeyondTheBufferIsNeverRead) {
    UnitBlockS block = Filled(7, std::vector<std::uint8_t>(8, 1));
    block.size = 4096;  // a record whose size was set by hand
    // The destination holds all 4096 bytes, so only the 8-byte buffer can be the reason for the
    // refusal.
    std::vector<std::uint8_t> out(4096, 0);
    EXPECT_EQ(block.GetArray(out), UnitBlockS::kCopyFailed);
    EXPECT_EQ(out[0], 0);
}

TEST(UnitBlock, FreeReleasesOnlyAnOwnedBuffer) {
    UnitBlockS owned = Filled(7, std::vector<std::uint8_t>(8));
    owned.Free();
    EXPECT_TRUE(owned.buffer.IsNull());
    EXPECT_EQ(owned.capacity, 0);

    UnitBlockS borrowed = Filled(7, std::vector<std::uint8_t>(8));
    // Ownership is dropped after filling, as Reserve would refuse a borrowed record its 8 bytes.
    borrowed.owns = false;
    borrowed.Free();
    EXPECT_EQ(borrowed.buffer.Size(), 8u);
}

}  // namespace
