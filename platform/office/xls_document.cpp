// The workbook document: loading a template into sheets of cells and saving them as a new workbook stream.
#include "platform/office/xls_document.h"

#include "platform/files/numbers.h"
#include "platform/office/compound_file.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace jov::report {
namespace {

using namespace biff;

const QString kWorkbookStream = QStringLiteral("Workbook");
// A stream below this size would go into the compound file's small-block stream, which not every reader of
// workbooks takes; the stream is padded with zeros after its last EOF instead.
constexpr qsizetype kLeastStream = 4096;
// Integers that an RK number holds: 30 bits with their sign.
constexpr int kRkIntegerMin = -(1 << 29);
constexpr int kRkIntegerMax = (1 << 29) - 1;

// The return value is false in every case, so a caller can report and leave in one statement,
// return Fail(error, ...). A null error drops the text.
bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Gives the high half of the double's bits: sign, exponent and the top 20 bits of the fraction.
// 1.0 gives 0x3FF00000. The copy through memcpy avoids reading a double through an integer
// pointer, which C++ leaves undefined.
uint32_t UpperBits(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return uint32_t(bits >> 32);
}

// The inverse of UpperBits for values whose low 32 bits are zero; other values come back cut
// short, which FitsRK relies on to detect a loss.
double FromUpperBits(uint32_t upper) {
    const uint64_t bits = uint64_t(upper) << 32;
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Bit 1 marks a signed 30-bit integer in the upper bits, bit 0 a value stored times 100. Without
// bit 1 the remaining bits are the top of a double. So 22 (5 * 4 + 2) reads as 5, and 4803 (1200 *
// 4 + 3) as 1200 / 100 = 12.
double RkToDouble(uint32_t rk) {
    if (rk & 0x02) {
        const double n = double(int32_t(rk) >> 2);
        return (rk & 0x01) ? n / 100 : n;
    }
    const double v = FromUpperBits(rk & ~uint32_t(3));
    return (rk & 0x01) ? v / 100 : v;
}

bool IsRkInteger(const XlsCell& cell) {
    return cell.type == XlsCell::kInteger && cell.integer >= kRkIntegerMin && cell.integer <= kRkIntegerMax;
}

// The value must pass IsRkInteger first, or its top bits are lost. The unsigned arithmetic keeps
// negative numbers well defined: -1 becomes 0xFFFFFFFE, which RkToDouble shifts back to -1.
uint32_t IntegerRk(int value) {
    return uint32_t(value) * 4 + 2;
}

template <class T>
void AddCell(RowBlock& block, T record) {
    block.cells.emplace_back().record.emplace<T>(std::move(record));
}

// The records of one row's cells, given in column order: a run of adjacent RK-able numbers of one kind goes into a
// MULRK, a text into the shared string table through stringIndex(text, wide).
template <class StringIndex>
void WriteRowCells(RowBlock& block, Worksheet& ws, int r, const std::vector<std::pair<int, const XlsCell*>>& line,
                   StringIndex&& stringIndex) {
    const uint16_t rr = uint16_t(r);
    const int count = int(line.size());
    auto at = [&](int i) -> const XlsCell& { return *line[size_t(i)].second; };
    for (int i = 0; i < count;) {
        const XlsCell& cell = at(i);
        const int c = line[size_t(i)].first;
        const uint16_t cc = uint16_t(c), xf = uint16_t(cell.xfIndex);
        // Only the cell that starts a merged range carries its size, turned here into an inclusive
        // last row and column: a cell at row 4 with mergedRows 3 gives rows 4 to 6. The clamp
        // keeps the sum within the 16-bit field.
        if (cell.mergedRows > 1 || cell.mergedColumns > 1)
            ws.mergedCells.push_back({rr, uint16_t(std::min(r + cell.mergedRows - 1, 0xFFFF)), cc,
                                      uint16_t(std::min(c + cell.mergedColumns - 1, 0xFFFF))});
        // A run of cells that go into one MULRK: integers with integers, RK-able doubles with their like, each in
        // the column after the one before. A run ends before a cell where a merged range starts, which its own
        // visit records.
        auto runOf = [&](auto&& joins) {
            // The caller has already checked cell i itself, so the search starts at the next one.
            // Formats need not match, since a MULRK keeps one xfIndex for each item. Integers in
            // columns 2, 3, 4 and 6 give a run of three and then a single RK.
            int end = i + 1;
            while (end < count && line[size_t(end)].first == c + (end - i) && joins(at(end)) &&
                   at(end).mergedRows == 1 && at(end).mergedColumns == 1)
                ++end;
            return end;
        };
        auto writeRk = [&](int end, auto&& rkOf) {
            if (end - i == 1) {
                AddCell(block, RK{.row = rr, .column = cc, .xfIndex = xf, .rk = rkOf(cell)});
                return;
            }
            // The last column is inclusive: a run of three from column 2 ends at 2 + 3 - 1 = 4.
            MulRK mul{.row = rr, .firstColumn = cc, .items = {}, .lastColumn = uint16_t(c + end - i - 1)};
            for (int k = i; k < end; ++k)
                mul.items.push_back({uint16_t(at(k).xfIndex), rkOf(at(k))});
            AddCell(block, std::move(mul));
        };
        int next = i + 1;
        switch (cell.type) {
            case XlsCell::kInteger:
                // Integers beyond 30 bits go out as a NUMBER record, which holds any int exactly,
                // so such a cell loads again as a double.
                if (!IsRkInteger(cell)) {
                    AddCell(block, Number{.row = rr, .column = cc, .xfIndex = xf, .value = double(cell.integer)});
                    break;
                }
                next = runOf(IsRkInteger);
                writeRk(next, [](const XlsCell& x) { return IntegerRk(x.integer); });
                break;
            case XlsCell::kDouble:
                if (!FitsRK(cell.number)) {
                    AddCell(block, Number{.row = rr, .column = cc, .xfIndex = xf, .value = cell.number});
                    break;
                }
                next = runOf([](const XlsCell& x) { return x.type == XlsCell::kDouble && FitsRK(x.number); });
                writeRk(next, [](const XlsCell& x) { return DoubleToRK(x.number); });
                break;
            case XlsCell::kText8:
            case XlsCell::kTextW: {
                const bool wide = cell.type == XlsCell::kTextW;
                // Narrow text passes through QString only to serve as a key; the wide flag keeps
                // it apart from wide text in the table.
                const uint32_t index = stringIndex(wide ? cell.textW : QString::fromLatin1(cell.text8), wide);
                AddCell(block, LabelSST{.row = rr, .column = cc, .xfIndex = xf, .sstIndex = index});
                break;
            }
            case XlsCell::kFormula:
                if (cell.formula) {
                    Formula f;
                    f.row = rr;
                    f.column = cc;
                    f.xfIndex = xf;
                    f.result = cell.formula->result;
                    f.options = cell.formula->options;
                    f.formula = cell.formula->formula;
                    f.attachment = cell.formula->attachment;
                    f.text = cell.formula->text;
                    AddCell(block, std::move(f));
                    break;
                }
                // A formula cell without its formula data is written like an undefined one: a
                // BLANK that still carries the cell's format.
                [[fallthrough]];
            default:
                AddCell(block, Blank{.row = rr, .column = cc, .xfIndex = xf});
                break;
        }
        i = next;
    }
}

}  // namespace

// Decides whether WriteRowCells may store a double as an RK without losing anything. 1.5 passes:
// 150 * 100 equals 15000. 0.123 fails: 12 * 100 is 1200, not 1230.
bool FitsRK(double v) {
    // The format's test in 32-bit arithmetic: a value with at most two decimals, whose RK form gives it back.
    const int32_t hundreds = tv::TruncateToInt32(v * 100);
    const int32_t tenThousands = tv::TruncateToInt32(v * 10000);
    // The product is taken unsigned so that a large value wraps instead of overflowing a signed
    // int, which would be undefined.
    if (int32_t(uint32_t(hundreds) * 100u) != tenThousands) return false;
    // The decimal test alone lets tiny values through: for 0.00001 both truncated numbers are 0.
    // The round trip rejects them, because the low 32 bits of the double are lost.
    return RkToDouble(DoubleToRK(v)) == v;
}

// The result stands for v only if FitsRK(v) holds; otherwise low bits are silently dropped. A
// value with a fraction in its first two decimals is stored times 100: 1.5 becomes the upper bits
// of 150.0 with bit 0 set, while 3.0 is stored as it is.
uint32_t DoubleToRK(double v) {
    // Widened to 64 bits because the whole part times 100 can exceed 32 bits.
    const bool scaled = int64_t(tv::TruncateToInt32(v)) * 100 != int64_t(tv::TruncateToInt32(v * 100));
    return (UpperBits(scaled ? v * 100 : v) & ~uint32_t(3)) | (scaled ? 1u : 0u);
}

// Empty text makes the cell undefined, so it is saved as a BLANK and takes no place in the shared
// string table. The format and the merged size are left alone.
void XlsCell::SetTextW(const QString& text) {
    text8.clear();
    formula.reset();
    textW = text;
    type = text.isEmpty() ? kUndefined : kTextW;
}

void XlsCell::SetText8(const QByteArray& text) {
    textW.clear();
    formula.reset();
    text8 = text;
    type = text.isEmpty() ? kUndefined : kText8;
}

// The text members keep their old content; the readers go by type, so it is not seen. Dropping the
// formula matters for the same reason as in the text setters: the cell now holds a plain value.
void XlsCell::SetInteger(int value) {
    formula.reset();
    type = kInteger;
    integer = value;
}

void XlsCell::SetDouble(double value) {
    formula.reset();
    type = kDouble;
    number = value;
}

// Prefers an integer cell wherever the stored number is whole, so that it can join an integer run
// on saving. With the times-100 bit set, n = 1200 becomes the integer 12 and n = 1250 the double
// 12.5.
void XlsCell::SetFromRK(uint32_t rk) {
    if ((rk & 0x02) == 0) return SetDouble(RkToDouble(rk));
    const int32_t n = int32_t(rk) >> 2;
    if ((rk & 0x01) == 0) return SetInteger(n);
    if (n % 100 != 0) return SetDouble(double(n) / 100);
    SetInteger(n / 100);
}

// Answers only for narrow text, including a formula's stored text result. Wide text gives nullopt,
// not a lossy conversion; Text() takes either kind.
std::optional<QByteArray> XlsCell::Text8() const {
    if (type == kText8) return text8;
    if (type == kFormula && formula && formula->text && !formula->text->wide) return formula->text->text.toLatin1();
    return std::nullopt;
}

std::optional<QString> XlsCell::TextW() const {
    if (type == kTextW) return textW;
    if (type == kFormula && formula && formula->text && formula->text->wide) return formula->text->text;
    return std::nullopt;
}

// Numbers, undefined cells and formulas without a text result give nullopt, which a caller can
// tell from an empty string.
std::optional<QString> XlsCell::Text() const {
    if (type == kText8) return QString::fromLatin1(text8);
    if (type == kTextW) return textW;
    if (type == kFormula && formula && formula->text) return formula->text->text;
    return std::nullopt;
}

// Creates the cell if it is absent and widens the extent to include it, even when the caller only
// reads. Asking for row 9 of a three-row sheet makes it ten rows. Outside the limits it returns
// null and changes nothing.
XlsCell* XlsSheet::CellAt(int row, int column) {
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns) return nullptr;
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
    return &cells_[KeyOf(row, column)];
}

// The reading form: an absent cell gives null, and neither the cells nor the extent change.
const XlsCell* XlsSheet::CellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns) return nullptr;
    const auto found = cells_.find(KeyOf(row, column));
    return found != cells_.end() ? &found->second : nullptr;
}

// Rebuilds this sheet's cells from its records, in two passes: the first finds the extent, the
// second places the cells inside it. Returns false once a cell beyond room would be needed; the
// sheet is then half filled and the caller must discard it.
bool XlsSheet::FillCells(const Worksheet& sheet, const SharedStringTable& sst, std::size_t room) {
    // The extent: every cell record but the blanks, within the sheet's limits.
    int rows = 0, columns = 0;
    for (const RowBlock& block : sheet.cellTable.blocks)
        for (const CellBlock& cell : block.cells) {
            const uint16_t code = cell.Code();
            // Blanks carry only a format, so a formatted but empty tail does not enlarge the
            // sheet. Records reaching past the column limit do not count either.
            if (code == Blank::kCode || code == MulBlank::kCode || cell.LastColumn() >= kMaxColumns) continue;
            rows = std::max(rows, cell.Row() + 1);
            columns = std::max(columns, cell.LastColumn() + 1);
        }
    cells_.clear();
    // A sheet without counted cells still gets an extent of one row and one column.
    rows_ = std::max(rows, 1);
    columns_ = std::max(columns, 1);

    // Cells are made only where a record puts one, and no more than the room allows.
    bool fits = true;
    // Returns the cell at a position, making it if needed. Only a new cell uses up room, so
    // repeated records for one position cost nothing more.
    auto place = [&](int r, int c) -> XlsCell* {
        const auto found = cells_.find(KeyOf(r, c));
        if (found != cells_.end()) return &found->second;
        if (cells_.size() >= room) {
            fits = false;
            return nullptr;
        }
        return &cells_[KeyOf(r, c)];
    };
    for (const RowBlock& block : sheet.cellTable.blocks)
        for (const CellBlock& cell : block.cells) {
            const int r = cell.Row(), c = cell.Column();
            if (r >= rows_ || c >= columns_) continue;
            std::visit(
                [&](const auto& record) {
                    using T = std::decay_t<decltype(record)>;
                    if constexpr (std::is_same_v<T, MulRK>) {
                        // The added k is the column offset within the record, and a run that
                        // passes the extent is cut there.
                        for (size_t k = 0; k < record.items.size() && c + int(k) < columns_; ++k)
                            if (XlsCell* target = place(r, c + int(k))) {
                                target->SetFromRK(record.items[k].rk);
                                target->xfIndex = record.items[k].xfIndex;
                            }
                        return;
                    } else if constexpr (std::is_same_v<T, MulBlank>) {
                        // This run is bounded by the column limit, not by the extent, so it can
                        // leave formatted cells to the right of columns_. They use up room, and
                        // BuildRecords leaves them out unless CellAt has since widened the sheet.
                        const size_t end = std::min<size_t>(size_t(c) + record.xfIndexes.size(), kMaxColumns);
                        for (size_t k = size_t(c); k < end; ++k)
                            if (XlsCell* target = place(r, int(k))) target->xfIndex = record.xfIndexes[k - size_t(c)];
                        return;
                    }
                    XlsCell* target = place(r, c);
                    if (target == nullptr) return;
                    if constexpr (std::is_same_v<T, Formula>) {
                        auto formula = std::make_shared<XlsFormula>();
                        formula->attachment = record.attachment;
                        formula->formula = record.formula;
                        formula->result = record.result;
                        formula->options = record.options;
                        formula->text = record.text;
                        target->type = XlsCell::kFormula;
                        target->formula = std::move(formula);
                        target->xfIndex = record.xfIndex;
                    } else if constexpr (std::is_same_v<T, LabelSST>) {
                        // An index beyond the string table sets no text; the cell still gets its
                        // format.
                        if (record.sstIndex < sst.strings.size()) {
                            const WordCountString& item = sst.strings[record.sstIndex];
                            if (item.wide)
                                target->SetTextW(item.text);
                            else
                                target->SetText8(item.text.toLatin1());
                        }
                        target->xfIndex = record.xfIndex;
                    } else if constexpr (std::is_same_v<T, Blank>) {
                        target->xfIndex = record.xfIndex;
                    } else if constexpr (std::is_same_v<T, Number>) {
                        target->SetDouble(record.value);
                        target->xfIndex = record.xfIndex;
                    } else if constexpr (std::is_same_v<T, BoolErr>) {
                        // A boolean turns into the integer 1 or 0 and is saved as a number. An
                        // error value sets only the format.
                        if (!record.isError) target->SetInteger(record.value ? 1 : 0);
                        target->xfIndex = record.xfIndex;
                    } else if constexpr (std::is_same_v<T, RK>) {
                        target->SetFromRK(record.rk);
                        target->xfIndex = record.xfIndex;
                    }
                },
                cell.record);
            // The visitor cannot return out of the loops itself, so it reports a lack of room
            // through fits.
            if (!fits) return false;
        }

    for (const MergedCell& m : sheet.mergedCells) {
        // Reversed ranges and those starting outside the extent are skipped. A range whose first
        // cell has no record gets a cell made for it, since the size is kept there.
        if (m.lastRow < m.firstRow || m.lastColumn < m.firstColumn) continue;
        if (m.firstRow >= rows_ || m.firstColumn >= columns_) continue;
        XlsCell* first = place(m.firstRow, m.firstColumn);
        if (first == nullptr) return false;
        // Rows 2 to 4 give a size of 3. The clamp is for a range over all 65536 rows, whose size
        // would wrap to 0 in 16 bits.
        first->mergedRows = uint16_t(std::min(m.lastRow - m.firstRow + 1, 0xFFFF));
        first->mergedColumns = uint16_t(std::min(m.lastColumn - m.firstColumn + 1, 0xFFFF));
    }
    colInfos_ = sheet.colInfos;
    return true;
}

// The old document is dropped first, so a failed load leaves no sheets. storage_ is set only on
// success, which makes Save() refuse to write after a failure.
bool XlsDocument::Load(const QString& path, QString* error) {
    Close();
    const std::optional<QByteArray> stream = ReadCompoundStream(path, kWorkbookStream, error);
    if (!stream || !Read(*stream, error)) return false;
    storage_ = path;
    return true;
}

// Parses the globals first and then the worksheets, and turns the records into editable sheets at
// the end. Any fault leaves the document without sheets, with the byte offset in the error;
// tooLarge_ tells an excess of cells from damaged content.
bool XlsDocument::Read(const QByteArray& stream, QString* error) {
    workbook_ = biff::Workbook();
    worksheets_.clear();
    sheets_.clear();
    tooLarge_ = false;
    bool globals = false;
    qsizetype p = 0;
    auto fault = [&](const QString& what) {
        workbook_ = biff::Workbook();
        worksheets_.clear();
        return Fail(error, QStringLiteral("%1 at byte %2 of the workbook stream").arg(what).arg(p));
    };
    // Substream after substream while a BOF follows; what lies after the last one (a padding) is passed over.
    while (PeekCode(stream, p) == BOF::kCode) {
        // The BOF is read ahead through q, so p still points at it when the substream's own Read
        // starts. That Read must move p past the substream for the loop to go on.
        qsizetype q = p;
        Record r;
        BOF bof;
        if (!ReadRecord(stream, q, r) || !bof.Decode(r.data)) return fault(QStringLiteral("a damaged BOF record"));
        if (bof.type == BOF::kWorkbookGlobals && !globals) {
            if (!workbook_.Read(stream, p)) return fault(QStringLiteral("a damaged record"));
            globals = true;
        } else if (bof.type == BOF::kWorksheet && globals) {
            if (!worksheets_.emplace_back().Read(stream, p)) return fault(QStringLiteral("a damaged record"));
        } else if (bof.type == BOF::kChart || bof.type == BOF::kMacroSheet) {
            return fault(QStringLiteral("a chart or macro sheet"));
        } else {
            // Also reached by a second globals substream and by a worksheet that comes before the
            // globals.
            return fault(QStringLiteral("a substream of type 0x%1").arg(bof.type, 4, 16, QChar('0')));
        }
    }
    if (!globals) return fault(QStringLiteral("no workbook globals"));
    // Names and sheets are paired by index alone, so unequal counts would give sheets wrong names
    // or none.
    if (workbook_.boundSheets.size() != worksheets_.size())
        return fault(
            QStringLiteral("%1 sheet names for %2 sheets").arg(workbook_.boundSheets.size()).arg(worksheets_.size()));
    if (!BuildSheets()) {
        tooLarge_ = true;
        sheets_.clear();
        workbook_ = biff::Workbook();
        worksheets_.clear();
        return Fail(error, QStringLiteral("more than %1 cells in the workbook").arg(kMaxCells));
    }
    return true;
}

bool XlsDocument::BuildSheets() {
    sheets_.clear();
    std::size_t held = 0;
    for (size_t i = 0; i < worksheets_.size(); ++i) {
        auto sheet = std::make_shared<XlsSheet>(int(i));
        // The limit is shared by the whole workbook: each sheet may use only what the earlier ones
        // left. As FillCells stays within its room, the subtraction does not go below zero.
        if (!sheet->FillCells(worksheets_[i], workbook_.sst, kMaxCells - held)) return false;
        held += sheet->CellCount();
        sheets_.push_back(std::move(sheet));
    }
    return true;
}

// The new path becomes the document's file before the write, so later calls of Save() go there
// too.
bool XlsDocument::SaveAs(const QString& path, QString* error) {
    storage_ = path;
    return Save(error);
}

bool XlsDocument::Save(QString* error) {
    if (storage_.isEmpty()) return Fail(error, QStringLiteral("the workbook has no file"));
    QByteArray stream = Write();
    // A stream of 3000 bytes gets 1096 zeros. Read() stops at them because they do not begin with
    // a BOF.
    if (stream.size() < kLeastStream) stream.append(QByteArray(kLeastStream - stream.size(), '\0'));
    return WriteCompoundFile(storage_, kWorkbookStream, stream, error);
}

void XlsDocument::Close() {
    storage_.clear();
    sheets_.clear();
    worksheets_.clear();
    workbook_ = biff::Workbook();
}

XlsSheet* XlsDocument::Sheet(int index) {
    return index >= 0 && index < SheetCount() ? sheets_[size_t(index)].get() : nullptr;
}

QString XlsDocument::SheetName(int index) const {
    return index >= 0 && size_t(index) < workbook_.boundSheets.size() ? workbook_.boundSheets[size_t(index)].name.text
                                                                      : QString();
}

// Excel allows at most 31 characters in a sheet name, so a longer one is cut. An index out of
// range is ignored.
void XlsDocument::SetSheetName(int index, const QString& name) {
    if (index >= 0 && size_t(index) < workbook_.boundSheets.size())
        workbook_.boundSheets[size_t(index)].name.text = name.left(31);
}

// Adds the name and the sheet together to keep their indexes paired. worksheets_ gets no entry
// until BuildRecords, which thereby recognises a new sheet. The sheet is held by pointer, so the
// returned reference survives later additions.
XlsSheet& XlsDocument::AddSheet(const QString& name) {
    BoundSheet entry;
    entry.name.text = name.left(31);
    workbook_.boundSheets.push_back(entry);
    sheets_.push_back(std::make_shared<XlsSheet>(SheetCount()));
    return *sheets_.back();
}

// The order is fixed: build all records, measure them, fill in the positions, then write. A record
// whose length changed after the measuring would shift everything behind it and make the stored
// positions wrong.
QByteArray XlsDocument::Write() {
    BuildRecords();
    // Positions are fixed-size fields: the lengths do not change when they are set.
    const qsizetype globals = workbook_.RecordLength();
    std::vector<qsizetype> lengths;
    qsizetype total = globals;
    for (const Worksheet& sheet : worksheets_)
        total += lengths.emplace_back(sheet.RecordLength());
    SetSheetPositions(globals, lengths);
    SetIndexPositions(globals, lengths);
    QByteArray out;
    out.reserve(total);
    workbook_.Write(out);
    for (const Worksheet& sheet : worksheets_)
        sheet.Write(out);
    return out;
}

// Rebuilds the worksheets and the shared string table from the edited sheets, using the previous
// worksheets_ for what the cells do not cover. Positions are left as zeros for the two setters
// that Write() calls next.
void XlsDocument::BuildRecords() {
    std::vector<Worksheet> built(sheets_.size());
    workbook_.sst = SharedStringTable();
    QHash<QString, uint32_t> narrowIndex, wideIndex;
    // Returns a string's index, adding it on first use. Every use raises totalReferences: "Total"
    // in three cells counts three references and one string. Narrow and wide text have separate
    // maps, so equal text of both kinds takes two entries.
    auto stringIndex = [&](const QString& text, bool wide) {
        auto& map = wide ? wideIndex : narrowIndex;
        ++workbook_.sst.totalReferences;
        const auto found = map.constFind(text);
        if (found != map.cend()) return *found;
        const uint32_t index = uint32_t(workbook_.sst.strings.size());
        map.insert(text, index);
        workbook_.sst.strings.push_back({text, wide});
        return index;
    };

    for (size_t j = 0; j < sheets_.size(); ++j) {
        const XlsSheet& sheet = *sheets_[j];
        Worksheet& ws = built[j];
        if (j < worksheets_.size()) {
            // What the template's sheet had besides its cells comes through: its BOF, its window settings and
            // the records the containers do not hold.
            ws.bof = worksheets_[j].bof;
            ws.window2 = worksheets_[j].window2;
            // Moving is possible because worksheets_ is replaced below; the records live on in the
            // new list and are there for the next save.
            ws.carried = std::move(worksheets_[j].carried);
        } else if (j > 0) {
            // Applies to sheets added since the last load or save. In a workbook begun from
            // nothing the first sheet keeps its default options.
            ws.window2.options &= uint16_t(~Window2::kSelected);
        }
        ws.colInfos = sheet.ColInfos();
        const int rows = sheet.RowCount(), columns = sheet.ColumnCount();
        ws.index.firstRow = 0;
        ws.index.rowsEnd = uint32_t(rows);
        ws.dimensions.firstRow = 0;
        ws.dimensions.rowsEnd = uint32_t(rows);
        ws.dimensions.firstColumn = 0;
        ws.dimensions.columnsEnd = uint16_t(columns);

        // The cells held within the extent, row by row; a row that holds none gets no ROW record, and a block of
        // 32 rows that holds none is not written.
        std::vector<std::pair<int, const XlsCell*>> line;
        int lineRow = -1, lineBlock = -1;
        // Writes out the collected row and empties the list. A new block starts when the row's
        // number divided by 32 changes: rows 3 and 70 fall into blocks 0 and 2, and nothing is
        // written for block 1.
        auto writeRow = [&] {
            if (line.empty()) return;
            if (lineRow / 32 != lineBlock) {
                lineBlock = lineRow / 32;
                ws.cellTable.blocks.emplace_back();
            }
            RowBlock& block = ws.cellTable.blocks.back();
            Row row;
            row.row = uint16_t(lineRow);
            row.columnsEnd = uint16_t(columns);
            block.rows.push_back(row);
            // A placeholder for each row gives the DBCELL its final length before Write() measures
            // it; SetIndexPositions fills in the value.
            block.dbCell.cellOffsets.push_back(0);
            WriteRowCells(block, ws, lineRow, line, stringIndex);
            line.clear();
        };
        // This relies on cells arriving by row and, within a row, by column, as WriteRowCells
        // needs them. The pointers in line stay good because the sheet is not changed meanwhile.
        sheet.ForEachCell([&](int r, int c, const XlsCell& cell) {
            if (r >= rows || c >= columns) return;
            if (r != lineRow) {
                writeRow();
                lineRow = r;
            }
            line.emplace_back(c, &cell);
        });
        // The loop writes a row only when the next one begins, so the last row has to be written
        // here.
        writeRow();
        // One entry for each block, for the same reason as the row placeholders: the INDEX
        // record's length must be final before measuring.
        ws.index.dbCells.assign(ws.cellTable.blocks.size(), 0);
    }
    worksheets_ = std::move(built);
}

// Sheets follow the globals without gaps. With globals of 1000 bytes and sheets of 500 and 300,
// the positions are 1000 and 1500.
void XlsDocument::SetSheetPositions(qsizetype globals, const std::vector<qsizetype>& lengths) {
    qsizetype position = globals;
    for (size_t i = 0; i < lengths.size() && i < workbook_.boundSheets.size(); ++i) {
        workbook_.boundSheets[i].position = uint32_t(position);
        position += lengths[i];
    }
}

// Follows the order in which a worksheet is written, adding up lengths to find where each DBCELL
// lands. A change in that order must be repeated here, or the INDEX entries point to the wrong
// bytes.
void XlsDocument::SetIndexPositions(qsizetype globals, const std::vector<qsizetype>& lengths) {
    qsizetype sheetStart = globals;
    for (size_t i = 0; i < worksheets_.size(); ++i) {
        Worksheet& ws = worksheets_[i];
        qsizetype position =
            sheetStart + RecordLengthOf(ws.bof) + RecordLengthOf(ws.index) + RecordLengthOf(ws.dimensions);
        for (const ColInfo& info : ws.colInfos)
            position += RecordLengthOf(info);
        // Only carried records placed ahead of the cell table move it; those with any other place
        // are left out of the sum.
        for (const CarriedRecord& c : ws.carried)
            if (c.after == Worksheet::kAfterIndex || c.after == Worksheet::kAfterColInfos ||
                c.after == Worksheet::kAfterDimensions)
                position += biff::RecordLength(c.record);
        for (size_t b = 0; b < ws.cellTable.blocks.size(); ++b) {
            RowBlock& block = ws.cellTable.blocks[b];
            qsizetype rowsTotal = 0;
            for (const Row& row : block.rows)
                rowsTotal += RecordLengthOf(row);
            // Each row's offset: from the start of the second ROW for the first row, from the previous row's
            // first cell for the others.
            qsizetype cellsTotal = 0, rowStart = 0;
            size_t k = 0;
            for (const CellBlock& cell : block.cells) {
                // Cells and rows both ascend, so one pass pairs them: row k begins at the first
                // cell whose row number reaches it.
                while (k < block.rows.size() && block.rows[k].row <= cell.Row()) {
                    // For three ROW records of 20 bytes and rows whose cells take 28, 14 and 14
                    // bytes, the offsets are 60 - 20 = 40, then 28, then 42 - 28 = 14.
                    block.dbCell.cellOffsets[k] =
                        uint16_t(k == 0 ? rowsTotal - RecordLengthOf(block.rows[0]) : cellsTotal - rowStart);
                    rowStart = cellsTotal;
                    ++k;
                }
                cellsTotal += cell.RecordLength();
            }
            position += rowsTotal + cellsTotal;
            // Taken before the DBCELL's own length is added, so it is the stream offset where that
            // record starts.
            ws.index.dbCells[b] = uint32_t(position);
            // The distance back from the DBCELL to the first ROW of its block.
            block.dbCell.firstRowOffset = uint32_t(rowsTotal + cellsTotal);
            position += RecordLengthOf(block.dbCell);
        }
        sheetStart += lengths[i];
    }
}

}  // namespace jov::report
