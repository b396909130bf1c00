// Numbers as text in files and on pins, always in the C locale: a full stop before the decimals, whatever the
// user's locale says.
#include "platform/files/numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <string>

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

std::optional<ScannedInteger> ScanInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const qsizetype first = i;
    // The magnitude is held one beyond the largest value, which is enough to saturate either way.
    constexpr std::int64_t kCeiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i].unicode() - u'0'), kCeiling);
    if (i == first) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, kCeiling - 1);
    return ScannedInteger{static_cast<std::int32_t>(value), i};
}

std::int32_t LeadingInteger(QStringView text) {
    const auto scanned = ScanInteger(text);
    return scanned ? scanned->value : 0;
}

}  // namespace tv
