// The digital indicator's text of a number: octal, decimal with 0 to 6 fraction digits, or hexadecimal.
#pragma once

#include <QString>

namespace jov::indicators {

enum class Radix { Octal = 0, Decimal = 1, Hexadecimal = 2 };

// The text shown before any value and while the value is invalid.
inline const QString kNoValueText = QStringLiteral("* * *");

// "***" for a value that is not finite, or whose whole part does not fit 64 bits where a whole number is shown.
// Whole numbers within 32 bits read as they always have (negative ones in octal and hexadecimal as their 32-bit
// two's complement); larger ones take 64 bits. `digits` outside 0 to 6 is taken as the nearest end.
QString DigitalText(double value, Radix radix, int digits);

}  // namespace jov::indicators
