// The BIFF8 record frame and the shared string table's CONTINUE layout, against the sizes the format fixes.
#include "platform/office/biff_records.h"

#include <gtest/gtest.h>

namespace jov::report::biff {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The parts of a written record: (code, data) in order.
std::vector<std::pair<uint16_t, QByteArray>> Parts(const QByteArray& stream) {
    std::vector<std::pair<uint16_t, QByteArray>> parts;
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        const uint16_t code = uint16_t(uint8_t(stream[p]) | uint8_t(stream[p + 1]) << 8);
        const qsizetype length = uint8_t(stream[p + 2]) | uint8_t(stream[p + 3]) << 8;
        parts.emplace_back(code, stream.mid(p + 4, length));
        p += 4 + length;
    }
    return parts;
}

TEST(BiffRecords, ReadingJoinsContinueParts) {
    const QByteArray stream = Bytes({0x01, 0x02, 2, 0, 'a', 'b', 0x3C, 0, 1, 0, 'c', 0x0A, 0, 0, 0});
    qsizetype p = 0;
    Record r;
    ASSERT_TRUE(ReadRecord(stream, p, r));
    EXPECT_EQ(r.code, 0x0201);
    EXPECT_EQ(r.data, "abc");
    EXPECT_EQ(r.continues, std::vector<uint32_t>{2});
    EXPECT_EQ(p, 11);
    QByteArray written;
    WriteRecord(r, written);
    EXPECT_EQ(written, stream.left(11));
    EXPECT_EQ(RecordLength(r), 11);
}

TEST(BiffRecords, LengthsBeyondTheStreamFail) {
    for (const QByteArray& stream :
         {Bytes({0x01, 0x02, 3, 0, 'a'}), Bytes({0x01, 0x02, 0, 0, 0x3C, 0, 9, 0, 'x'}), Bytes({0x01, 0x02, 0})}) {
        qsizetype p = 0;
        Record r;
        EXPECT_FALSE(ReadRecord(stream, p, r));
        EXPECT_EQ(p, 0);
    }
}

TEST(BiffRecords, LongDataIsCutIntoPartsOf8224Bytes) {
    Record r{.code = 0x00E5, .data = QByteArray(20000, 'x'), .continues = {}};
    QByteArray written;
    WriteRecord(r, written);
    const auto parts = Parts(written);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first, 0x00E5);
    EXPECT_EQ(parts[1].first, kContinue);
    EXPECT_EQ(parts[0].second.size(), 8224);
    EXPECT_EQ(parts[2].second.size(), 20000 - 2 * 8224);
    EXPECT_EQ(RecordLength(r), written.size());
}

// 8-bit strings of 100 characters take 103 bytes each: 79 fit after the two counts (8 + 79 * 103 = 8145), the
// 80th would reach 8248 and is split with 8224 - 8145 - 3 = 76 characters in the SST and 24 in the CONTINUE part
// behind its flag byte.
TEST(BiffRecords, SharedStringsSplitWithTheirFlagByte) {
    SharedStringTable table;
    for (int i = 0; i < 120; ++i)
        table.strings.push_back({QString(100, QChar('a' + i % 26)), false});
    table.totalReferences = 300;
    const Record r = table.Write();
    ASSERT_EQ(r.continues, std::vector<uint32_t>{8224});
    QByteArray written;
    WriteRecord(r, written);
    const auto parts = Parts(written);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].second.size(), 8224);
    EXPECT_EQ(parts[1].second[0], '\0');
    EXPECT_EQ(parts[1].second.mid(1, 24), QByteArray(24, char('a' + 79 % 26)));
    SharedStringTable back;
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.strings, table.strings);
    EXPECT_EQ(back.totalReferences, 300u);
}

// Strings of 8200 bytes after one short one leave fewer than 12 bytes: the next string starts the next part, and a
// 16-bit string is cut only between characters.
TEST(BiffRecords, SharedStringsStartANewPartOrSplitWhole16BitCharacters) {
    SharedStringTable table;
    table.strings = {
        {QString(8205, 'x'), false}, {QString::fromUtf8("короткая"), true}, {QString(5000, QChar(0x0416)), true}};
    const Record r = table.Write();
    // 8 + 3 + 8205 = 8216: 8 bytes are left, so "короткая" (3 + 16 bytes) starts the CONTINUE part.
    ASSERT_GE(r.continues.size(), 2u);
    EXPECT_EQ(r.continues[0], 8216u);
    // then 8216 + 19 = 8235, and 8224 - 19 - 3 = 8202 bytes of room for the last: 4101 whole characters.
    EXPECT_EQ(r.continues[1], 8216u + 19 + 3 + 8202);
    EXPECT_EQ(r.data[r.continues[1]], '\x01');
    SharedStringTable back;
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.strings, table.strings);
}

// An 8-bit string continued by 16-bit characters is held wide as a whole, with no letter lost.
TEST(BiffRecords, MixedPiecesWidenTheWholeString) {
    Record r{.code = kSst,
             .data = Bytes({1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 'A', 'B', 1, 0x16, 0x04, 0x41, 0x04}),
             .continues = {13}};
    SharedStringTable table;
    ASSERT_TRUE(table.Read(r));
    EXPECT_EQ(table.strings, (std::vector<WordCountString>{{QString::fromUtf8("ABЖс"), true}}));
}

// The data sizes of new records, by the format's layouts; a new BOF is a BIFF8 workbook globals header.
TEST(BiffRecords, NewRecordsHaveTheFormatsSizes) {
    const std::pair<const char*, QByteArray> sizes[] = {
        {"BOF", BOF{}.Encode()},
        {"WINDOW1", Window1{}.Encode()},
        {"FONT", Font{}.Encode()},
        {"FORMAT", Format{}.Encode()},
        {"XF", XF{}.Encode()},
        {"STYLE", Style{}.Encode()},
        {"BOUNDSHEET", BoundSheet{}.Encode()},
        {"COLINFO", ColInfo{}.Encode()},
        {"DIMENSIONS", Dimensions{}.Encode()},
        {"WINDOW2", Window2{}.Encode()},
        {"ROW", Row{}.Encode()},
        {"BLANK", Blank{}.Encode()},
        {"BOOLERR", BoolErr{}.Encode()},
        {"LABELSST", LabelSST{}.Encode()},
        {"NUMBER", Number{}.Encode()},
        {"RK", RK{}.Encode()},
        {"TABLE", Table{}.Encode()},
        {"FORMULA", Formula{}.Encode()},
    };
    const int expected[] = {16, 18, 14 + 2 + 10, 2 + 3 + 14, 20, 4,  6 + 2 + 6, 12, 14,
                            18, 16, 6,           8,          10, 14, 10,        16, 20};
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(sizes[i].second.size(), expected[i]) << sizes[i].first;
    EXPECT_EQ(BOF{}.Encode(),
              Bytes({0x00, 0x06, 0x05, 0x00, 0xA0, 0x19, 0xCD, 0x07, 0xC9, 0xC0, 0, 0, 0x06, 0x03, 0, 0}));
}

// Every field is read back as written, so that a record carried through a save keeps its bytes.
TEST(BiffRecords, RecordsReadBackAsWritten) {
    const QByteArray font = Bytes({0x18, 0x01, 0x01, 0, 0x08, 0, 0xBC, 0x02, 0, 0, 1, 2, 0xCC, 0, 3, 0, 'T', 'n', 'R'});
    const QByteArray style = Bytes({0x10, 0x00, 3, 0, 0, 'A', 'b', 'c'});
    const QByteArray sheet = Bytes({0x10, 0x20, 0, 0, 1, 2, 2, 1, 0x16, 0x04, 0x41, 0x04});
    Font f;
    Style st;
    BoundSheet b;
    ASSERT_TRUE(f.Decode(font) && st.Decode(style) && b.Decode(sheet));
    EXPECT_EQ(f.Encode(), font);
    EXPECT_EQ(st.Encode(), style);
    EXPECT_EQ(b.Encode(), sheet);
    EXPECT_EQ(b.name.text, QString::fromUtf8("Жс"));
    EXPECT_FALSE(f.Decode(font.chopped(1)));
    EXPECT_FALSE(b.Decode(sheet.chopped(1)));
}

// A run of blank cells: row, first column, one XF index per column, then the last column, which sets the count.
TEST(BiffRecords, BlankRunsTakeTheirCountFromTheLastColumn) {
    const QByteArray run = Bytes({0x07, 0, 0x02, 0, 0x0F, 0, 0x10, 0, 0x11, 0, 0x04, 0});
    MulBlank m;
    ASSERT_TRUE(m.Decode(run));
    EXPECT_EQ(m.row, 7);
    EXPECT_EQ(m.firstColumn, 2);
    EXPECT_EQ(m.lastColumn, 4);
    EXPECT_EQ(m.xfIndexes, (std::vector<uint16_t>{0x0F, 0x10, 0x11}));
    EXPECT_EQ(m.Encode(), run);
    // A last column before the first, or more columns than the data holds, is damage.
    EXPECT_FALSE(MulBlank{}.Decode(Bytes({0x07, 0, 0x05, 0, 0x0F, 0, 0x04, 0})));
    EXPECT_FALSE(MulBlank{}.Decode(Bytes({0x07, 0, 0x02, 0, 0x0F, 0, 0x10, 0, 0x05, 0})));
    EXPECT_FALSE(MulBlank{}.Decode(Bytes({0x07, 0, 0x02, 0, 0x02})));
}

TEST(BiffRecords, SharedStringsBeyondTheirDataFail) {
    SharedStringTable table;
    EXPECT_FALSE(table.Read(Record{.code = kSst, .data = Bytes({1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 'A'})}));
    EXPECT_FALSE(table.Read(Record{.code = kSst, .data = Bytes({1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 'A'})}));
    EXPECT_FALSE(table.Read(Record{.code = kSst, .data = Bytes({1, 0, 0})}));
}

}  // namespace
}  // namespace jov::report::biff
