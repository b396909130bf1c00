// The structure frame: CRC-32 and its residue, time stamps in a pinned time zone, and the structure tools.
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"
#include "components/structures/common/time_stamp.h"
#include "tests/components/structures/structure_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

using namespace structures_test;
namespace schema = jov::configuration::schema;

// Views the characters without copying them, so the text has to outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, IsTheCommonCrcAndChains) {
    EXPECT_EQ(jov::Crc32(0, AsBytes("123456789")), 0xCBF43926u);  // the published check value
    const std::string_view text = "The structure of the result algorithm";
    // The CRC of the first 11 characters is the start value for the rest, and the result equals
    // one pass over the whole text. This lets a caller compute a CRC piece by piece.
    EXPECT_EQ(jov::Crc32(jov::Crc32(0, AsBytes(text.substr(0, 11))), AsBytes(text.substr(11))),
              jov::Crc32(0, AsBytes(text)));
    // No bytes leave the start value as it is, so an empty piece in a chain changes nothing.
    EXPECT_EQ(jov::Crc32(0x12345678u, {}), 0x12345678u);
}

// A CRC taken over data followed by its own CRC gives a constant, so a structure can be checked in
// one pass without cutting the footer off. The loop covers every bit, those of the size word and
// of the stored CRC included.
TEST(Crc32, AWholeStructureGivesTheResidueAndAnyFlippedBitBreaksIt) {
    Bytes s = Frame(0x00010045, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(jov::Crc32(0, s), jov::kCrcResidue);
    ASSERT_TRUE(schema::IsStructureValid(s));
    for (std::size_t bit = 0; bit < s.size() * 8; ++bit) {
        s[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        EXPECT_NE(jov::Crc32(0, s), jov::kCrcResidue) << "bit " << bit;
        EXPECT_FALSE(schema::IsStructureValid(s)) << "bit " << bit;
        // Flips the same bit back, so that each turn tests exactly one wrong bit.
        s[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
}

class TimeStamps : public ::testing::Test {
protected:
    // Clears TZ after each test, so that a pinned zone does not reach later tests in the same
    // process.
    void TearDown() override { InZone(nullptr); }
    static void InZone(const char* tz) {
        if (tz != nullptr)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        // The C library takes up the changed variable here; without this call its zone data could
        // still be those of the previous zone.
        tzset();
    }
};

TEST_F(TimeStamps, TheBiasIsAddedOnTheWayToADateAndDaylightTimeIsIgnored) {
    InZone("UTC0");
    EXPECT_EQ(jov::GetTimeZone().bias, 0);
    // Day 25569 is 1970-01-01 when days are counted from 1899-12-30, so it is second 0 in UTC.
    const auto epoch = jov::TimeStamp::FromDate(25569.0);
    EXPECT_EQ(epoch.Seconds(), 0);
    EXPECT_EQ(epoch.Nanoseconds(), 0u);
    EXPECT_EQ(epoch.ToDate(), 25569.0);

    // Three hours east of Greenwich the bias is -180 minutes, and stored stamps take it with that sign: the date of
    // the epoch comes out three hours early, not late.
    InZone("MSK-3");
    // In a POSIX zone string the number is what is added to local time to get UTC, so -3 lies
    // east. The bias has the same sign in minutes.
    EXPECT_EQ(jov::GetTimeZone().bias, -180);
    EXPECT_DOUBLE_EQ(jov::TimeStamp(0, 0).ToDate(), 25569.0 - 3.0 / 24);
    EXPECT_EQ(jov::TimeStamp::FromDate(25569.0).Seconds(), 3 * 3600);

    // A zone with summer time: only the standard offset counts, whatever the season.
    InZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(jov::GetTimeZone().bias, -60);
    const double july = 45473.5;  // 2024-07-01 noon
    // The standard bias of -60 minutes adds 3600 seconds. If summer time counted, it would be
    // 7200.
    EXPECT_EQ(jov::TimeStamp::FromDate(july).Seconds(), static_cast<std::int64_t>((july - 25569) * 86400) + 3600);
}

TEST_F(TimeStamps, DatesRoundTripWithinTheNanosecondRounding) {
    for (const char* zone : {"UTC0", "MSK-3", "EST5"}) {
        InZone(zone);
        // The earliest date is half a day after the epoch, so that even in EST5 its seconds stay
        // positive: 43200 - 18000 = 25200. The tolerance of 2e-9 days is about 0.17 milliseconds.
        for (double date : {25569.5, 30000.123456, 45000.5, 45678.999999, 60000.0}) {
            const auto stamp = jov::TimeStamp::FromDate(date);
            EXPECT_NEAR(stamp.ToDate(), date, 2e-9) << zone << " " << date;
        }
    }
}

TEST_F(TimeStamps, RefusalsCarryTheirCodeAndText) {
    InZone("UTC0");
    // The failure is recorded only when `make` returns normally. Another type of exception is not
    // caught here and fails the test by itself.
    const auto expectThrow = [](auto make, std::int32_t code, std::string_view message) {
        try {
            make();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const jov::Exception& e) {
            EXPECT_EQ(e.Code(), code);
            EXPECT_EQ(std::string_view(e.what()), message);
        }
    };
    expectThrow([] { jov::TimeStamp::FromDate(25568.9); }, 0, "Date outside the POSIX date/time.");
    expectThrow([] { jov::TimeStamp(1, 1'000'000'000); }, -2, "TimeStamp::TimeStamp, Invalid nanoseconds value.");
    expectThrow([] { jov::TimeStamp(1, 0xFFFFFFFFu); }, -2, "TimeStamp::TimeStamp, Invalid nanoseconds value.");
    // The largest value accepted; one more is the first refused above.
    EXPECT_NO_THROW(jov::TimeStamp(1, 999'999'999));
    // West of Greenwich the bias is positive: just after the epoch the seconds are negative with a fraction.
    InZone("EST5");
    expectThrow([] { jov::TimeStamp::FromDate(25569.0 + 1e-7); }, -2,
                "TimeStamp::TimeStamp, Invalid nanoseconds value.");
    // A whole negative second has no fraction, so it is accepted where the date 8.64 milliseconds
    // later was refused.
    EXPECT_EQ(jov::TimeStamp::FromDate(25569.0).Seconds(), -5 * 3600);
}

TEST_F(TimeStamps, TheHeaderBytesReadBackAndBadNanosecondsAreRefused) {
    Bytes bytes(16, 0);
    // A negative count beyond 32 bits shows that all eight bytes of the seconds and their sign
    // survive. The nanoseconds follow at offset 8, where the next step puts a bad value.
    jov::TimeStamp(-1234567890123, 987654321).Write(bytes);
    EXPECT_EQ(jov::TimeStamp::Read(bytes), jov::TimeStamp(-1234567890123, 987654321));
    Put32(bytes, 8, 1'000'000'000);
    EXPECT_THROW(jov::TimeStamp::Read(bytes), jov::Exception);
}

TEST(StructureTools, AnOpenedStructureIsValidAndFilledFieldsNeedAClose) {
    // The filler shows which bytes OpenStructure writes: the first 56 have to come out as header,
    // zeroed payload and footer, and the last 8 keep 0xAA.
    Bytes buffer(64, 0xAA);
    schema::OpenStructure(buffer, 0x00010045, 56);
    EXPECT_TRUE(schema::IsStructureValid(buffer));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 56), Frame(0x00010045, Bytes(8, 0), 0));
    EXPECT_EQ(buffer[56], 0xAA) << "bytes past the structure are left alone";
    // Offset 40 is the first payload byte. Changing it leaves the stored CRC out of date until
    // CloseStructure computes it again.
    buffer[40] = 7;
    EXPECT_FALSE(schema::IsStructureValid(buffer));
    schema::CloseStructure(buffer);
    EXPECT_TRUE(schema::IsStructureValid(buffer));
    EXPECT_TRUE(schema::IsStructureValid(Frame(1, {})));  // header and footer alone
}

TEST(StructureTools, FramesThatDoNotFitAreRefused) {
    Bytes small(40, 0);
    EXPECT_THROW(schema::OpenStructure(small, 1, 48), jov::Exception);
    Bytes buffer(64, 0);
    // 0 and 40 are less than header and footer together, 52 is not a multiple of 8, and 72 is more
    // than the 64 bytes of the buffer.
    for (std::uint32_t size : {0u, 40u, 52u, 72u})
        EXPECT_THROW(schema::OpenStructure(buffer, 1, size), jov::Exception);

    // A size word beyond the span, unaligned, or a footer that disagrees: invalid, and nothing read past the span.
    Bytes s = Frame(1, Bytes(16, 3));
    EXPECT_FALSE(schema::IsStructureValid(std::span(s).first(s.size() - 8)));
    Bytes unaligned = s;
    Put32(unaligned, 0, 60);
    EXPECT_FALSE(schema::IsStructureValid(unaligned));
    Bytes footer = s;
    Put32(footer, s.size() - 8, 48);
    // The CRC is made right again over the changed footer, so only the two size words, 64 and 48,
    // can make the structure invalid.
    Put32(footer, s.size() - 4, BitwiseCrc32(footer.data(), s.size() - 4));
    EXPECT_FALSE(schema::IsStructureValid(footer));
    // This size is a multiple of 8, so what rules it out is that it reaches past the span.
    Put32(s, 0, 0x7FFFFFF8);
    EXPECT_THROW(schema::CloseStructure(s), jov::Exception);
}

TEST(StructureTools, CopyOfTheSameTypeAndSizeIsExact) {
    Bytes payload(24);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i + 1);
    const Bytes source = Frame(0x00010045, payload, 0x5A);
    Bytes target(source.size());
    schema::OpenStructure(target, 0x00010045, static_cast<std::uint32_t>(source.size()));
    // The target was opened with an empty header, so equality shows that the copy brings the
    // header bytes along with the payload.
    schema::CopyStructure(target, source);
    EXPECT_EQ(target, source);
}

TEST(StructureTools, CopyOfAnotherTypeOrSizeKeepsWhatBothShareAndThrows) {
    Bytes payload(40);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i + 1);
    const Bytes longer = Frame(0x00010045, payload, 0x5A);  // 88 bytes
    struct Case {
        std::uint32_t type, size;
    };
    // A shorter target, another type of the same size, and a longer target. The exception comes
    // with the shared part already copied, so a caller that catches it still holds a valid
    // structure.
    for (const Case c : {Case{0x00010045, 64}, Case{0x00010046, 88}, Case{0x00010045, 120}}) {
        Bytes target(c.size);
        schema::OpenStructure(target, c.type, c.size);
        EXPECT_THROW(schema::CopyStructure(target, longer), schema::Exception) << c.type << " " << c.size;
        EXPECT_TRUE(schema::IsStructureValid(target)) << "the target keeps its own frame";
        EXPECT_EQ(jov::ReadU32(target, 0), c.size);
        EXPECT_EQ(jov::ReadU32(target, 4), c.type);
        EXPECT_EQ(target[8], 0x5A);
        // The end of the shared payload, short of the smaller structure's footer: 64 - 8 = 56 for
        // the first case, 88 - 8 = 80 for the other two.
        const std::size_t shared = std::min<std::size_t>(c.size, longer.size()) - 8;
        EXPECT_TRUE(std::equal(target.begin() + 40, target.begin() + shared, longer.begin() + 40));
        if (c.size > longer.size()) {
            EXPECT_EQ(target[longer.size()], 0);
        }
    }
}

}  // namespace
