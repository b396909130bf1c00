// The system's text files: UTF-8 with or without a byte-order mark, code page 1251 for 8-bit text, CR LF line ends.
// Readers see the lines as text mode gives them, CR LF as LF with a lone CR kept; writers put the bytes back exactly.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tv {

// The whole file as UTF-8 (a UTF-8 or UTF-16 LE byte-order mark is honoured and dropped); nothing when the path
// does not exist, is a folder or cannot be opened.
std::optional<QString> ReadTextFileUtf8(const QString& path);

// The file as ReadTextFileUtf8 reads it, cut after limit - 1 pieces; a piece is one line, or 1,999 characters of a
// longer one. A limit of -1 reads everything. Empty when the file cannot be read.
QString ReadTextFileLines(const QString& path, int limit);

// The same for 8-bit text, pieces of 1,999 bytes; the bytes come back undecoded (see DecodeCp1251).
QByteArray ReadTextFileAnsi(const QString& path, int limit);

// The whole 8-bit file as text mode reads it, undecoded; nothing when the path does not exist, is a folder or cannot
// be read.
std::optional<QByteArray> ReadWholeTextFileAnsi(const QString& path);

enum class TextEncoding { Utf8, Utf8WithBom, Cp1251 };
enum class LineEnds { Lf, CrLf };

// The bytes of a text file: each LF not already preceded by CR becomes CR LF when asked.
QByteArray EncodeText(QStringView text, TextEncoding encoding, LineEnds ends);

// Writes the file aside and renames it over the old one; false, with the reason in *error if given, on failure.
[[nodiscard]] bool WriteTextFile(const QString& path, QStringView text,
                                 TextEncoding encoding = TextEncoding::Utf8WithBom, LineEnds ends = LineEnds::CrLf,
                                 QString* error = nullptr);

// What a component records when a file it had to write was not written: "Файл не записан: <path> (<reason>)".
QString FileNotWrittenText(const QString& path, const QString& reason);

}  // namespace tv
