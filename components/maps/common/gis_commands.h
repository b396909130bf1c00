// The words of map commands: tokens between ";" and the numbers and colours they carry.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace jov::maps {

// Split at ";", runs of separators counting as one; no empty tokens.
QStringList CommandTokens(const QString& text);
// A number of a command as "%f" reads one (tv::ScanNumber): leading blanks skipped, the longest number at the start
// taken, the rest ignored; nothing when the token does not begin with a number. Only a finite number is a place or
// a size: an infinity is none, and a NaN never equals itself, so that an object put there could never be found again.
std::optional<double> CommandNumber(const QString& token);
// "#RRGGBB" read as "%x" reads it, or a decimal 0x00BBGGRR; the answer is 0x00BBGGRR. A decimal colour is read at 64
// bits and keeps its low 32, so that a colour written signed or unsigned reads the same.
std::optional<std::uint32_t> CommandColour(const QString& token);

}  // namespace jov::maps
