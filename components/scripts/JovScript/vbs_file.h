// The program editor's script files: one string as a length-prefixed UTF-16 text, as older programs wrote them.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace jov::scripts {

QByteArray EncodeVbs(const QString& text);
// Null when the bytes end before their length says; a file without the Unicode tag is read as 8-bit text.
std::optional<QString> DecodeVbs(const QByteArray& bytes);

}  // namespace jov::scripts
