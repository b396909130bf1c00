// Reading and writing BIFF8 records and the shared string table.
#include "components/report/biff/biff_records.h"

#include <algorithm>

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

}  // namespace

bool ReadRecord(const QByteArray& stream, qsizetype& p, Record& out) {
    const qsizetype n = stream.size();
    qsizetype q = p;
    if (n - q < 4) return false;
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
    const qsizetype parts = record.continues.empty()
                                ? std::max<qsizetype>(1, (record.data.size() + kMaxRecordData - 1) / kMaxRecordData)
                                : qsizetype(record.continues.size()) + 1;
    return record.data.size() + 4 * parts;
}

bool SharedStringTable::Read(const Record& record) {
    const QByteArray& d = record.data;
    const qsizetype n = d.size();
    if (n < 8) return false;
    totalReferences = U32(d, 0);
    const uint32_t unique = U32(d, 4);
    std::vector<QString> read;
    qsizetype p = 8;
    auto boundary = [&](qsizetype at) {
        return std::find(record.continues.begin(), record.continues.end(), uint32_t(at)) != record.continues.end();
    };
    auto nextBoundary = [&](qsizetype at) {
        qsizetype next = n;
        for (const uint32_t c : record.continues)
            if (qsizetype(c) > at && qsizetype(c) < next) next = c;
        return next;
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
        // The characters, piece by piece: each CONTINUE part inside them starts with a flag byte giving its width,
        // and the whole string is held wide whatever its pieces were.
        bool wide = flags & 0x01;
        QString text;
        while (count > 0) {
            if (boundary(p)) {
                if (p >= n) return false;
                wide = uint8_t(d[p]) & 0x01;
                ++p;
            }
            const qsizetype room = nextBoundary(p) - p;
            const qsizetype take = std::min(count, wide ? room / 2 : room);
            if (take <= 0) return false;
            for (qsizetype k = 0; k < take; ++k)
                text.append(wide ? QChar(U16(d, p + 2 * k)) : QChar(uchar(d[p + k])));
            p += wide ? 2 * take : take;
            count -= take;
        }
        const uint64_t tail = uint64_t(runs) * 4 + phonetic;
        if (uint64_t(n - p) < tail) return false;
        p += qsizetype(tail);
        read.push_back(std::move(text));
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
    for (const QString& text : strings) {
        const bool wide = Wide(text);
        const char flag = wide ? 1 : 0;
        QByteArray chars;
        for (const QChar c : text) {
            if (wide)
                Put16(chars, c.unicode());
            else
                chars.append(char(c.unicode()));
        }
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

}  // namespace jov::report::biff
