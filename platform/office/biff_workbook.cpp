// Reading and writing the workbook globals and the worksheets, record by record.
#include "platform/office/biff_workbook.h"

#include <algorithm>

namespace jov::report::biff {
namespace {

// Records that may stand inside a row block besides ROW, DBCELL and the cell records that the grid holds: cells
// of other kinds and records attached to a formula that lost it. They are dropped; any other record ends a row
// block that has no DBCELL.
bool DroppedInRowBlock(uint16_t code) {
    switch (code) {
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
        case String::kCode:
        case Table::kCode:
        case ShrFmla::kCode:
        case Array::kCode:
        case ShrFmla1::kCode:
        case TableOp::kCode:
        case 0x0001:
        case 0x0002:
        case 0x0003:
        case 0x0004:
        case 0x0005:
        case 0x0206:
        case 0x0406:  // the cells of earlier versions
            return true;
        default:
            return false;
    }
}

// These eight codes must match the cases of DecodeCellRecord. A code added here but not there
// would reach its default branch, and ReadCellTable would report a fault for the whole sheet.
bool IsCellCode(uint16_t code) {
    switch (code) {
        case Formula::kCode:
        case MulRK::kCode:
        case MulBlank::kCode:
        case LabelSST::kCode:
        case Blank::kCode:
        case Number::kCode:
        case BoolErr::kCode:
        case RK::kCode:
            return true;
        default:
            return false;
    }
}

// Decodes into a local value first, so a failed Decode leaves the cell's record as it was.
template <class T>
bool DecodeCell(const Record& r, CellBlock& cell) {
    T value;
    if (!value.Decode(r.data)) return false;
    cell.record = std::move(value);
    return true;
}

bool DecodeCellRecord(const Record& r, CellBlock& cell) {
    switch (r.code) {
        case Formula::kCode:
            return DecodeCell<Formula>(r, cell);
        case MulRK::kCode:
            return DecodeCell<MulRK>(r, cell);
        case MulBlank::kCode:
            return DecodeCell<MulBlank>(r, cell);
        case LabelSST::kCode:
            return DecodeCell<LabelSST>(r, cell);
        case Blank::kCode:
            return DecodeCell<Blank>(r, cell);
        case Number::kCode:
            return DecodeCell<Number>(r, cell);
        case BoolErr::kCode:
            return DecodeCell<BoolErr>(r, cell);
        case RK::kCode:
            return DecodeCell<RK>(r, cell);
        default:
            return false;
    }
}

// Table and TableOp, like ShrFmla and ShrFmla1, share a layout but are separate types in the
// variant. Decoding into the exact type is what lets the record be written again under the code it
// was read with.
template <class T>
bool DecodeAttachment(const Record& r, FormulaAttachment& attachment) {
    T value;
    if (!value.Decode(r.data)) return false;
    attachment = std::move(value);
    return true;
}

// Reads a formula's attached record and text result when they follow it.
bool ReadFormulaParts(const QByteArray& stream, qsizetype& p, Formula& formula) {
    Record r;
    // An empty optional compares unequal to every code, so at the end of the stream both tests
    // below fail and the formula is accepted without parts.
    const std::optional<uint16_t> next = PeekCode(stream, p);
    if (next == Table::kCode || next == ShrFmla::kCode || next == Array::kCode || next == ShrFmla1::kCode ||
        next == TableOp::kCode) {
        if (!ReadRecord(stream, p, r)) return false;
        bool ok = false;
        switch (r.code) {
            case Table::kCode:
                ok = DecodeAttachment<Table>(r, formula.attachment);
                break;
            case ShrFmla::kCode:
                ok = DecodeAttachment<ShrFmla>(r, formula.attachment);
                break;
            case Array::kCode:
                ok = DecodeAttachment<Array>(r, formula.attachment);
                break;
            case TableOp::kCode:
                ok = DecodeAttachment<TableOp>(r, formula.attachment);
                break;
            // Only ShrFmla1 can arrive here, since the test above admits just these five codes.
            default:
                ok = DecodeAttachment<ShrFmla1>(r, formula.attachment);
                break;
        }
        if (!ok) return false;
    }
    // The text is looked for after the attachment, the order in which CellBlock::Write puts them.
    // Peeking again is needed because p has moved if an attachment was read.
    if (PeekCode(stream, p) == String::kCode) {
        if (!ReadRecord(stream, p, r)) return false;
        String text;
        if (!text.Decode(r.data)) return false;
        formula.text = std::move(text);
    }
    return true;
}

// After kTableDone, p stands on the first record that is not part of the table, for the caller to
// read. After kEndOfSheet the sheet's EOF is already behind p, so the caller must not read on.
enum class TableEnd { kFault, kTableDone, kEndOfSheet };

// Reads the row blocks that start at p; at the sheet's EOF before a DBCELL the EOF is consumed too.
TableEnd ReadCellTable(const QByteArray& stream, qsizetype& p, CellTable& table) {
    // Each pass fills one row block. The ROW is only peeked at here, so the inner loop reads it as
    // the block's first record.
    while (PeekCode(stream, p) == Row::kCode) {
        RowBlock& block = table.blocks.emplace_back();
        // Room to avoid repeated growth, not a limit on the number of cells.
        block.cells.reserve(1000);
        for (bool more = true; more;) {
            const std::optional<uint16_t> code = PeekCode(stream, p);
            if (!code) return TableEnd::kFault;
            // Decided on the peeked code, before anything is read, so that the foreign record
            // stays at p for Worksheet::Read. ROW is among the accepted codes: without a DBCELL
            // between them, successive groups of rows and cells gather in a single block.
            if (*code != DBCell::kCode && *code != EndRecord::kCode && *code != Row::kCode && !IsCellCode(*code) &&
                !DroppedInRowBlock(*code))
                return TableEnd::kTableDone;  // a stream without DBCELL records
            const qsizetype at = p;
            Record r;
            if (!ReadRecord(stream, p, r)) return TableEnd::kFault;
            switch (r.code) {
                case EndRecord::kCode:
                    return TableEnd::kEndOfSheet;
                case DBCell::kCode:
                    // The comma expression first moves p back to the record that failed, then
                    // yields the fault as the return value. The other returns of this form work
                    // the same way.
                    if (!block.dbCell.Decode(r.data)) return p = at, TableEnd::kFault;
                    more = false;
                    break;
                case Row::kCode:
                    if (!block.rows.emplace_back().Decode(r.data)) return p = at, TableEnd::kFault;
                    break;
                default:
                    // A dropped record passes this test by and leaves no trace, but it has been
                    // read, so p is already past it.
                    if (IsCellCode(r.code)) {
                        CellBlock cell;
                        if (!DecodeCellRecord(r, cell)) return p = at, TableEnd::kFault;
                        // The parts must be taken now, while p stands directly behind the FORMULA.
                        // Left to the next pass, they would count as records that lost their
                        // formula and be dropped.
                        if (auto* formula = std::get_if<Formula>(&cell.record))
                            if (!ReadFormulaParts(stream, p, *formula)) return TableEnd::kFault;
                        block.cells.push_back(std::move(cell));
                    }
                    break;
            }
        }
    }
    return TableEnd::kTableDone;
}

// Writes the records of one group in the order they were read. Every group that Read can assign
// needs its own call in Write, or its records would be lost.
void Carry(const std::vector<CarriedRecord>& carried, int group, QByteArray& out) {
    for (const CarriedRecord& c : carried)
        if (c.after == group) WriteRecord(c.record, out);
}

// The record code comes from the static type T, so a value must be passed as its own class: a
// ShrFmla1 passed as a ShrFmla would be written under the wrong code.
template <class T>
void Put(const T& value, QByteArray& out) {
    WriteRecord(ToRecord(value), out);
}

}  // namespace

// Expects a new object, since the lists are appended to and not cleared. When it returns false, p
// stands on the record that could not be used, and the fields may be partly filled.
bool Workbook::Read(const QByteArray& stream, qsizetype& p) {
    Record r;
    const qsizetype start = p;
    if (!ReadRecord(stream, p, r) || !FromRecord(r, bof)) return p = start, false;
    // The group names the last known kind of record seen, and an unknown record is filed under it.
    // With FONT A, an unknown X and FONT B, X gets kAfterFonts, so Write puts out A, B, X.
    int group = kAfterBof;
    for (;;) {
        const qsizetype at = p;
        if (!ReadRecord(stream, p, r)) return false;
        bool ok = true;
        switch (r.code) {
            case EndRecord::kCode:
                return true;
            case BOF::kCode:
                ok = false;
                break;  // a substream that began before this one ended
            case Window1::kCode:
                ok = window1.Decode(r.data);
                group = kAfterWindow1;
                break;
            case Font::kCode:
                ok = fonts.emplace_back().Decode(r.data);
                group = kAfterFonts;
                break;
            case Format::kCode:
                ok = formats.emplace_back().Decode(r.data);
                group = kAfterFormats;
                break;
            case XF::kCode:
                ok = xfs.emplace_back().Decode(r.data);
                group = kAfterXfs;
                break;
            case Style::kCode:
                ok = styles.emplace_back().Decode(r.data);
                group = kAfterStyles;
                break;
            case BoundSheet::kCode:
                ok = boundSheets.emplace_back().Decode(r.data);
                group = kAfterSheets;
                break;
            case kSst:
                ok = sst.Read(r);
                group = kAfterSst;
                break;
            // Dropped, and so not written again: it holds positions inside the string table, which
            // Write lays out anew. The group stays as it is.
            case kExtSst:
                break;
            default:
                // The record moves with its continue offsets, so WriteRecord splits it again at
                // the same places.
                carried.push_back({group, std::move(r)});
                break;
        }
        if (!ok) return p = at, false;
    }
}

void Workbook::Write(QByteArray& out) const {
    Put(bof, out);
    Carry(carried, kAfterBof, out);
    Put(window1, out);
    Carry(carried, kAfterWindow1, out);
    for (const Font& font : fonts)
        Put(font, out);
    Carry(carried, kAfterFonts, out);
    // A format with index 44 is left out, one with index 164 is written.
    for (const Format& format : formats)
        if (format.index >= Format::kFirstUserIndex) Put(format, out);
    Carry(carried, kAfterFormats, out);
    for (const XF& xf : xfs)
        Put(xf, out);
    Carry(carried, kAfterXfs, out);
    for (const Style& style : styles)
        Put(style, out);
    Carry(carried, kAfterStyles, out);
    for (const BoundSheet& sheet : boundSheets)
        Put(sheet, out);
    Carry(carried, kAfterSheets, out);
    // Goes to WriteRecord directly, because the table builds a whole Record with its own continue
    // offsets, which ToRecord would leave empty.
    WriteRecord(sst.Write(), out);
    Carry(carried, kAfterSst, out);
    Put(EndRecord{}, out);
}

// Serialises everything to measure it, so the result agrees with Write by construction but costs
// as much as writing.
qsizetype Workbook::RecordLength() const {
    QByteArray out;
    Write(out);
    return out.size();
}

uint16_t CellBlock::Code() const {
    // The decay is needed because r is a const reference, and kCode can only be named on the class
    // itself.
    return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::kCode; }, record);
}

uint16_t CellBlock::Row() const {
    return std::visit([](const auto& r) { return r.row; }, record);
}

// MulRK and MulBlank span several columns and have firstColumn; the single cells have column. A
// MulRK over columns 2 to 5 gives 2 here and 5 from LastColumn, while a Number in column 7 gives 7
// from both.
uint16_t CellBlock::Column() const {
    return std::visit(
        [](const auto& r) -> uint16_t {
            if constexpr (requires { r.firstColumn; })
                return r.firstColumn;
            else
                return r.column;
        },
        record);
}

uint16_t CellBlock::LastColumn() const {
    return std::visit(
        [](const auto& r) -> uint16_t {
            if constexpr (requires { r.lastColumn; })
                return r.lastColumn;
            else
                return r.column;
        },
        record);
}

void CellBlock::Write(QByteArray& out) const {
    std::visit([&](const auto& r) { Put(r, out); }, record);
    if (const auto* formula = std::get_if<Formula>(&record)) {
        std::visit(
            [&](const auto& a) {
                // Discarded at compile time for monostate, which has neither kCode nor Encode.
                if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) Put(a, out);
            },
            formula->attachment);
        if (formula->text) Put(*formula->text, out);
    }
}

// Must count exactly the records that Write puts out. FramedLength fits because these records
// carry no continue offsets: 14 data bytes take 18 in the stream, and 8225 take 8233, with two
// headers.
qsizetype CellBlock::RecordLength() const {
    qsizetype n = std::visit([](const auto& r) { return RecordLengthOf(r); }, record);
    if (const auto* formula = std::get_if<Formula>(&record)) {
        n += std::visit(
            [](const auto& a) -> qsizetype {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
                    return 0;
                else
                    return RecordLengthOf(a);
            },
            formula->attachment);
        if (formula->text) n += RecordLengthOf(*formula->text);
    }
    return n;
}

bool Worksheet::Read(const QByteArray& stream, qsizetype& p) {
    Record r;
    const qsizetype start = p;
    if (!ReadRecord(stream, p, r) || !FromRecord(r, bof)) return p = start, false;
    // Also the group of records found before INDEX, which Write therefore puts after it.
    int group = kAfterIndex;
    for (;;) {
        if (PeekCode(stream, p) == Row::kCode) {
            const TableEnd end = ReadCellTable(stream, p, cellTable);
            if (end == TableEnd::kFault) return false;
            if (end == TableEnd::kEndOfSheet) return true;
            group = kAfterCells;
            // Always makes progress, as ReadCellTable consumes at least the ROW seen here. If more
            // rows follow later, their blocks join the same table.
            continue;
        }
        const qsizetype at = p;
        if (!ReadRecord(stream, p, r)) return false;
        bool ok = true;
        switch (r.code) {
            case EndRecord::kCode:
                return true;
            case BOF::kCode: {
                // A substream of its own inside the sheet (an embedded chart): carried whole, through its EOF.
                carried.push_back({group, r});
                // Depth counts the open substreams, so that an inner EOF is not taken for the
                // sheet's own: BOF, BOF, EOF, EOF runs 1, 2, 1, 0. Nothing in between is decoded,
                // and one shared group keeps the records together in order when written.
                for (int depth = 1; depth > 0;) {
                    if (!ReadRecord(stream, p, r)) return false;
                    if (r.code == BOF::kCode) ++depth;
                    if (r.code == EndRecord::kCode) --depth;
                    carried.push_back({group, std::move(r)});
                }
                break;
            }
            case Index::kCode:
                ok = index.Decode(r.data);
                group = kAfterIndex;
                break;
            case ColInfo::kCode:
                ok = colInfos.emplace_back().Decode(r.data);
                group = kAfterColInfos;
                break;
            case Dimensions::kCode:
                ok = dimensions.Decode(r.data);
                group = kAfterDimensions;
                break;
            case Window2::kCode:
                ok = window2.Decode(r.data);
                group = kAfterWindow2;
                break;
            case MergedCells::kCode: {
                MergedCells merged;
                ok = merged.Decode(r.data);
                // A sheet may hold several of these records; their ranges are joined into one
                // list, which Write divides afresh.
                mergedCells.insert(mergedCells.end(), merged.ranges.begin(), merged.ranges.end());
                group = kAfterMerged;
                break;
            }
            default:
                // Cell records outside a row block belong to no row: dropped, as inside one.
                if (!IsCellCode(r.code) && !DroppedInRowBlock(r.code) && r.code != DBCell::kCode)
                    carried.push_back({group, std::move(r)});
                break;
        }
        if (!ok) return p = at, false;
    }
}

// The positions in INDEX and DBCELL are written as they are held, not worked out here, so they
// must be set before the call when rows or cells have changed.
void Worksheet::Write(QByteArray& out) const {
    Put(bof, out);
    Put(index, out);
    Carry(carried, kAfterIndex, out);
    for (const ColInfo& info : colInfos)
        Put(info, out);
    Carry(carried, kAfterColInfos, out);
    Put(dimensions, out);
    Carry(carried, kAfterDimensions, out);
    // Within a block all rows come before all cells, even if they were interleaved when read. Each
    // block ends with a DBCELL, including one read from a stream that had none.
    for (const RowBlock& block : cellTable.blocks) {
        for (const Row& row : block.rows)
            Put(row, out);
        for (const CellBlock& cell : block.cells)
            cell.Write(out);
        Put(block.dbCell, out);
    }
    Carry(carried, kAfterCells, out);
    Put(window2, out);
    Carry(carried, kAfterWindow2, out);
    // 2000 ranges give one record of 1027 and one of 973, and an empty list gives none. One range
    // more per record would make 8226 bytes, past kMaxRecordData.
    for (size_t at = 0; at < mergedCells.size(); at += MergedCells::kPerRecord) {
        MergedCells merged;
        const size_t end = std::min(mergedCells.size(), at + MergedCells::kPerRecord);
        merged.ranges.assign(mergedCells.begin() + qsizetype(at), mergedCells.begin() + qsizetype(end));
        Put(merged, out);
    }
    Carry(carried, kAfterMerged, out);
    Put(EndRecord{}, out);
}

qsizetype Worksheet::RecordLength() const {
    QByteArray out;
    Write(out);
    return out.size();
}

}  // namespace jov::report::biff
