// Reading and writing BIFF8 records, their two string forms and the shared string table.
#include "platform/office/biff_records.h"

#include "platform/office/little_endian.h"

#include <algorithm>
#include <cstring>

namespace jov::report::biff {
namespace {

// The 8-bit form stores only the low byte of each UTF-16 unit, so one unit above 0xFF forces the
// whole string into 16-bit form: U+00E9 still fits, U+0416 does not.
bool Wide(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Reads fields in order; once a field runs past the data, ok() stays false and every later field reads 0.
class Reader {
public:
    // Only a reference is kept, so the data must outlive the reader.
    explicit Reader(const QByteArray& data) : d_(data) {}

    // Written as a subtraction so that a large n cannot overflow the sum p_ + n. A negative n
    // would pass, which is why Bytes rules it out by itself.
    bool Has(qsizetype n) const { return ok_ && d_.size() - p_ >= n; }
    uint8_t U8() { return Has(1) ? uint8_t(d_[p_++]) : Fail(); }
    uint16_t U16() {
        if (!Has(2)) return Fail();
        p_ += 2;
        return report::U16(d_, p_ - 2);
    }
    uint32_t U32() {
        if (!Has(4)) return Fail();
        p_ += 4;
        return report::U32(d_, p_ - 4);
    }
    QByteArray Bytes(qsizetype n) {
        if (n < 0 || !Has(n)) return Fail(), QByteArray();
        p_ += n;
        return d_.mid(p_ - n, n);
    }
    QByteArray Rest() { return ok_ ? Bytes(d_.size() - p_) : QByteArray(); }
    // `count` is in characters, so a wide string takes twice as many bytes. If they are not all
    // there, nothing is consumed, the result is empty and the reader has failed for good.
    QString Chars(qsizetype count, bool wide) {
        const QByteArray raw = Bytes(wide ? 2 * count : count);
        if (!ok_) return {};
        QString text(count, Qt::Uninitialized);
        for (qsizetype k = 0; k < count; ++k)
            text[k] = wide ? QChar(report::U16(raw, 2 * k)) : QChar(uchar(raw[k]));
        return text;
    }
    bool ok() const { return ok_; }
    qsizetype Left() const { return d_.size() - p_; }

private:
    uint8_t Fail() {
        ok_ = false;
        return 0;
    }

    const QByteArray& d_;
    qsizetype p_ = 0;
    bool ok_ = true;
};

// A record's fixed fields, read or written in their order, each by its width: one list serves both ways.
void Field(Reader& r, uint8_t& v) {
    v = r.U8();
}
void Field(Reader& r, uint16_t& v) {
    v = r.U16();
}
void Field(Reader& r, uint32_t& v) {
    v = r.U32();
}
// The comma fold runs strictly left to right, so the argument order is the order in the record.
// The overload of Field follows from each member's type: changing a member from 16 to 32 bits
// moves every field after it.
template <class... T>
bool ReadFields(Reader& r, T&... fields) {
    (Field(r, fields), ...);
    return r.ok();
}
template <class... T>
bool DecodeFields(const QByteArray& data, T&... fields) {
    Reader r(data);
    return ReadFields(r, fields...);
}
template <class... T>
QByteArray EncodeFields(const T&... fields) {
    QByteArray out;
    PutFields(out, fields...);
    return out;
}

// With `wide` false the upper byte is dropped without notice, so callers must first ask Wide
// whether the text fits.
void PutChars(QByteArray& out, const QString& text, bool wide) {
    for (const QChar c : text) {
        if (wide)
            Put16(out, c.unicode());
        else
            out.append(char(c.unicode()));
    }
}

// The count byte holds characters, not bytes: a count of 5 with the wide flag set is followed by
// 10 bytes.
bool ReadByteCount(Reader& r, ByteCountString& s) {
    const uint8_t count = r.U8();
    s.wide = r.U8() & 0x01;
    s.text = r.Chars(count, s.wide);
    return r.ok();
}

// Text beyond 255 characters is cut, because the count has a single byte. The width is decided on
// the uncut text.
void PutByteCount(QByteArray& out, const ByteCountString& s) {
    const bool wide = s.wide || Wide(s.text);
    const QString text = s.text.left(0xFF);
    out.append(char(text.size()));
    out.append(char(wide ? 1 : 0));
    PutChars(out, text, wide);
}

// A WordCountString inside one record's data (no CONTINUE parts to cross): the rich-text runs and the phonetic
// block are passed over.
bool ReadWordCount(Reader& r, WordCountString& s) {
    // The number of runs and the phonetic size stand before the characters, their data after them.
    // Example: count 3 with flags 0x09 and 2 runs takes 2 + 1 + 2 + 6 + 8 = 19 bytes.
    const uint16_t count = r.U16();
    const uint8_t flags = r.U8();
    const uint16_t runs = (flags & 0x08) ? r.U16() : 0;
    const uint32_t phonetic = (flags & 0x04) ? r.U32() : 0;
    s.wide = flags & 0x01;
    s.text = r.Chars(count, s.wide);
    r.Bytes(qsizetype(runs) * 4);
    if (phonetic > 0) r.Bytes(qsizetype(phonetic));
    return r.ok();
}

// The flag byte written here is only 0 or 1: runs and phonetic data that ReadWordCount passed over
// are not written back, so such a string gets shorter on a round trip.
void PutWordCount(QByteArray& out, const WordCountString& s) {
    const bool wide = s.wide || Wide(s.text);
    const QString text = s.text.left(0xFFFF);
    Put16(out, uint16_t(text.size()));
    out.append(char(wide ? 1 : 0));
    PutChars(out, text, wide);
}

void PutRange(QByteArray& out, const FormulaRange& range) {
    PutFields(out, range.firstRow, range.lastRow, range.firstColumn, range.lastColumn);
}

void ReadRange(Reader& r, FormulaRange& range) {
    ReadFields(r, range.firstRow, range.lastRow, range.firstColumn, range.lastColumn);
}

}  // namespace

// Joins a record with the CONTINUE records behind it and notes in `continues` where each further
// part begins in the joined data. Example: 10 bytes followed by a CONTINUE of 6 give 16 bytes of
// data, continues {10}, and p moves on by 4 + 10 + 4 + 6 = 24. On false, p and out are unchanged;
// a CONTINUE cut short fails the whole read.
bool ReadRecord(const QByteArray& stream, qsizetype& p, Record& out) {
    const qsizetype n = stream.size();
    qsizetype q = p;
    if (q < 0 || n - q < 4) return false;
    Record record;
    record.code = U16(stream, q);
    qsizetype length = U16(stream, q + 2);
    if (n - q - 4 < length) return false;
    record.data = stream.mid(q + 4, length);
    q += 4 + length;
    while (n - q >= 4 && U16(stream, q) == kContinue) {
        length = U16(stream, q + 2);
        if (n - q - 4 < length) return false;
        record.continues.push_back(uint32_t(record.data.size()));
        record.data += stream.mid(q + 4, length);
        q += 4 + length;
    }
    out = std::move(record);
    p = q;
    return true;
}

std::optional<uint16_t> PeekCode(const QByteArray& stream, qsizetype p) {
    if (p < 0 || stream.size() - p < 4) return std::nullopt;
    return U16(stream, p);
}

void WriteRecord(const Record& record, QByteArray& out) {
    // Recorded part starts are used as they are, so they must ascend, stay within the data and
    // leave each part a length that fits 16 bits. Only without them is the data split every
    // kMaxRecordData bytes.
    std::vector<qsizetype> cuts(record.continues.begin(), record.continues.end());
    if (cuts.empty())
        for (qsizetype at = kMaxRecordData; at < record.data.size(); at += kMaxRecordData)
            cuts.push_back(at);
    qsizetype start = 0;
    uint16_t code = record.code;
    // The end of the data is the last cut, so even a record without data gets its header with
    // length 0.
    cuts.push_back(record.data.size());
    for (const qsizetype end : cuts) {
        Put16(out, code);
        Put16(out, uint16_t(end - start));
        out += record.data.mid(start, end - start);
        start = end;
        code = kContinue;
    }
}

// Must agree with what WriteRecord puts out, one 4-byte header for each part: 16 bytes of data
// with continues {10} take 16 + 4 * 2 = 24.
qsizetype RecordLength(const Record& record) {
    if (record.continues.empty()) return FramedLength(record.data.size());
    return record.data.size() + 4 * (qsizetype(record.continues.size()) + 1);
}

// As in the other decoders built on DecodeFields, bytes beyond the listed fields are ignored,
// while a short record answers false and leaves the fields it could not fill at 0. Encode must
// list the same members in the same order.
bool BOF::Decode(const QByteArray& data) {
    return DecodeFields(data, version, type, buildId, buildYear, historyFlags, lowestVersion);
}

QByteArray BOF::Encode() const {
    return EncodeFields(version, type, buildId, buildYear, historyFlags, lowestVersion);
}

bool Window1::Decode(const QByteArray& data) {
    return DecodeFields(data, horizontalPosition, verticalPosition, width, height, options, activeSheet,
                        firstVisibleTab, selectedSheets, tabRatio);
}

QByteArray Window1::Encode() const {
    return EncodeFields(horizontalPosition, verticalPosition, width, height, options, activeSheet, firstVisibleTab,
                        selectedSheets, tabRatio);
}

bool Font::Decode(const QByteArray& data) {
    Reader r(data);
    // The result can be ignored here: a failure sticks in the reader and comes out of
    // ReadByteCount.
    ReadFields(r, height, options, colour, weight, escapement, underline, family, charSet, reserved);
    return ReadByteCount(r, name);
}

QByteArray Font::Encode() const {
    QByteArray out = EncodeFields(height, options, colour, weight, escapement, underline, family, charSet, reserved);
    PutByteCount(out, name);
    return out;
}

bool Format::Decode(const QByteArray& data) {
    Reader r(data);
    index = r.U16();
    return ReadWordCount(r, text);
}

QByteArray Format::Encode() const {
    QByteArray out;
    Put16(out, index);
    PutWordCount(out, text);
    return out;
}

bool XF::Decode(const QByteArray& data) {
    return DecodeFields(data, fontIndex, formatIndex, typeProtectionParent, alignment, rotation, textProperties,
                        usedAttributes, borderLines, colours1, colours2);
}

QByteArray XF::Encode() const {
    return EncodeFields(fontIndex, formatIndex, typeProtectionParent, alignment, rotation, textProperties,
                        usedAttributes, borderLines, colours1, colours2);
}

// The kBuiltIn bit in xfIndex decides which of two layouts follows, an id with a level or a name.
// The members of the other layout keep their earlier values, and Encode goes by the same bit, so
// it has to be set or cleared along with the members.
bool Style::Decode(const QByteArray& data) {
    Reader r(data);
    xfIndex = r.U16();
    if (xfIndex & kBuiltIn) return ReadFields(r, builtInId, level);
    return ReadWordCount(r, name);
}

QByteArray Style::Encode() const {
    QByteArray out;
    Put16(out, xfIndex);
    if (xfIndex & kBuiltIn) {
        PutFields(out, builtInId, level);
    } else {
        PutWordCount(out, name);
    }
    return out;
}

bool BoundSheet::Decode(const QByteArray& data) {
    Reader r(data);
    ReadFields(r, position, visibility, sheetType);
    return ReadByteCount(r, name);
}

QByteArray BoundSheet::Encode() const {
    QByteArray out = EncodeFields(position, visibility, sheetType);
    PutByteCount(out, name);
    return out;
}

// Walks the joined data with one position p and uses the part starts in `continues` to find the
// extra flag bytes inside strings. On failure `strings` stays as it was, but totalReferences may
// already hold the new value.
bool SharedStringTable::Read(const Record& record) {
    const QByteArray& d = record.data;
    const qsizetype n = d.size();
    if (n < 8) return false;
    totalReferences = U32(d, 0);
    const uint32_t unique = U32(d, 4);
    // Each string takes at least its 3-byte header: a count beyond that cannot be met.
    if (unique > uint64_t(n - 8) / 3) return false;
    std::vector<WordCountString> read;
    read.reserve(unique);
    qsizetype p = 8;
    size_t nextCut = 0;  // the first continue index beyond p
    // Tells whether a CONTINUE part starts exactly at `at`. nextCut only moves forward, so the
    // positions asked for must never go back.
    auto boundary = [&](qsizetype at) {
        while (nextCut < record.continues.size() && qsizetype(record.continues[nextCut]) < at)
            ++nextCut;
        return nextCut < record.continues.size() && qsizetype(record.continues[nextCut]) == at;
    };
    // The nearest part start strictly beyond `at`, or the end of the data: one piece of characters
    // may run up to there.
    auto nextBoundary = [&](qsizetype at) {
        for (size_t k = nextCut; k < record.continues.size(); ++k)
            if (qsizetype(record.continues[k]) > at) return qsizetype(record.continues[k]);
        return n;
    };
    for (uint32_t i = 0; i < unique; ++i) {
        // A string header that opens a new part has no extra flag byte in front of it; that byte
        // is looked for only while characters are still due.
        if (n - p < 3) return false;
        qsizetype count = U16(d, p);
        const uint8_t flags = uint8_t(d[p + 2]);
        p += 3;
        uint16_t runs = 0;
        uint32_t phonetic = 0;
        if (flags & 0x08) {
            if (n - p < 2) return false;
            runs = U16(d, p);
            p += 2;
        }
        if (flags & 0x04) {
            if (n - p < 4) return false;
            phonetic = U32(d, p);
            p += 4;
        }
        // The characters, piece by piece: each CONTINUE part inside them starts with a flag byte giving its width.
        // A wide piece after 8-bit ones makes the whole string wide; nothing is narrowed.
        bool wide = flags & 0x01;
        WordCountString item;
        item.wide = wide;
        while (count > 0) {
            if (boundary(p)) {
                if (p >= n) return false;
                wide = uint8_t(d[p]) & 0x01;
                item.wide = item.wide || wide;
                ++p;
            }
            // Room is in bytes, count in characters: 7 bytes of room give 3 wide characters. The
            // odd byte left over makes the next take 0, and the read fails instead of looping for
            // ever.
            const qsizetype room = nextBoundary(p) - p;
            const qsizetype take = std::min(count, wide ? room / 2 : room);
            if (take <= 0) return false;
            for (qsizetype k = 0; k < take; ++k)
                item.text.append(wide ? QChar(U16(d, p + 2 * k)) : QChar(uchar(d[p + k])));
            p += wide ? 2 * take : take;
            count -= take;
        }
        // Runs and phonetic data cross part borders without a flag byte, so they are skipped as
        // one block. The sum is taken in 64 bits because the phonetic size alone can fill 32.
        const uint64_t tail = uint64_t(runs) * 4 + phonetic;
        if (uint64_t(n - p) < tail) return false;
        p += qsizetype(tail);
        read.push_back(std::move(item));
    }
    strings = std::move(read);
    return true;
}

// Builds all parts in one buffer and records in `continues` where each begins, which WriteRecord
// then follows. The breaks have to be chosen here, since a plain cut every kMaxRecordData bytes
// would miss the flag byte needed inside a string.
Record SharedStringTable::Write() const {
    Record r;
    r.code = kSst;
    Put32(r.data, totalReferences);
    Put32(r.data, uint32_t(strings.size()));
    // The offset in the joined data at which the current part must end; breakHere moves it on.
    qsizetype limit = kMaxRecordData;
    auto breakHere = [&] {
        r.continues.push_back(uint32_t(r.data.size()));
        limit = r.data.size() + kMaxRecordData;
    };
    QByteArray chars;
    for (const WordCountString& item : strings) {
        const bool wide = item.wide || Wide(item.text);
        const QString text = item.text.left(0xFFFF);
        const char flag = wide ? 1 : 0;
        chars.clear();
        PutChars(chars, text, wide);
        auto header = [&] {
            Put16(r.data, uint16_t(text.size()));
            r.data.append(flag);
        };
        if (r.data.size() + 3 + chars.size() <= limit) {
            header();
            r.data += chars;
            continue;
        }
        // Fewer than 12 bytes left: the string starts the next part.
        if (limit - r.data.size() < 12) {
            breakHere();
            if (r.data.size() + 3 + chars.size() <= limit) {
                header();
                r.data += chars;
                continue;
            }
        }
        header();
        qsizetype at = 0;
        while (at < chars.size()) {
            qsizetype take = std::min(chars.size() - at, limit - r.data.size());
            if (wide) take &= ~qsizetype(1);  // never between the two bytes of one character
            r.data += chars.mid(at, take);
            at += take;
            // Leaving before the break keeps a string that ends exactly at the limit from opening
            // a part with nothing but a flag byte.
            if (at == chars.size()) break;
            breakHere();
            // A string carried over repeats its width flag first, the byte that Read takes off at
            // a part border. It counts toward the new part's size.
            r.data.append(flag);
        }
    }
    return r;
}

bool Index::Decode(const QByteArray& data) {
    Reader r(data);
    if (!ReadFields(r, reserved0, firstRow, rowsEnd, reserved1)) return false;
    // The positions the record holds; a well-formed one has one per 32 rows of the used range.
    dbCells.resize(size_t(r.Left() / 4));
    for (uint32_t& position : dbCells)
        position = r.U32();
    return r.ok();
}

QByteArray Index::Encode() const {
    QByteArray out = EncodeFields(reserved0, firstRow, rowsEnd, reserved1);
    for (uint32_t position : dbCells)
        Put32(out, position);
    return out;
}

bool ColInfo::Decode(const QByteArray& data) {
    return DecodeFields(data, firstColumn, lastColumn, width, xfIndex, options, reserved);
}

QByteArray ColInfo::Encode() const {
    return EncodeFields(firstColumn, lastColumn, width, xfIndex, options, reserved);
}

bool Dimensions::Decode(const QByteArray& data) {
    return DecodeFields(data, firstRow, rowsEnd, firstColumn, columnsEnd, reserved);
}

QByteArray Dimensions::Encode() const {
    return EncodeFields(firstRow, rowsEnd, firstColumn, columnsEnd, reserved);
}

bool Window2::Decode(const QByteArray& data) {
    return DecodeFields(data, options, firstRow, firstColumn, gridColour, reserved0, previewZoom, normalZoom,
                        reserved1);
}

QByteArray Window2::Encode() const {
    return EncodeFields(options, firstRow, firstColumn, gridColour, reserved0, previewZoom, normalZoom, reserved1);
}

bool MergedCells::Decode(const QByteArray& data) {
    Reader r(data);
    ranges.resize(r.U16());
    // Checks for all the ranges at once, 8 bytes each, before any is read. `ranges` has its new
    // size by then, so after false its contents must not be used.
    if (!r.Has(qsizetype(ranges.size()) * 8)) return false;
    for (MergedCell& m : ranges)
        ReadFields(r, m.firstRow, m.lastRow, m.firstColumn, m.lastColumn);
    return r.ok();
}

QByteArray MergedCells::Encode() const {
    QByteArray out;
    // The count field has 16 bits: more than 65,535 ranges do not fit into one record and have to
    // be split by the caller.
    Put16(out, uint16_t(ranges.size()));
    for (const MergedCell& m : ranges)
        PutFields(out, m.firstRow, m.lastRow, m.firstColumn, m.lastColumn);
    return out;
}

bool Row::Decode(const QByteArray& data) {
    return DecodeFields(data, row, firstColumn, columnsEnd, height, reserved0, reserved1, options);
}

QByteArray Row::Encode() const {
    return EncodeFields(row, firstColumn, columnsEnd, height, reserved0, reserved1, options);
}

bool DBCell::Decode(const QByteArray& data) {
    Reader r(data);
    firstRowOffset = r.U32();
    // The number of offsets follows from the length alone: 10 bytes of data are the 4-byte offset
    // and 3 cell offsets.
    cellOffsets.resize(size_t(std::max<qsizetype>(0, r.Left() / 2)));
    for (uint16_t& offset : cellOffsets)
        offset = r.U16();
    return r.ok();
}

QByteArray DBCell::Encode() const {
    QByteArray out;
    Put32(out, firstRowOffset);
    for (uint16_t offset : cellOffsets)
        Put16(out, offset);
    return out;
}

bool Blank::Decode(const QByteArray& data) {
    return DecodeFields(data, row, column, xfIndex);
}

QByteArray Blank::Encode() const {
    return EncodeFields(row, column, xfIndex);
}

bool BoolErr::Decode(const QByteArray& data) {
    return DecodeFields(data, row, column, xfIndex, value, isError);
}

QByteArray BoolErr::Encode() const {
    return EncodeFields(row, column, xfIndex, value, isError);
}

bool LabelSST::Decode(const QByteArray& data) {
    // sstIndex is taken as stored. No table is at hand here, so whoever looks the string up must
    // check the index against the table's size.
    return DecodeFields(data, row, column, xfIndex, sstIndex);
}

QByteArray LabelSST::Encode() const {
    return EncodeFields(row, column, xfIndex, sstIndex);
}

namespace {

// MULBLANK and MULRK take their last column from the data's last two bytes, and one item of `itemSize` bytes per
// covered column.
template <class Item>
bool DecodeColumnRun(const QByteArray& data, uint16_t& row, uint16_t& firstColumn, uint16_t& lastColumn,
                     std::vector<Item>& items, qsizetype itemSize, void (*read)(Reader&, Item&)) {
    // Six bytes are the row, the first column and the last column, the least such a record can
    // hold.
    if (data.size() < 6) return false;
    Reader r(data);
    ReadFields(r, row, firstColumn);
    // Read from the end because the number of items before it is only known once the last column
    // is.
    lastColumn = U16(data, data.size() - 2);
    if (lastColumn < firstColumn) return false;
    items.resize(size_t(lastColumn) - firstColumn + 1);
    // Example for MULRK with columns 2 to 4: 3 items of 6 bytes and the 2-byte last column, 20
    // bytes after the first 4. itemSize must equal what `read` takes, or this check lets short
    // data through to it.
    if (!r.Has(qsizetype(items.size()) * itemSize + 2)) return false;
    for (Item& item : items)
        read(r, item);
    return r.ok();
}

// lastColumn is written as given, not worked out from the items. The caller must keep items.size()
// equal to lastColumn - firstColumn + 1, or DecodeColumnRun will refuse the record or misplace its
// columns.
template <class Item>
QByteArray EncodeColumnRun(uint16_t row, uint16_t firstColumn, uint16_t lastColumn, const std::vector<Item>& items,
                           void (*put)(QByteArray&, const Item&)) {
    QByteArray out = EncodeFields(row, firstColumn);
    for (const Item& item : items)
        put(out, item);
    Put16(out, lastColumn);
    return out;
}

}  // namespace

bool MulBlank::Decode(const QByteArray& data) {
    return DecodeColumnRun<uint16_t>(data, row, firstColumn, lastColumn, xfIndexes, 2,
                                     [](Reader& r, uint16_t& xf) { ReadFields(r, xf); });
}

QByteArray MulBlank::Encode() const {
    return EncodeColumnRun<uint16_t>(row, firstColumn, lastColumn, xfIndexes,
                                     [](QByteArray& out, const uint16_t& xf) { PutFields(out, xf); });
}

bool MulRK::Decode(const QByteArray& data) {
    return DecodeColumnRun<RkItem>(data, row, firstColumn, lastColumn, items, 6,
                                   [](Reader& r, RkItem& item) { ReadFields(r, item.xfIndex, item.rk); });
}

QByteArray MulRK::Encode() const {
    return EncodeColumnRun<RkItem>(row, firstColumn, lastColumn, items,
                                   [](QByteArray& out, const RkItem& item) { PutFields(out, item.xfIndex, item.rk); });
}

bool Number::Decode(const QByteArray& data) {
    Reader r(data);
    ReadFields(r, row, column, xfIndex);
    // Fetched as raw bytes and copied, since the position in the record need not be aligned for a
    // double. After a short record `value` is unchanged, though the fields before it may not be.
    const QByteArray bits = r.Bytes(8);
    if (!r.ok()) return false;
    std::memcpy(&value, bits.constData(), 8);  // IEEE 754, little-endian like the host
    return true;
}

QByteArray Number::Encode() const {
    QByteArray out = EncodeFields(row, column, xfIndex);
    out.append(reinterpret_cast<const char*>(&value), 8);
    return out;
}

bool RK::Decode(const QByteArray& data) {
    return DecodeFields(data, row, column, xfIndex, rk);
}

QByteArray RK::Encode() const {
    return EncodeFields(row, column, xfIndex, rk);
}

bool Array::Decode(const QByteArray& data) {
    Reader r(data);
    ReadRange(r, range);
    ReadFields(r, options, reserved);
    // Takes whatever follows the fixed fields as raw bytes, and Encode appends them unchanged. An
    // empty rest is no error, so a record without formula bytes still decodes.
    formula = r.Rest();
    return r.ok();
}

QByteArray Array::Encode() const {
    QByteArray out;
    PutRange(out, range);
    PutFields(out, options, reserved);
    return out + formula;
}

bool ShrFmla::Decode(const QByteArray& data) {
    Reader r(data);
    ReadRange(r, range);
    reserved = r.U16();
    formula = r.Rest();
    return r.ok();
}

QByteArray ShrFmla::Encode() const {
    QByteArray out;
    PutRange(out, range);
    Put16(out, reserved);
    return out + formula;
}

bool Table::Decode(const QByteArray& data) {
    Reader r(data);
    ReadRange(r, range);
    return ReadFields(r, options, input1Row, input1Column, input2Row, input2Column);
}

QByteArray Table::Encode() const {
    QByteArray out;
    PutRange(out, range);
    PutFields(out, options, input1Row, input1Column, input2Row, input2Column);
    return out;
}

bool String::Decode(const QByteArray& data) {
    Reader r(data);
    // The count has 16 bits as in a WordCountString, but only the width bit of the flag byte is
    // looked at: no runs or phonetic size are expected before the characters.
    const uint16_t count = r.U16();
    wide = r.U8() & 0x01;
    text = r.Chars(count, wide);
    return r.ok();
}

QByteArray String::Encode() const {
    QByteArray out;
    const bool asWide = wide || Wide(text);
    const QString chars = text.left(0xFFFF);
    Put16(out, uint16_t(chars.size()));
    out.append(char(asWide ? 1 : 0));
    PutChars(out, chars, asWide);
    return out;
}

// The record code that belongs to the alternative held, or 0 when there is none. A new alternative
// in the variant needs a kCode of its own, or this does not compile.
uint16_t AttachmentCode(const FormulaAttachment& attachment) {
    return std::visit(
        [](const auto& a) -> uint16_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
                return 0;
            else
                return std::decay_t<decltype(a)>::kCode;
        },
        attachment);
}

bool Formula::Decode(const QByteArray& data) {
    Reader r(data);
    ReadFields(r, row, column, xfIndex);
    // The result stays as 8 raw bytes, because in BIFF8 they hold either a double or a coded
    // string, boolean or error marker. They reach `result` only after the whole record has proved
    // long enough.
    const QByteArray bits = r.Bytes(8);
    options = r.U16();
    r.U32();  // reserved
    formula = r.Rest();
    if (!r.ok()) return false;
    std::copy(bits.begin(), bits.end(), result.begin());
    return true;
}

QByteArray Formula::Encode() const {
    QByteArray out = EncodeFields(row, column, xfIndex);
    out.append(reinterpret_cast<const char*>(result.data()), 8);
    Put16(out, options);
    // The four reserved bytes that Decode skips are not kept and go out as 0, so a record that had
    // something else there does not come back byte for byte.
    Put32(out, 0);
    return out + formula;
}

}  // namespace jov::report::biff
