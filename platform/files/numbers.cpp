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
    if (!scanned) return std::nullopt;
    for (qsizetype i = scanned->length; i < text.size(); ++i) {
        if (!IsBlank(text[i])) return std::nullopt;
    }
    return scanned->value;
}

namespace {

template <std::signed_integral T>
struct Scanned {
    T value = 0;
    qsizetype length = 0;
};

// Blanks, an optional sign, decimal digits; the magnitude is held one beyond the largest value, which is enough to
// saturate either way.
template <std::signed_integral T>
std::optional<Scanned<T>> ScanSigned(QStringView text) {
    using Magnitude = std::make_unsigned_t<T>;
    constexpr Magnitude kCeiling = Magnitude(std::numeric_limits<T>::max()) + 1;
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const qsizetype first = i;
    Magnitude magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const auto digit = static_cast<Magnitude>(text[i].unicode() - u'0');
        magnitude = magnitude > (kCeiling - digit) / 10 ? kCeiling : magnitude * 10 + digit;
    }
    if (i == first) return std::nullopt;
    if (!negative) return Scanned<T>{static_cast<T>(std::min<Magnitude>(magnitude, kCeiling - 1)), i};
    // The lowest value has no positive twin, so it is made from the one above it.
    return Scanned<T>{
        magnitude == kCeiling ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(magnitude)), i};
}

}  // namespace

std::optional<ScannedInteger> ScanInteger(QStringView text) {
    const auto scanned = ScanSigned<std::int32_t>(text);
    if (!scanned) return std::nullopt;
    return ScannedInteger{scanned->value, scanned->length};
}

std::int32_t LeadingInteger(QStringView text) {
    const auto scanned = ScanSigned<std::int32_t>(text);
    return scanned ? scanned->value : 0;
}

std::int64_t LeadingInteger64(QStringView text) {
    const auto scanned = ScanSigned<std::int64_t>(text);
    return scanned ? scanned->value : 0;
}

}  // namespace tv
