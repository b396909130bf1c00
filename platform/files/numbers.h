// Numbers as the whole system reads, writes, compares and converts them. Text is always in the C locale: a full
// stop before the decimals, whatever the user's locale says.
#pragma once

#include <QString>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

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

struct ScannedInteger {
    std::int32_t value = 0;
    qsizetype length = 0;  // characters taken, leading blanks included
};

// Reads an integer the way "%d" scanning does: blanks skipped, an optional sign, then decimal digits. Nothing when
// no digit follows. A value beyond 32 bits saturates at the nearer end of the range, as C's conversion to a long
// integer does, so that a long number never comes out as some unrelated one.
std::optional<ScannedInteger> ScanInteger(QStringView text);

// The leading integer of a text as ScanInteger reads it; 0 when the text does not begin with one.
std::int32_t LeadingInteger(QStringView text);

// The same reading at 64 bits, as "%I64d" does, saturating at the nearer end of that range: for the 64-bit values
// of project files and scripts, which a 32-bit reading would cut short.
std::int64_t LeadingInteger64(QStringView text);

// The leading number of a text as ScanNumber reads it, in the C locale whatever the process's locale; 0 when the
// text does not begin with one.
double LeadingNumber(QStringView text);

struct ScannedInteger64 {
    std::int64_t value = 0;
    qsizetype length = 0;  // characters taken, leading blanks included
};

// ScanInteger's reading at 64 bits, for callers that must tell a text without a number from a 0.
std::optional<ScannedInteger64> ScanInteger64(QStringView text);

// Reads an unsigned 64-bit integer the way "%I64u" scanning and C's strtoull do: blanks skipped, an optional sign,
// then decimal digits; 0 when no digit follows. A minus negates in unsigned arithmetic (so "-1" is the largest
// value), and a value beyond 64 bits saturates at the largest.
std::uint64_t LeadingUnsigned64(QStringView text);

struct ScannedHex {
    std::uint64_t value = 0;
    qsizetype length = 0;  // characters taken, leading blanks included
};

// Reads a hexadecimal number the way "%I64x" scanning and C's base-16 conversion do: blanks skipped, an optional
// sign, an optional "0x" or "0X", then hexadecimal digits of either case. Nothing when no digit follows; a "0x"
// without a digit after it reads as its "0". The sign and the saturation are those of LeadingUnsigned64. A reading
// into fewer bits takes this one and bounds it.
std::optional<ScannedHex> ScanHex(QStringView text);

// The whole text as an integer, blanks around it allowed: ScanInteger64's reading, for a text that must be an integer
// and nothing else (a field of a table, an item of a list). Beyond 64 bits it saturates, so that a caller holding it
// to a narrower range turns it away. Nothing when the text holds anything else.
std::optional<std::int64_t> ParseInteger(QStringView text);

// ParseInteger's reading into a narrower type: nothing when the value lies beyond the type's range, as a whole-text
// reading into a short, an unsigned or an int refuses it.
template <std::integral T>
std::optional<T> ParseIntegerAs(QStringView text) {
    const std::optional<std::int64_t> value = ParseInteger(text);
    if (!value || !std::in_range<T>(*value)) return std::nullopt;
    return static_cast<T>(*value);
}

// The whole text as a hexadecimal number as ScanHex reads it, blanks around it allowed; nothing otherwise.
std::optional<std::uint64_t> ParseHex(QStringView text);

// The system's tolerance rule: x and y are equal when |x − y| ≤ 5e-5 · |x + y|. It is computed in the precision of
// the arguments, since many settings compare in single precision; so both must have the same type. Only 0 equals 0,
// a NaN equals nothing, and an infinity equals every finite number (the sum and the difference are both infinite).
template <std::floating_point T>
bool WithinTolerance(T x, T y) {
    return std::fabs(x - y) <= T(5e-5) * std::fabs(x + y);
}

// The setters' form of the rule, |x − y| > 5e-5 · |x + y|. It is not the negation of WithinTolerance: a NaN or an
// infinity passes neither test, so that a setter never stores one.
template <std::floating_point T>
bool BeyondTolerance(T x, T y) {
    return std::fabs(x - y) > T(5e-5) * std::fabs(x + y);
}

// A number as a 32-bit integer, truncated toward zero. A NaN, or a value whose truncation lies beyond the 32-bit
// range, gives the "indefinite" integer (the lowest one), which the processor's conversion gives and projects have
// always seen. A float converts to a double exactly, so this serves floats alike.
constexpr std::int32_t TruncateToInt32(double value) {
    constexpr double kLimit = 2147483648.0;  // 2^31
    if (!(value > -kLimit - 1 && value < kLimit)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The same truncation for inputs where the indefinite integer would pick something real (a channel, a relay bank):
// a NaN or a value beyond the range gives 0 instead.
constexpr std::int32_t TruncateToInt32OrZero(double value) {
    constexpr double kLimit = 2147483648.0;
    if (!(value > -kLimit - 1 && value < kLimit)) return 0;
    return static_cast<std::int32_t>(value);
}

// The same truncation held to the 32-bit range: a value beyond it gives the nearer end, a NaN 0. For a number that is
// then held to a range of its own (a count, a length, a slot, a code that is checked), where a huge value must stay
// on its side instead of turning into the lowest integer or into 0, both of which may be valid there.
constexpr std::int32_t TruncateToInt32Saturated(double value) {
    constexpr double kLimit = 2147483648.0;
    if (!(value == value)) return 0;
    if (value >= kLimit) return std::numeric_limits<std::int32_t>::max();
    if (value <= -kLimit - 1) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace tv
