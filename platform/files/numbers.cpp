// Numbers as text in files and on pins, always in the C locale: a full stop before the decimals, whatever the
// user's locale says.
#include "platform/files/numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <type_traits>

namespace tv {
namespace {

constexpr int kMaxDecimals = 100;

bool IsBlank(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whether nothing but blanks follows `from`: what the whole-text readings allow after their number.
bool OnlyBlanksFrom(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (!IsBlank(text[i])) return false;
    return true;
}

// Only these characters can belong to a number ("1e-5", "inf", "nan(1)"); copying more would be wasted.
bool MayBelongToNumber(QChar c) {
    const char16_t u = c.unicode();
    return u < 128 && ((u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '+' || u == '-' ||
                       u == '.' || u == '_' || u == '(' || u == ')');
}

// from_chars leaves the value alone when it is out of range; the C library then gives the infinity or the zero.
double OutOfRange(const std::string& digits) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(digits.c_str(), nullptr, c);
}

}  // namespace

QString FormatFixed(double value, int decimals) {
    char buffer[512];
    const int precision = decimals < 0 ? 6 : std::min(decimals, kMaxDecimals);
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (ec != std::errc()) return {};
    return QString::fromLatin1(buffer, end - buffer);
}

std::optional<ScannedNumber> ScanNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    std::string ascii;
    for (qsizetype i = start; i < text.size() && MayBelongToNumber(text[i]); ++i)
        ascii += char(text[i].unicode());
    // from_chars takes neither a plus sign nor hexadecimal, which is what a decimal scan wants.
    const std::size_t sign = !ascii.empty() && ascii[0] == '+' && ascii.size() > 1 && ascii[1] != '-' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data() + sign, ascii.data() + ascii.size(), value);
    if (ec == std::errc::invalid_argument) return std::nullopt;
    const std::size_t used = end - ascii.data();
    if (ec == std::errc::result_out_of_range) value = OutOfRange(ascii.substr(sign, used - sign));
    return ScannedNumber{value, start + qsizetype(used)};
}

std::optional<double> ParseNumber(QStringView text) {
    const auto scanned = ScanNumber(text);
    if (!scanned || !OnlyBlanksFrom(text, scanned->length)) return std::nullopt;
    return scanned->value;
}

std::optional<std::int64_t> ParseInteger(QStringView text) {
    const auto scanned = ScanInteger64(text);
    if (!scanned || !OnlyBlanksFrom(text, scanned->length)) return std::nullopt;
    return scanned->value;
}

std::optional<std::uint64_t> ParseHex(QStringView text) {
    const auto scanned = ScanHex(text);
    if (!scanned || !OnlyBlanksFrom(text, scanned->length)) return std::nullopt;
    return scanned->value;
}

double LeadingNumber(QStringView text) {
    const auto scanned = ScanNumber(text);
    return scanned ? scanned->value : 0.0;
}

namespace {

int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int digit = 99;
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    if ((u | 0x20) >= u'a' && (u | 0x20) <= u'f') digit = (u | 0x20) - u'a' + 10;
    return digit < base ? digit : -1;
}

// What every integer reading shares: blanks, an optional sign, for base 16 an optional "0x", then digits. The
// magnitude saturates at the largest 64-bit value, which is enough for each reading to saturate either way.
struct Magnitude {
    bool negative = false;
    bool overflow = false;  // the digits stand for more than 64 bits hold
    std::uint64_t value = 0;
    qsizetype length = 0;
};

std::optional<Magnitude> ScanMagnitude(QStringView text, int base) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    Magnitude m;
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) m.negative = text[i++] == u'-';
    // As in C, the prefix counts only when a digit follows it; otherwise its "0" is the number.
    if (base == 16 && i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        DigitValue(text[i + 2], base) >= 0)
        i += 2;
    const qsizetype first = i;
    for (int digit = 0; i < text.size() && (digit = DigitValue(text[i], base)) >= 0; ++i) {
        const auto d = static_cast<std::uint64_t>(digit);
        m.overflow = m.overflow || m.value > (kMax - d) / static_cast<std::uint64_t>(base);
        m.value = m.overflow ? kMax : m.value * static_cast<std::uint64_t>(base) + d;
    }
    if (i == first) return std::nullopt;
    m.length = i;
    return m;
}

// The magnitude as a signed integer of T, saturating at the nearer end of its range.
template <std::signed_integral T>
T Signed(const Magnitude& m) {
    constexpr std::uint64_t kCeiling = std::uint64_t(std::numeric_limits<T>::max()) + 1;
    if (!m.negative) return static_cast<T>(std::min(m.value, kCeiling - 1));
    // The lowest value has no positive twin, so it is made from the one above it.
    if (m.value >= kCeiling) return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(m.value));
}

// The magnitude as strtoull makes it: negated in unsigned arithmetic, the largest value when it overflows.
std::uint64_t Unsigned(const Magnitude& m) {
    if (m.overflow) return std::numeric_limits<std::uint64_t>::max();
    return m.negative ? std::uint64_t{0} - m.value : m.value;
}

}  // namespace

std::optional<ScannedInteger> ScanInteger(QStringView text) {
    const auto m = ScanMagnitude(text, 10);
    if (!m) return std::nullopt;
    return ScannedInteger{Signed<std::int32_t>(*m), m->length};
}

std::int32_t LeadingInteger(QStringView text) {
    const auto m = ScanMagnitude(text, 10);
    return m ? Signed<std::int32_t>(*m) : 0;
}

std::optional<ScannedInteger64> ScanInteger64(QStringView text) {
    const auto m = ScanMagnitude(text, 10);
    if (!m) return std::nullopt;
    return ScannedInteger64{Signed<std::int64_t>(*m), m->length};
}

std::int64_t LeadingInteger64(QStringView text) {
    const auto m = ScanMagnitude(text, 10);
    return m ? Signed<std::int64_t>(*m) : 0;
}

std::uint64_t LeadingUnsigned64(QStringView text) {
    const auto m = ScanMagnitude(text, 10);
    return m ? Unsigned(*m) : 0;
}

std::optional<ScannedHex> ScanHex(QStringView text) {
    const auto m = ScanMagnitude(text, 16);
    if (!m) return std::nullopt;
    return ScannedHex{Unsigned(*m), m->length};
}

}  // namespace tv
