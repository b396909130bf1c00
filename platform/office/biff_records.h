// The records of a BIFF8 workbook stream: the frame (a code, a length and the data, continued in CONTINUE
// records), the two string forms, the shared string table with its CONTINUE layout, and every record class that
// the workbook document reads and writes, each with its fields and the defaults of a new record.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace jov::report::biff {

constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kExtSst = 0x00FF;
// The most data bytes that one record or CONTINUE part carries.
constexpr qsizetype kMaxRecordData = 8224;

// One record with its CONTINUE parts joined; continues are the offsets in data where a part begins.
struct Record {
    uint16_t code = 0;
    QByteArray data;
    std::vector<uint32_t> continues;

    bool operator==(const Record&) const = default;
};

// Reads the record at p with its CONTINUE parts and moves p past them; false, with p unchanged, when a header or
// its data runs past the end of the stream.
bool ReadRecord(const QByteArray& stream, qsizetype& p, Record& out);
// The code of the record at p, or nothing when fewer than four bytes are left.
std::optional<uint16_t> PeekCode(const QByteArray& stream, qsizetype p);
// Appends the record: split at its continue offsets, or else into parts of at most kMaxRecordData bytes.
void WriteRecord(const Record& record, QByteArray& out);
// The bytes that WriteRecord appends.
qsizetype RecordLength(const Record& record);

// A text of the stream. 8-bit characters are the code points 0 to 255, as the format defines them, so no code
// page is involved; wide is the width the text was read in and is written in (a text holding a character beyond
// 0xFF is always written wide).
struct ByteCountString {  // count (u8), flag, characters: font and sheet names
    QString text;
    bool wide = false;
    bool operator==(const ByteCountString&) const = default;
};
struct WordCountString {  // count (u16), flags, characters; runs and phonetic blocks are skipped on reading
    QString text;
    bool wide = false;
    bool operator==(const WordCountString&) const = default;
};

// Each record class: its code, its fields with the defaults of a new record, Decode (false when the data is
// shorter than its fields say) and Encode. Reserved fields keep what was read, so that a record read and written
// again comes out as it was.

struct BOF {
    static constexpr uint16_t kCode = 0x0809;
    enum Type : uint16_t { kWorkbookGlobals = 0x0005, kWorksheet = 0x0010, kChart = 0x0020, kMacroSheet = 0x0040 };
    uint16_t version = 0x0600;
    uint16_t type = kWorkbookGlobals;
    uint16_t buildId = 6560;
    uint16_t buildYear = 1997;
    uint32_t historyFlags = 0xC0C9;
    uint32_t lowestVersion = 0x0306;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct EndRecord {
    static constexpr uint16_t kCode = 0x000A;
    bool Decode(const QByteArray&) { return true; }
    QByteArray Encode() const { return {}; }
};

// The records of the workbook globals.
struct Window1 {
    static constexpr uint16_t kCode = 0x003D;
    uint16_t horizontalPosition = 120;
    uint16_t verticalPosition = 120;
    uint16_t width = 15135;
    uint16_t height = 9300;
    uint16_t options = 0x38;
    uint16_t activeSheet = 0;
    uint16_t firstVisibleTab = 0;
    uint16_t selectedSheets = 1;
    uint16_t tabRatio = 600;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Font {
    static constexpr uint16_t kCode = 0x0031;
    uint16_t height = 200;  // twentieths of a point
    uint16_t options = 0;
    uint16_t colour = 0x7FFF;
    uint16_t weight = 400;
    uint16_t escapement = 0;
    uint8_t underline = 0;
    uint8_t family = 0;
    uint8_t charSet = 0;
    uint8_t reserved = 0;
    ByteCountString name{QStringLiteral("Arial"), true};
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Format {
    static constexpr uint16_t kCode = 0x041E;
    // Formats below this index are built in and are not written.
    static constexpr uint16_t kFirstUserIndex = 164;
    uint16_t index = 0;
    WordCountString text{QStringLiteral("General"), true};
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct XF {
    static constexpr uint16_t kCode = 0x00E0;
    uint16_t fontIndex = 0;
    uint16_t formatIndex = 0;
    uint16_t typeProtectionParent = 0xFFF5;
    uint8_t alignment = 0x20;
    uint8_t rotation = 0;
    uint8_t textProperties = 0;
    uint8_t usedAttributes = 0;
    uint32_t borderLines = 0;
    uint32_t colours1 = 0;
    uint16_t colours2 = 0x20C0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Style {
    static constexpr uint16_t kCode = 0x0293;
    static constexpr uint16_t kBuiltIn = 0x8000;
    uint16_t xfIndex = kBuiltIn;  // bit 15: a built-in style
    uint8_t builtInId = 0;
    uint8_t level = 0xFF;
    WordCountString name;  // user-defined styles only
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct BoundSheet {
    static constexpr uint16_t kCode = 0x0085;
    uint32_t position = 0;  // of the sheet's BOF in the stream
    uint8_t visibility = 0;
    uint8_t sheetType = 0;
    ByteCountString name{QStringLiteral("Sheet1"), false};
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

// The workbook's shared string table.
struct SharedStringTable {
    static constexpr uint16_t kCode = kSst;
    uint32_t totalReferences = 0;
    std::vector<WordCountString> strings;

    // Decodes an SST record with its CONTINUE parts; false when a count or a string runs past its data. A string
    // whose pieces differ in width is held wide as a whole.
    bool Read(const Record& record);
    // Lays the table out, with its continue offsets where CONTINUE parts must begin.
    Record Write() const;
};

// The records of a worksheet.
struct Index {
    static constexpr uint16_t kCode = 0x020B;
    uint32_t reserved0 = 0;
    uint32_t firstRow = 0;
    uint32_t rowsEnd = 0;  // the first row after the used rows
    uint32_t reserved1 = 0;
    std::vector<uint32_t> dbCells;  // the stream position of each row block's DBCELL
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct ColInfo {
    static constexpr uint16_t kCode = 0x007D;
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 255;
    uint16_t width = 2560;  // 1/256 of a character
    uint16_t xfIndex = 0;
    uint16_t options = 0;
    uint16_t reserved = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
    bool operator==(const ColInfo&) const = default;
};

struct Dimensions {
    static constexpr uint16_t kCode = 0x0200;
    uint32_t firstRow = 0;
    uint32_t rowsEnd = 0;  // last used row + 1
    uint16_t firstColumn = 0;
    uint16_t columnsEnd = 0;  // last used column + 1
    uint16_t reserved = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Window2 {
    static constexpr uint16_t kCode = 0x023E;
    static constexpr uint16_t kSelected = 0x0200;
    uint16_t options = 0x06B6;
    uint16_t firstRow = 0;
    uint16_t firstColumn = 0;
    uint16_t gridColour = 64;
    uint16_t reserved0 = 0;
    uint16_t previewZoom = 0;
    uint16_t normalZoom = 0;
    uint32_t reserved1 = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct MergedCell {
    uint16_t firstRow = 0;
    uint16_t lastRow = 0;
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 0;
    bool operator==(const MergedCell&) const = default;
};

struct MergedCells {
    static constexpr uint16_t kCode = 0x00E5;
    // The ranges of one record: 2 + 1027 * 8 = 8218 bytes.
    static constexpr size_t kPerRecord = 1027;
    std::vector<MergedCell> ranges;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Row {
    static constexpr uint16_t kCode = 0x0208;
    uint16_t row = 0;
    uint16_t firstColumn = 0;
    uint16_t columnsEnd = 0;  // last cell column + 1
    uint16_t height = 255;    // twips
    uint16_t reserved0 = 0;
    uint16_t reserved1 = 0;
    uint32_t options = 0x100;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct DBCell {
    static constexpr uint16_t kCode = 0x00D7;
    uint32_t firstRowOffset = 0;  // back from this record to the block's first ROW
    std::vector<uint16_t> cellOffsets;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

// Cell records.
struct Blank {
    static constexpr uint16_t kCode = 0x0201;
    uint16_t row = 0, column = 0, xfIndex = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct BoolErr {
    static constexpr uint16_t kCode = 0x0205;
    uint16_t row = 0, column = 0, xfIndex = 0;
    uint8_t value = 0;
    uint8_t isError = 0;  // 0 a boolean, 1 an error code
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct LabelSST {
    static constexpr uint16_t kCode = 0x00FD;
    uint16_t row = 0, column = 0, xfIndex = 0;
    uint32_t sstIndex = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct MulBlank {
    static constexpr uint16_t kCode = 0x00BE;
    uint16_t row = 0, firstColumn = 0;
    std::vector<uint16_t> xfIndexes;  // one per cell
    uint16_t lastColumn = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct RkItem {
    uint16_t xfIndex = 0;
    uint32_t rk = 0;
};

struct MulRK {
    static constexpr uint16_t kCode = 0x00BD;
    uint16_t row = 0, firstColumn = 0;
    std::vector<RkItem> items;
    uint16_t lastColumn = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct Number {
    static constexpr uint16_t kCode = 0x0203;
    uint16_t row = 0, column = 0, xfIndex = 0;
    double value = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct RK {
    static constexpr uint16_t kCode = 0x027E;
    uint16_t row = 0, column = 0, xfIndex = 0;
    uint32_t rk = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

// The records that may follow a FORMULA: the range of an array, a table or a shared formula, and a text result.
struct FormulaRange {
    uint16_t firstRow = 0;
    uint16_t lastRow = 0;
    uint8_t firstColumn = 0;
    uint8_t lastColumn = 0;
    bool operator==(const FormulaRange&) const = default;
};

struct Array {
    static constexpr uint16_t kCode = 0x0221;
    FormulaRange range;
    uint16_t options = 0;
    uint32_t reserved = 0;
    QByteArray formula;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct ShrFmla {
    static constexpr uint16_t kCode = 0x00BC;
    FormulaRange range;
    uint16_t reserved = 0;
    QByteArray formula;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

struct ShrFmla1 : ShrFmla {
    static constexpr uint16_t kCode = 0x04BC;
};

struct Table {
    static constexpr uint16_t kCode = 0x0036;
    FormulaRange range;
    uint16_t options = 0;
    uint16_t input1Row = 0, input1Column = 0;
    uint16_t input2Row = 0, input2Column = 0;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
};

// The same table under the code that later writers give it.
struct TableOp : Table {
    static constexpr uint16_t kCode = 0x0236;
};

struct String {
    static constexpr uint16_t kCode = 0x0207;
    QString text;
    bool wide = false;
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;
    bool operator==(const String&) const = default;
};

// The record attached to a formula, by its code; monostate for none.
using FormulaAttachment = std::variant<std::monostate, Table, ShrFmla, Array, ShrFmla1, TableOp>;
// The attachment's record code, 0 for none.
uint16_t AttachmentCode(const FormulaAttachment& attachment);

struct Formula {
    static constexpr uint16_t kCode = 0x0006;
    uint16_t row = 0, column = 0, xfIndex = 0;
    std::array<uint8_t, 8> result{};  // the cached result, as read
    uint16_t options = 0;
    QByteArray formula;  // the parsed formula, to the end of the record
    FormulaAttachment attachment;
    std::optional<String> text;  // the cached text result
    bool Decode(const QByteArray& data);
    QByteArray Encode() const;  // the FORMULA record's own data; reserved written as 0
};

// The frame of one record class: its data as a Record, and its size in the stream.
template <class T>
Record ToRecord(const T& value) {
    return Record{.code = T::kCode, .data = value.Encode(), .continues = {}};
}
// Decodes the frame into value; false for another code or short data.
template <class T>
bool FromRecord(const Record& record, T& value) {
    return record.code == T::kCode && value.Decode(record.data);
}
// The size of a record of n data bytes in the stream, its CONTINUE headers included.
constexpr qsizetype FramedLength(qsizetype n) {
    return n + 4 * (n == 0 ? 1 : (n + kMaxRecordData - 1) / kMaxRecordData);
}
template <class T>
qsizetype RecordLengthOf(const T& value) {
    return FramedLength(value.Encode().size());
}

}  // namespace jov::report::biff
