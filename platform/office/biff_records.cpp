// Reading and writing BIFF8 records, their two string forms and the shared string table.
#include "platform/office/biff_records.h"

#include <algorithm>
#include <cstring>

namespace jov::report::biff {
namespace {

uint16_t U16(const QByteArray& b, qsizetype at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

uint32_t U32(const QByteArray& b, qsizetype at) {
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

void Put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

bool Wide(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Reads fields in order; once a field runs past the data, ok() stays false and every later field reads 0.
class Reader {
public:
    explicit Reader(const QByteArray& data) : d_(data) {}

    bool Has(qsizetype n) const { return ok_ && d_.size() - p_ >= n; }
    uint8_t U8() { return Has(1) ? uint8_t(d_[p_++]) : Fail(); }
    uint16_t U16() {
        if (!Has(2)) return Fail();
        p_ += 2;
        return biff::U16(d_, p_ - 2);
    }
    uint32_t U32() {
        if (!Has(4)) return Fail();
        p_ += 4;
        return biff::U32(d_, p_ - 4);
    }
    QByteArray Bytes(qsizetype n) {
        if (n < 0 || !Has(n)) return Fail(), QByteArray();
        p_ += n;
        return d_.mid(p_ - n, n);
    }
    QByteArray Rest() { return ok_ ? Bytes(d_.size() - p_) : QByteArray(); }
    QString Chars(qsizetype count, bool wide) {
        const QByteArray raw = Bytes(wide ? 2 * count : count);
        if (!ok_) return {};
        QString text(count, Qt::Uninitialized);
        for (qsizetype k = 0; k < count; ++k)
            text[k] = wide ? QChar(biff::U16(raw, 2 * k)) : QChar(uchar(raw[k]));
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

void PutChars(QByteArray& out, const QString& text, bool wide) {
    for (const QChar c : text) {
        if (wide)
            Put16(out, c.unicode());
        else
            out.append(char(c.unicode()));
    }
}

bool ReadByteCount(Reader& r, ByteCountString& s) {
    const uint8_t count = r.U8();
    s.wide = r.U8() & 0x01;
    s.text = r.Chars(count, s.wide);
    return r.ok();
}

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

void PutWordCount(QByteArray& out, const WordCountString& s) {
    const bool wide = s.wide || Wide(s.text);
    const QString text = s.text.left(0xFFFF);
    Put16(out, uint16_t(text.size()));
    out.append(char(wide ? 1 : 0));
    PutChars(out, text, wide);
}

void PutRange(QByteArray& out, const FormulaRange& range) {
    Put16(out, range.firstRow);
    Put16(out, range.lastRow);
    out.append(char(range.firstColumn));
    out.append(char(range.lastColumn));
}

void ReadRange(Reader& r, FormulaRange& range) {
    range.firstRow = r.U16();
    range.lastRow = r.U16();
    range.firstColumn = r.U8();
    range.lastColumn = r.U8();
}

}  // namespace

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
    std::vector<qsizetype> cuts(record.continues.begin(), record.continues.end());
    if (cuts.empty())
        for (qsizetype at = kMaxRecordData; at < record.data.size(); at += kMaxRecordData)
            cuts.push_back(at);
    qsizetype start = 0;
    uint16_t code = record.code;
    cuts.push_back(record.data.size());
    for (const qsizetype end : cuts) {
        Put16(out, code);
        Put16(out, uint16_t(end - start));
        out += record.data.mid(start, end - start);
        start = end;
        code = kContinue;
    }
}

qsizetype RecordLength(const Record& record) {
    if (record.continues.empty()) return FramedLength(record.data.size());
    return record.data.size() + 4 * (qsizetype(record.continues.size()) + 1);
}

bool BOF::Decode(const QByteArray& data) {
    Reader r(data);
    version = r.U16();
    type = r.U16();
    buildId = r.U16();
    buildYear = r.U16();
    historyFlags = r.U32();
    lowestVersion = r.U32();
    return r.ok();
}

QByteArray BOF::Encode() const {
    QByteArray out;
    Put16(out, version);
    Put16(out, type);
    Put16(out, buildId);
    Put16(out, buildYear);
    Put32(out, historyFlags);
    Put32(out, lowestVersion);
    return out;
}

bool Window1::Decode(const QByteArray& data) {
    Reader r(data);
    for (uint16_t* field : {&horizontalPosition, &verticalPosition, &width, &height, &options, &activeSheet,
                            &firstVisibleTab, &selectedSheets, &tabRatio})
        *field = r.U16();
    return r.ok();
}

QByteArray Window1::Encode() const {
    QByteArray out;
    for (uint16_t field : {horizontalPosition, verticalPosition, width, height, options, activeSheet, firstVisibleTab,
                           selectedSheets, tabRatio})
        Put16(out, field);
    return out;
}

bool Font::Decode(const QByteArray& data) {
    Reader r(data);
    height = r.U16();
    options = r.U16();
    colour = r.U16();
    weight = r.U16();
    escapement = r.U16();
    underline = r.U8();
    family = r.U8();
    charSet = r.U8();
    reserved = r.U8();
    return ReadByteCount(r, name);
}

QByteArray Font::Encode() const {
    QByteArray out;
    for (uint16_t field : {height, options, colour, weight, escapement})
        Put16(out, field);
    for (uint8_t field : {underline, family, charSet, reserved})
        out.append(char(field));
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
    Reader r(data);
    fontIndex = r.U16();
    formatIndex = r.U16();
    typeProtectionParent = r.U16();
    alignment = r.U8();
    rotation = r.U8();
    textProperties = r.U8();
    usedAttributes = r.U8();
    borderLines = r.U32();
    colours1 = r.U32();
    colours2 = r.U16();
    return r.ok();
}

QByteArray XF::Encode() const {
    QByteArray out;
    Put16(out, fontIndex);
    Put16(out, formatIndex);
    Put16(out, typeProtectionParent);
    for (uint8_t field : {alignment, rotation, textProperties, usedAttributes})
        out.append(char(field));
    Put32(out, borderLines);
    Put32(out, colours1);
    Put16(out, colours2);
    return out;
}

bool Style::Decode(const QByteArray& data) {
    Reader r(data);
    xfIndex = r.U16();
    if (xfIndex & kBuiltIn) {
        builtInId = r.U8();
        level = r.U8();
        return r.ok();
    }
    return ReadWordCount(r, name);
}

QByteArray Style::Encode() const {
    QByteArray out;
    Put16(out, xfIndex);
    if (xfIndex & kBuiltIn) {
        out.append(char(builtInId));
        out.append(char(level));
    } else {
        PutWordCount(out, name);
    }
    return out;
}

bool BoundSheet::Decode(const QByteArray& data) {
    Reader r(data);
    position = r.U32();
    visibility = r.U8();
    sheetType = r.U8();
    return ReadByteCount(r, name);
}

QByteArray BoundSheet::Encode() const {
    QByteArray out;
    Put32(out, position);
    out.append(char(visibility));
    out.append(char(sheetType));
    PutByteCount(out, name);
    return out;
}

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
    auto boundary = [&](qsizetype at) {
        while (nextCut < record.continues.size() && qsizetype(record.continues[nextCut]) < at)
            ++nextCut;
        return nextCut < record.continues.size() && qsizetype(record.continues[nextCut]) == at;
    };
    auto nextBoundary = [&](qsizetype at) {
        for (size_t k = nextCut; k < record.continues.size(); ++k)
            if (qsizetype(record.continues[k]) > at) return qsizetype(record.continues[k]);
        return n;
    };
    for (uint32_t i = 0; i < unique; ++i) {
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
            const qsizetype room = nextBoundary(p) - p;
            const qsizetype take = std::min(count, wide ? room / 2 : room);
            if (take <= 0) return false;
            for (qsizetype k = 0; k < take; ++k)
                item.text.append(wide ? QChar(U16(d, p + 2 * k)) : QChar(uchar(d[p + k])));
            p += wide ? 2 * take : take;
            count -= take;
        }
        const uint64_t tail = uint64_t(runs) * 4 + phonetic;
        if (uint64_t(n - p) < tail) return false;
        p += qsizetype(tail);
        read.push_back(std::move(item));
    }
    strings = std::move(read);
    return true;
}

Record SharedStringTable::Write() const {
    Record r;
    r.code = kSst;
    Put32(r.data, totalReferences);
    Put32(r.data, uint32_t(strings.size()));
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
            if (at == chars.size()) break;
            breakHere();
            r.data.append(flag);
        }
    }
    return r;
}

bool Index::Decode(const QByteArray& data) {
    Reader r(data);
    reserved0 = r.U32();
    firstRow = r.U32();
    rowsEnd = r.U32();
    reserved1 = r.U32();
    if (!r.ok()) return false;
    // The positions the record holds; a well-formed one has one per 32 rows of the used range.
    dbCells.resize(size_t(r.Left() / 4));
    for (uint32_t& position : dbCells)
        position = r.U32();
    return r.ok();
}

QByteArray Index::Encode() const {
    QByteArray out;
    for (uint32_t field : {reserved0, firstRow, rowsEnd, reserved1})
        Put32(out, field);
    for (uint32_t position : dbCells)
        Put32(out, position);
    return out;
}

bool ColInfo::Decode(const QByteArray& data) {
    Reader r(data);
    for (uint16_t* field : {&firstColumn, &lastColumn, &width, &xfIndex, &options, &reserved})
        *field = r.U16();
    return r.ok();
}

QByteArray ColInfo::Encode() const {
    QByteArray out;
    for (uint16_t field : {firstColumn, lastColumn, width, xfIndex, options, reserved})
        Put16(out, field);
    return out;
}

bool Dimensions::Decode(const QByteArray& data) {
    Reader r(data);
    firstRow = r.U32();
    rowsEnd = r.U32();
    firstColumn = r.U16();
    columnsEnd = r.U16();
    reserved = r.U16();
    return r.ok();
}

QByteArray Dimensions::Encode() const {
    QByteArray out;
    Put32(out, firstRow);
    Put32(out, rowsEnd);
    Put16(out, firstColumn);
    Put16(out, columnsEnd);
    Put16(out, reserved);
    return out;
}

bool Window2::Decode(const QByteArray& data) {
    Reader r(data);
    for (uint16_t* field : {&options, &firstRow, &firstColumn, &gridColour, &reserved0, &previewZoom, &normalZoom})
        *field = r.U16();
    reserved1 = r.U32();
    return r.ok();
}

QByteArray Window2::Encode() const {
    QByteArray out;
    for (uint16_t field : {options, firstRow, firstColumn, gridColour, reserved0, previewZoom, normalZoom})
        Put16(out, field);
    Put32(out, reserved1);
    return out;
}

bool MergedCells::Decode(const QByteArray& data) {
    Reader r(data);
    ranges.resize(r.U16());
    if (!r.Has(qsizetype(ranges.size()) * 8)) return false;
    for (MergedCell& m : ranges) {
        m.firstRow = r.U16();
        m.lastRow = r.U16();
        m.firstColumn = r.U16();
        m.lastColumn = r.U16();
    }
    return r.ok();
}

QByteArray MergedCells::Encode() const {
    QByteArray out;
    Put16(out, uint16_t(ranges.size()));
    for (const MergedCell& m : ranges) {
        Put16(out, m.firstRow);
        Put16(out, m.lastRow);
        Put16(out, m.firstColumn);
        Put16(out, m.lastColumn);
    }
    return out;
}

bool Row::Decode(const QByteArray& data) {
    Reader r(data);
    for (uint16_t* field : {&row, &firstColumn, &columnsEnd, &height, &reserved0, &reserved1})
        *field = r.U16();
    options = r.U32();
    return r.ok();
}

QByteArray Row::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, firstColumn, columnsEnd, height, reserved0, reserved1})
        Put16(out, field);
    Put32(out, options);
    return out;
}

bool DBCell::Decode(const QByteArray& data) {
    Reader r(data);
    firstRowOffset = r.U32();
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
    Reader r(data);
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    return r.ok();
}

QByteArray Blank::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    return out;
}

bool BoolErr::Decode(const QByteArray& data) {
    Reader r(data);
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    value = r.U8();
    isError = r.U8();
    return r.ok();
}

QByteArray BoolErr::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    out.append(char(value));
    out.append(char(isError));
    return out;
}

bool LabelSST::Decode(const QByteArray& data) {
    Reader r(data);
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    sstIndex = r.U32();
    return r.ok();
}

QByteArray LabelSST::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    Put32(out, sstIndex);
    return out;
}

// MULBLANK and MULRK take their last column from the data's last two bytes, and one item per covered column.
bool MulBlank::Decode(const QByteArray& data) {
    if (data.size() < 6) return false;
    Reader r(data);
    row = r.U16();
    firstColumn = r.U16();
    lastColumn = U16(data, data.size() - 2);
    if (lastColumn < firstColumn) return false;
    xfIndexes.resize(size_t(lastColumn) - firstColumn + 1);
    if (!r.Has(qsizetype(xfIndexes.size()) * 2 + 2)) return false;
    for (uint16_t& xf : xfIndexes)
        xf = r.U16();
    return r.ok();
}

QByteArray MulBlank::Encode() const {
    QByteArray out;
    Put16(out, row);
    Put16(out, firstColumn);
    for (uint16_t xf : xfIndexes)
        Put16(out, xf);
    Put16(out, lastColumn);
    return out;
}

bool MulRK::Decode(const QByteArray& data) {
    if (data.size() < 6) return false;
    Reader r(data);
    row = r.U16();
    firstColumn = r.U16();
    lastColumn = U16(data, data.size() - 2);
    if (lastColumn < firstColumn) return false;
    items.resize(size_t(lastColumn) - firstColumn + 1);
    if (!r.Has(qsizetype(items.size()) * 6 + 2)) return false;
    for (RkItem& item : items) {
        item.xfIndex = r.U16();
        item.rk = r.U32();
    }
    return r.ok();
}

QByteArray MulRK::Encode() const {
    QByteArray out;
    Put16(out, row);
    Put16(out, firstColumn);
    for (const RkItem& item : items) {
        Put16(out, item.xfIndex);
        Put32(out, item.rk);
    }
    Put16(out, lastColumn);
    return out;
}

bool Number::Decode(const QByteArray& data) {
    Reader r(data);
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    const QByteArray bits = r.Bytes(8);
    if (!r.ok()) return false;
    std::memcpy(&value, bits.constData(), 8);  // IEEE 754, little-endian like the host
    return true;
}

QByteArray Number::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    out.append(reinterpret_cast<const char*>(&value), 8);
    return out;
}

bool RK::Decode(const QByteArray& data) {
    Reader r(data);
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    rk = r.U32();
    return r.ok();
}

QByteArray RK::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    Put32(out, rk);
    return out;
}

bool Array::Decode(const QByteArray& data) {
    Reader r(data);
    ReadRange(r, range);
    options = r.U16();
    reserved = r.U32();
    formula = r.Rest();
    return r.ok();
}

QByteArray Array::Encode() const {
    QByteArray out;
    PutRange(out, range);
    Put16(out, options);
    Put32(out, reserved);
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
    options = r.U16();
    input1Row = r.U16();
    input1Column = r.U16();
    input2Row = r.U16();
    input2Column = r.U16();
    return r.ok();
}

QByteArray Table::Encode() const {
    QByteArray out;
    PutRange(out, range);
    for (uint16_t field : {options, input1Row, input1Column, input2Row, input2Column})
        Put16(out, field);
    return out;
}

bool String::Decode(const QByteArray& data) {
    Reader r(data);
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
    row = r.U16();
    column = r.U16();
    xfIndex = r.U16();
    const QByteArray bits = r.Bytes(8);
    options = r.U16();
    r.U32();  // reserved
    formula = r.Rest();
    if (!r.ok()) return false;
    std::copy(bits.begin(), bits.end(), result.begin());
    return true;
}

QByteArray Formula::Encode() const {
    QByteArray out;
    for (uint16_t field : {row, column, xfIndex})
        Put16(out, field);
    out.append(reinterpret_cast<const char*>(result.data()), 8);
    Put16(out, options);
    Put32(out, 0);
    return out + formula;
}

}  // namespace jov::report::biff
