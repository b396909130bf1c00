// A number written as the number-to-text converter writes it: fixed point without trailing zeros, and whole numbers
// in octal, decimal or hexadecimal.
#pragma once

#include <QString>

namespace jov::numbers {

enum class Radix { Octal = 0, Decimal = 1, Hexadecimal = 2 };

// Drops the zeros that end the decimals, then a point left at the end: "12.500000" -> "12.5", "3.000" -> "3".
QString TrimZeros(QString text);

// "%f" of the value without trailing zeros; when that leaves a whole number, the same number in the radix. Negative
// whole numbers are written in 32-bit two's complement where they fit, else in 64-bit, else with a minus before the
// magnitude. A value that is not finite gives "***".
QString FloatToText(float value, Radix radix);

}  // namespace jov::numbers
