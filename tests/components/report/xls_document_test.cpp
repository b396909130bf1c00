// The xls workbook document over streams built from the format's record layout: the records each kind of cell
// becomes, the stream positions that tie the records together, merged ranges, the limits of a sheet, and
// templates that must be refused.
#include "platform/office/xls_document.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace jov::report {
namespace {

using namespace biff;

// Little-endian bytes, appended field by field.
struct Bytes {
    QByteArray b;
    // Keeps just the low eight bits of v and returns the object itself, so the fields of a record
    // can be chained in their stream order.
    Bytes& u8(int v) {
        b.append(char(v));
        return *this;
    }
    // Low byte first: 0x0809 goes out as 09 08. Bits above the sixteenth are dropped without
    // notice.
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes& raw(const QByteArray& bytes) {
        b += bytes;
        return *this;
    }
};

// The record header is the code and the length of the data, two bytes each. The length leaves out
// the header itself, so an empty record still takes four bytes.
QByteArray Rec(int code, const QByteArray& data = {}) {
    return Bytes().u16(code).u16(int(data.size())).raw(data).b;
}

// Type 0x0005 opens the workbook globals and 0x0010 a worksheet; 0x0020 and 0x0040 serve below as
// a chart and a macro sheet. The data is 16 bytes long.
QByteArray Bof(int type) {
    return Rec(0x0809, Bytes().u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).b);
}

QByteArray Eof() {
    return Rec(0x000A);
}

// A workbook stream of the given sheet substreams; their BOUNDSHEET positions are left 0, which reading ignores.
QByteArray Stream(const std::vector<QByteArray>& sheets, const QByteArray& globalsExtra = {}) {
    QByteArray out = Bof(0x0005) + globalsExtra;
    // The name length is fixed at 2, which fits "S0" to "S9". With more than ten sheets the length
    // would no longer match the name.
    for (size_t i = 0; i < sheets.size(); ++i)
        out += Rec(0x0085, Bytes().u32(0).u8(0).u8(0).u8(2).u8(0).raw("S" + QByteArray::number(int(i))).b);
    // An empty shared string table, with both of its counts 0, and then the EOF that closes the
    // globals before the first sheet's BOF.
    out += Rec(0x00FC, Bytes().u32(0).u32(0).b) + Eof();
    for (const QByteArray& sheet : sheets)
        out += sheet;
    return out;
}

// Goes through uint8_t because char may be signed, and a byte such as 0xFD would otherwise spread
// its sign into the high byte. It reads any two-byte field, not just codes. The caller must keep
// at + 1 inside the stream.
uint16_t CodeAt(const QByteArray& stream, qsizetype at) {
    return uint16_t(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
}

// Joins the row blocks in order, so that a test can index the cell records of a sheet without
// knowing how its rows were split.
std::vector<CellBlock> Cells(const Worksheet& sheet) {
    std::vector<CellBlock> cells;
    for (const RowBlock& block : sheet.cellTable.blocks)
        cells.insert(cells.end(), block.cells.begin(), block.cells.end());
    return cells;
}

TEST(XlsDocument, EachKindOfCellBecomesItsRecord) {
    struct Case {
        double value;
        uint16_t code;
        uint32_t rk;
    };
    // The RK forms the format gives: 50 with the divide-by-100 flag, 3.0's upper bits, and a number that an RK
    // would not give back.
    for (const Case& c : {Case{0.5, RK::kCode, 0x40490001}, Case{3.0, RK::kCode, 0x40080000},
                          Case{12345.67, Number::kCode, 0}, Case{1e10, Number::kCode, 0}}) {
        // A new document for each value keeps the record under test at sheet 0, cell 0.
        XlsDocument doc;
        doc.AddSheet("A").CellAt(0, 0)->SetDouble(c.value);
        doc.Write();
        const auto cells = Cells(doc.Worksheets()[0]);
        ASSERT_EQ(cells.size(), 1u);
        // 12345.67 is expected as a NUMBER although an integer RK with the divide-by-100 flag
        // could hold it, as the reading test below shows. As a double RK it does not fit: 1234567
        // needs 20 fraction bits and an RK keeps 18.
        EXPECT_EQ(cells[0].Code(), c.code) << c.value;
        // For a NUMBER this gives null, so the 0 in the rk column of those cases is never
        // compared.
        if (const auto* rk = std::get_if<RK>(&cells[0].record)) {
            EXPECT_EQ(rk->rk, c.rk) << c.value;
        }
    }
    XlsDocument doc;
    XlsSheet& sheet = doc.AddSheet("A");
    // One cell to a row, so that neighbouring RK values cannot join into a MULRK.
    sheet.CellAt(0, 0)->SetInteger(7);
    sheet.CellAt(1, 0)->SetInteger(1 << 29);  // beyond the 30 bits of an RK integer
    // The lowest value that still fits: an RK integer is signed and runs from -2^29 to 2^29 - 1.
    sheet.CellAt(2, 0)->SetInteger(-(1 << 29));
    doc.Write();
    const auto cells = Cells(doc.Worksheets()[0]);
    ASSERT_EQ(cells.size(), 3u);
    // An integer RK is the value shifted left by two, with bit 1 set as the integer mark: 7 * 4 +
    // 2 = 30.
    EXPECT_EQ(std::get<RK>(cells[0].record).rk, 30u);
    EXPECT_EQ(std::get<Number>(cells[1].record).value, double(1 << 29));
    // Unsigned arithmetic lets the product wrap as the format needs, where a signed one would
    // overflow: 0xE0000000 * 4 + 2 gives 0x80000002.
    EXPECT_EQ(std::get<RK>(cells[2].record).rk, uint32_t(-(1 << 29)) * 4 + 2);
}

TEST(XlsDocument, RunsOfRkNumbersShareOneMulRk) {
    XlsDocument doc;
    XlsSheet& sheet = doc.AddSheet("A");
    const double row0[] = {1.5, 2.5, 3.25};
    for (int c = 0; c < 3; ++c)
        sheet.CellAt(0, c)->SetDouble(row0[c]);
    // An RK followed by a value with no exact RK form: the run is one cell long, so it stays a
    // plain RK.
    sheet.CellAt(1, 0)->SetDouble(1.5);
    sheet.CellAt(1, 1)->SetDouble(1.234);
    for (int c = 0; c < 3; ++c)
        sheet.CellAt(2, c)->SetInteger(c - 1);
    doc.Write();
    const auto cells = Cells(doc.Worksheets()[0]);
    ASSERT_EQ(cells.size(), 4u);  // MULRK; RK, NUMBER; MULRK: a cell that nothing put there makes no record
    const auto& mul = std::get<MulRK>(cells[0].record);
    EXPECT_EQ(mul.firstColumn, 0);
    EXPECT_EQ(mul.lastColumn, 2);
    ASSERT_EQ(mul.items.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        // Decoding the item and comparing values leaves open which RK form, direct or divided by
        // 100, was chosen for it.
        XlsCell back;
        back.SetFromRK(mul.items[size_t(c)].rk);
        EXPECT_EQ(back.number, row0[c]);
    }
    EXPECT_EQ(cells[1].Code(), RK::kCode);
    EXPECT_EQ(std::get<Number>(cells[2].record).value, 1.234);
    const auto& integers = std::get<MulRK>(cells[3].record);
    EXPECT_EQ(integers.items[0].rk, uint32_t(-1) * 4 + 2);
    // The last item is 1 * 4 + 2 = 6, which shows that the 0 in the middle counts as a cell and
    // does not break the run.
    EXPECT_EQ(integers.items[2].rk, 6u);
}

TEST(XlsDocument, RkNumbersReadAsTheFormatDefinesThem) {
    struct Case {
        uint32_t rk;
        int type;
        double value;
    };
    for (const Case& c :
         {Case{0x3FF00000, XlsCell::kDouble, 1.0}, Case{0x3FF00001, XlsCell::kDouble, 0.01},
          Case{0x0000001E, XlsCell::kInteger, 7}, Case{uint32_t(-26), XlsCell::kInteger, -7},
          Case{(1234567u << 2) | 3, XlsCell::kDouble, 12345.67}, Case{(700u << 2) | 3, XlsCell::kInteger, 7}}) {
        XlsCell cell;
        // Bit 1 selects a signed integer in the upper 30 bits and bit 0 divides by 100. So 0x1E is
        // 7, and -26 is -7 * 4 + 2. After the division a whole result stays an integer (700
        // becomes 7), while 1234567 becomes the double 12345.67.
        cell.SetFromRK(c.rk);
        EXPECT_EQ(cell.type, c.type) << std::hex << c.rk;
        EXPECT_EQ(cell.type == XlsCell::kInteger ? cell.integer : cell.number, c.value) << std::hex << c.rk;
    }
}

// The stream positions: each BOUNDSHEET names its sheet's BOF, each INDEX entry a DBCELL, and each DBCELL points
// back to its block's first ROW.
TEST(XlsDocument, PositionsTieTheRecordsTogether) {
    XlsDocument doc;
    for (const char* name : {"A", "B"}) {
        XlsSheet& sheet = doc.AddSheet(name);
        // A row block holds at most 32 rows, so 40 rows need two blocks, and with them two DBCELL
        // records and two INDEX entries.
        for (int r = 0; r < 40; ++r)
            sheet.CellAt(r, r % 3)->SetTextW(QStringLiteral("строка %1").arg(r));
    }
    const QByteArray stream = doc.Write();
    ASSERT_EQ(doc.Worksheets().size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(CodeAt(stream, doc.Workbook().boundSheets[s].position), BOF::kCode);
        const Worksheet& ws = doc.Worksheets()[s];
        ASSERT_EQ(ws.cellTable.blocks.size(), 2u);
        ASSERT_EQ(ws.index.dbCells.size(), 2u);
        EXPECT_EQ(ws.cellTable.blocks[0].rows.size() + ws.cellTable.blocks[1].rows.size(), 40u);
        for (size_t b = 0; b < 2; ++b) {
            const qsizetype at = ws.index.dbCells[b];
            ASSERT_EQ(CodeAt(stream, at), DBCell::kCode);
            const RowBlock& block = ws.cellTable.blocks[b];
            const DBCell& db = block.dbCell;
            EXPECT_EQ(CodeAt(stream, at - db.firstRowOffset), Row::kCode);
            // The first row's offset runs from the second ROW to its first cell, each later one from the first
            // cell of the row before: each lands on the record of the row's text, the row's only cell.
            ASSERT_EQ(db.cellOffsets.size(), block.rows.size());
            // A ROW record is 4 bytes of header and 16 of data, so adding 20 to the first ROW's
            // position gives the second ROW.
            qsizetype cell = at - db.firstRowOffset + 20;
            for (size_t k = 0; k < block.rows.size(); ++k) {
                // The offsets add up from row to row, so one wrong entry would shift the rows
                // after it too. In a block of 32 rows the first offset is 31 * 20 = 620, and the
                // later ones are 14, the size of one LABELSST.
                cell += db.cellOffsets[k];
                const int row = block.rows[k].row;
                EXPECT_EQ(CodeAt(stream, cell), LabelSST::kCode) << row;
                // Past the four header bytes a cell record holds its row, then its column.
                EXPECT_EQ(CodeAt(stream, cell + 4), row);
                EXPECT_EQ(CodeAt(stream, cell + 6), row % 3);
            }
        }
    }
    // The same text on both sheets is one table item named twice.
    EXPECT_EQ(doc.Workbook().sst.strings.size(), 40u);
    EXPECT_EQ(doc.Workbook().sst.totalReferences, 80u);
}

TEST(XlsDocument, MergedRangesComeBackAndGoOut1027ToARecord) {
    // One range, given as first row, last row, first column, last column, all inclusive: rows 0 to
    // 1 and columns 0 to 2, hence the spans of 2 and 3 below.
    const QByteArray merged = Rec(0x00E5, Bytes().u16(1).u16(0).u16(1).u16(0).u16(2).b);
    const QByteArray sheet = Bof(0x0010) + Rec(0x0208, Bytes().u16(0).u16(0).u16(3).u16(255).u16(0).u16(0).u32(0).b) +
                             Rec(0x0203, Bytes().u16(0).u16(0).u16(0).raw(QByteArray(8, 0)).b) + merged + Eof();
    XlsDocument doc;
    ASSERT_TRUE(doc.Read(Stream({sheet})));
    XlsSheet& s = *doc.Sheet(0);
    EXPECT_EQ(s.CellAt(0, 0)->mergedRows, 2);
    EXPECT_EQ(s.CellAt(0, 0)->mergedColumns, 3);
    doc.Write();
    EXPECT_EQ(doc.Worksheets()[0].mergedCells, (std::vector<MergedCell>{{0, 1, 0, 2}}));

    // Ranges of 2 by 2 placed two apart do not overlap: k = 257 lands on row 4, column 114. The
    // first one replaces the 2 by 3 range that was read, so the total is exactly 2000.
    for (int k = 0; k < 2000; ++k) {
        XlsCell* cell = s.CellAt(k / 100 * 2, k % 100 * 2);
        ASSERT_NE(cell, nullptr);
        cell->mergedRows = cell->mergedColumns = 2;
    }
    const QByteArray stream = doc.Write();
    std::vector<int> counts;
    // The loop has no step of its own, because ReadRecord moves p past the record it reads.
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        Record r;
        ASSERT_TRUE(ReadRecord(stream, p, r));
        if (r.code == MergedCells::kCode) counts.push_back(int(uint8_t(r.data[0]) | uint8_t(r.data[1]) << 8));
    }
    // A record carries at most 8224 data bytes. The count and 1027 ranges of 8 bytes take 8218,
    // and one more range would make 8226. The other 973 go into a second record.
    EXPECT_EQ(counts, (std::vector<int>{1027, 973}));
}

TEST(XlsDocument, CellsStayWithinTheSheetsLimits) {
    XlsSheet rows(0), columns(1);
    EXPECT_EQ(rows.CellAt(65536, 0), nullptr);
    EXPECT_EQ(rows.CellAt(0, 256), nullptr);
    EXPECT_EQ(rows.CellAt(-1, 0), nullptr);
    ASSERT_NE(rows.CellAt(65535, 0), nullptr);
    EXPECT_EQ(rows.RowCount(), 65536);
    // Still one column: the refused request for column 256 did not widen the sheet.
    EXPECT_EQ(rows.ColumnCount(), 1);
    // The const overload answers null for a column the sheet does not have yet, where the other
    // overload would make the cell.
    EXPECT_EQ(std::as_const(rows).CellAt(0, 1), nullptr);
    ASSERT_NE(columns.CellAt(1, 255), nullptr);
    EXPECT_EQ(columns.RowCount(), 2);
    EXPECT_EQ(columns.ColumnCount(), 256);
}

TEST(XlsDocument, TextsKeepTheirWidthAndEmptyTextsLeaveNoCell) {
    XlsCell cell;
    cell.SetText8("abc");
    EXPECT_EQ(cell.type, XlsCell::kText8);
    EXPECT_EQ(cell.Text(), QString("abc"));
    EXPECT_FALSE(cell.TextW());
    // Setting a text of one width replaces the text of the other, while Text() answers for either.
    cell.SetTextW(QStringLiteral("где"));
    EXPECT_EQ(cell.type, XlsCell::kTextW);
    EXPECT_FALSE(cell.Text8());
    cell.SetTextW({});
    EXPECT_EQ(cell.type, XlsCell::kUndefined);
    EXPECT_FALSE(cell.Text());
}

TEST(XlsDocument, BuiltInFormatsAreNotWritten) {
    auto format = [](int index) { return Rec(0x041E, Bytes().u16(index).u16(1).u8(0).u8('0').b); };
    XlsDocument doc;
    ASSERT_TRUE(doc.Read(Stream({Bof(0x0010) + Eof()}, format(20) + format(164))));
    // Reading keeps both formats, so the built-in one, whose index lies below 164, is left out by
    // Write.
    ASSERT_EQ(doc.Workbook().formats.size(), 2u);
    const QByteArray stream = doc.Write();
    int formats = 0;
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        Record r;
        ASSERT_TRUE(ReadRecord(stream, p, r));
        if (r.code == Format::kCode) {
            ++formats;
            // The low byte of the index is enough to tell 164 from 20.
            EXPECT_EQ(uint8_t(r.data[0]), 164);
        }
    }
    EXPECT_EQ(formats, 1);
}

// A sheet written without DBCELL records ends its cells at the first record that belongs to no cell table, so
// that its merged ranges and the records after them are kept.
TEST(XlsDocument, SheetsWithoutDbCellsKeepWhatFollowsTheirCells) {
    const QByteArray selection = Rec(0x001D, Bytes().u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0).b);
    // The order matters: a ROW, an RK holding 7, then the merged range, WINDOW2 and SELECTION,
    // with no DBCELL to mark where the cells stop.
    const QByteArray sheet = Bof(0x0010) + Rec(0x0208, Bytes().u16(0).u16(0).u16(2).u16(255).u16(0).u16(0).u32(0).b) +
                             Rec(0x027E, Bytes().u16(0).u16(0).u16(0).u32(30).b) +
                             Rec(0x00E5, Bytes().u16(1).u16(0).u16(0).u16(0).u16(1).b) +
                             Rec(0x023E, Bytes().u16(0x0600).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0).b) +
                             selection + Eof();
    XlsDocument doc;
    ASSERT_TRUE(doc.Read(Stream({sheet})));
    EXPECT_EQ(doc.Sheet(0)->CellAt(0, 0)->integer, 7);
    EXPECT_EQ(doc.Sheet(0)->CellAt(0, 0)->mergedColumns, 2);
    const QByteArray stream = doc.Write();
    EXPECT_EQ(doc.Worksheets()[0].window2.options, 0x0600);
    // The selection must come out byte for byte as it went in, header included.
    EXPECT_TRUE(stream.contains(selection));
}

TEST(XlsDocument, DamagedOrForeignStreamsAreRefusedWithTheirReason) {
    // The MULRK has one item but names 5 as its last column, which would take six items from
    // column 0.
    const QByteArray sheet = Bof(0x0010) + Rec(0x0208, Bytes().u16(0).u16(0).u16(2).u16(255).u16(0).u16(0).u32(0).b) +
                             Rec(0x00BD, Bytes().u16(0).u16(0).u16(0).u32(2).u16(5).b) + Eof();
    struct Case {
        QByteArray stream;
        const char* reason;
    };
    // Cutting 3 bytes leaves a single byte of the closing EOF. In the last case the BOF's header
    // is swapped for one that claims just two bytes of data.
    const Case cases[] = {
        {Stream({Bof(0x0010) + Eof()}).chopped(3), "a damaged record"},
        {Stream({sheet}), "a damaged record"},  // a MULRK whose last column lies beyond its items
        {Stream({Bof(0x0010) + Eof(), Bof(0x0020) + Eof()}), "a chart or macro sheet"},
        {Stream({Bof(0x0010) + Eof(), Bof(0x0040) + Eof()}), "a chart or macro sheet"},
        {Stream({Bof(0x0010) + Eof()}) + Bof(0x0010) + Eof(), "1 sheet names for 2 sheets"},
        {Bof(0x0010) + Eof(), "a substream of type 0x0010"},
        {QByteArray(), "no workbook globals"},
        {Stream({}).replace(0, 4, Rec(0x0809, "xx").left(4)), "a damaged BOF record"},
    };
    for (const Case& c : cases) {
        XlsDocument doc;
        QString error;
        EXPECT_FALSE(doc.Read(c.stream, &error)) << c.reason;
        // The reason is matched as a prefix, so a message may go on with details.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.reason))) << error.toStdString();
        // A refused stream must leave no sheets behind, even when good ones came before the fault.
        EXPECT_EQ(doc.SheetCount(), 0);
    }
}

TEST(XlsDocument, SavingNeedsAFileAndAFolderThatExists) {
    XlsDocument doc;
    doc.AddSheet("A").CellAt(0, 0)->SetTextW("x");
    QString error;
    // The document has no file name yet, so Save has to fail and give a message.
    EXPECT_FALSE(doc.Save(&error));
    EXPECT_FALSE(error.isEmpty());
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder/r.xls");
    // SaveAs does not create missing folders. The same document is then saved elsewhere, so a
    // failed attempt must leave its contents usable.
    EXPECT_FALSE(doc.SaveAs(missing, &error));
    EXPECT_FALSE(QFile::exists(missing));
    const QString path = dir.filePath("r.xls");
    ASSERT_TRUE(doc.SaveAs(path, &error)) << error.toStdString();
    XlsDocument back;
    ASSERT_TRUE(back.Load(path, &error)) << error.toStdString();
    EXPECT_EQ(back.SheetName(0), "A");
    EXPECT_EQ(back.Sheet(0)->CellAt(0, 0)->Text(), QString("x"));
}

}  // namespace
}  // namespace jov::report
