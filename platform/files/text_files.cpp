// The system's text files: UTF-8 with or without a byte-order mark, code page 1251 for 8-bit text, CR LF line ends.
// Readers see the lines as text mode gives them, CR LF as LF with a lone CR kept; writers put the bytes back exactly.
#include "platform/files/text_files.h"

#include "platform/files/cp1251.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tv {
namespace {

// The longest piece that FirstPieces counts as one, in UTF-16 units for a QString and in bytes for
// a QByteArray.
constexpr qsizetype kPieceLength = 1999;

std::optional<QByteArray> ReadBytes(const QString& path) {
    const QString native = NativePath(path);
    if (native.isEmpty() || QFileInfo(native).isDir()) return std::nullopt;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // When reading breaks off, readAll still returns what it got, so without this test a cut text
    // would pass for the whole file.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

template <typename Text>
Text TextMode(Text text) {
    // One pass, whose results are not looked at again: CR CR LF becomes CR LF, not LF.
    text.replace("\r\n", "\n");
    return text;
}

// Keeps what limit - 1 pieces of the text would hold.
template <typename Text>
Text FirstPieces(Text text, int limit) {
    // Only -1 lifts the limit; 1, 0 and other negative values skip the loop and leave an empty
    // text.
    if (limit == -1) return text;
    qsizetype end = 0;
    for (int piece = 1; piece < limit && end < text.size(); ++piece) {
        const qsizetype lineEnd = text.indexOf('\n', end);
        const qsizetype pieceEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
        // A piece ends after its LF or at the maximum length, whichever comes first. A line of
        // 2500 characters and its LF therefore uses up two pieces, 1999 and then 502, so a limit
        // of 3 keeps that line and nothing after it.
        end = std::min(pieceEnd, end + kPieceLength);
    }
    text.truncate(end);
    return text;
}

}  // namespace

std::optional<QString> ReadTextFileUtf8(const QString& path) {
    const std::optional<QByteArray> bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    // The bytes FF FE never occur in valid UTF-8, so this test cannot mistake a well-formed UTF-8
    // file for UTF-16.
    const bool utf16 = bytes->startsWith("\xFF\xFE");
    QStringDecoder decoder(utf16 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    return TextMode(QString(decoder.decode(*bytes)));
}

QString ReadTextFileLines(const QString& path, int limit) {
    // A file that cannot be read gives the same empty text as an empty file; callers that must
    // tell them apart need ReadTextFileUtf8.
    return FirstPieces(ReadTextFileUtf8(path).value_or(QString()), limit);
}

QByteArray ReadTextFileAnsi(const QString& path, int limit) {
    return FirstPieces(ReadWholeTextFileAnsi(path).value_or(QByteArray()), limit);
}

std::optional<QByteArray> ReadWholeTextFileAnsi(const QString& path) {
    std::optional<QByteArray> bytes = ReadBytes(path);
    if (bytes) *bytes = TextMode(std::move(*bytes));
    return bytes;
}

QByteArray EncodeText(QStringView text, TextEncoding encoding, LineEnds ends) {
    // Declared outside the branch because the view `text` is pointed at it below and must stay
    // valid until the encoding is done.
    QString lines;
    if (ends == LineEnds::CrLf) {
        lines.reserve(text.size() + text.size() / 16);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // An LF that already follows a CR gets no second one: "a\nb\r\nc" becomes
            // "a\r\nb\r\nc".
            if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines += u'\r';
            lines += text[i];
        }
        text = lines;
    }
    switch (encoding) {
        case TextEncoding::Utf8:
            return text.toUtf8();
        case TextEncoding::Utf8WithBom:
            return "\xEF\xBB\xBF" + text.toUtf8();
        case TextEncoding::Cp1251:
            return EncodeCp1251(text);
    }
    return {};
}

bool WriteTextFile(const QString& path, QStringView text, TextEncoding encoding, LineEnds ends, QString* error) {
    return WriteFileSafely(path, EncodeText(text, encoding, ends), error);
}

QString FileNotWrittenText(const QString& path, const QString& reason) {
    return QStringLiteral("Файл не записан: %1 (%2)").arg(path, reason);
}

}  // namespace tv
