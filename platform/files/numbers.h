// Numbers as text in files and on pins, always in the C locale: a full stop before the decimals, whatever the
// user's locale says.
#pragma once

#include <QString>

#include <optional>

namespace tv {

// What "%.*f" gives: fixed point with the given number of decimals (six by default or when negative, at most 100),
// a leading minus for negative values, "inf", "-inf", "nan" or "-nan" for values that are not finite.
QString FormatFixed(double value, int decimals = 6);

struct ScannedNumber {
    double value = 0;
    qsizetype length = 0;  // characters taken, leading blanks included
};

// Reads a number the way "%f" scanning does: blanks skipped, then the longest prefix that forms a decimal number
// (sign, digits, point, exponent; also "inf" and "nan"). Nothing when no number begins there. A value beyond the
// range of a double reads as an infinity, one too small as zero.
std::optional<ScannedNumber> ScanNumber(QStringView text);

// The whole text as a number, blanks around it allowed.
std::optional<double> ParseNumber(QStringView text);

}  // namespace tv
