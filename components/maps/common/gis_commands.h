// The words of map commands: tokens between ";" and the numbers and colours they carry.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace jov::maps {

// Split at ";", runs of separators counting as one; no empty tokens.
QStringList CommandTokens(const QString& text);
// A number as the C library reads one: leading blanks skipped, the longest number at the start taken, the rest
// ignored; nothing when the token does not begin with a number.
std::optional<double> LeadingNumber(const QString& token);
// "#RRGGBB" (hexadecimal) or a decimal 0x00BBGGRR; the answer is 0x00BBGGRR.
std::optional<std::uint32_t> CommandColour(const QString& token);

}  // namespace jov::maps
