// The length-prefixed string of a script file: a one-byte length, or 0xFF and a 16-bit one, or 0xFF, 0xFFFF and a
// 32-bit one, after the Unicode tag FF FE FF.
#include "components/scripts/JovScript/vbs_file.h"

#include "platform/files/cp1251.h"

#include <QtEndian>

namespace jov::scripts {
namespace {

// Turns a string into the bytes of a script file and back. EncodeVbs writes the tag, the length
// through PutLength, then the text as little-endian 16-bit units; DecodeVbs walks the same layout
// with a Reader and ReadLength. PutLength and ReadLength must agree on the limits between the
// three length forms, or longer texts stop reading back. The length counts characters and not
// bytes.
void PutLength(QByteArray& out, quint32 n) {
    auto put16 = [&](quint16 v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    };
    if (n < 0xFF) {
        out.append(static_cast<char>(n));
        return;
    }
    out.append(static_cast<char>(0xFF));
    // 0xFFFE is kept out of the 16-bit form because ReadLength rejects that word. A length of 300
    // is written FF 2C 01, while 65534 takes the long form FF FF FF FE FF 00 00.
    if (n < 0xFFFE) {
        put16(static_cast<quint16>(n));
        return;
    }
    put16(0xFFFF);
    put16(static_cast<quint16>(n & 0xFFFF));
    put16(static_cast<quint16>(n >> 16));
}

// A cursor over bytes that it refers to and does not own, so they must outlive it. Byte, Word and
// Long do not check the end themselves; the caller asks Has first.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool Has(qsizetype n) const { return bytes_.size() - at_ >= n; }
    quint8 Byte() { return static_cast<quint8>(bytes_[at_++]); }
    quint16 Word() {
        const quint16 v = qFromLittleEndian<quint16>(bytes_.constData() + at_);
        at_ += 2;
        return v;
    }
    quint32 Long() {
        const quint32 v = qFromLittleEndian<quint32>(bytes_.constData() + at_);
        at_ += 4;
        return v;
    }
    qsizetype At() const { return at_; }
    void Skip(qsizetype n) { at_ += n; }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

// Tries the short form first and widens on the marker values, asking Has before each read, so a
// file cut inside its length gives nullopt.
std::optional<quint32> ReadLength(Reader& r) {
    if (!r.Has(1)) return std::nullopt;
    const quint8 b = r.Byte();
    if (b < 0xFF) return b;
    if (!r.Has(2)) return std::nullopt;
    const quint16 w = r.Word();
    if (w < 0xFFFE) return w;
    if (w == 0xFFFE) return std::nullopt;  // a second Unicode tag: not a length
    if (!r.Has(4)) return std::nullopt;
    return r.Long();
}

}  // namespace

QByteArray EncodeVbs(const QString& text) {
    QByteArray out;
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(0xFE));
    out.append(static_cast<char>(0xFF));
    PutLength(out, static_cast<quint32>(text.size()));
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// Empty input gives nullopt, whereas a single zero byte is a valid empty text. Bytes after the
// announced length are ignored.
std::optional<QString> DecodeVbs(const QByteArray& bytes) {
    Reader r(bytes);
    bool wide = false;
    if (bytes.size() >= 3 && static_cast<quint8>(bytes[0]) == 0xFF && static_cast<quint8>(bytes[1]) == 0xFE &&
        static_cast<quint8>(bytes[2]) == 0xFF) {
        wide = true;
        r.Skip(3);
    }
    const auto n = ReadLength(r);
    if (!n) return std::nullopt;
    // The count is widened before it is doubled, so that on a 64-bit build a large 32-bit length
    // does not wrap and slip past the check below.
    const qsizetype size = static_cast<qsizetype>(*n) * (wide ? 2 : 1);
    if (!r.Has(size)) return std::nullopt;
    if (!wide) return tv::DecodeCp1251(QByteArrayView(bytes.constData() + r.At(), size));
    // The buffer may start uninitialized because the loop writes every one of its n characters.
    QString text(static_cast<qsizetype>(*n), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + r.At() + 2 * i));
    return text;
}

}  // namespace jov::scripts
