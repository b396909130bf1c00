// The digital indicator's text of a number.
#include "components/indicators/JovTable/digital_text.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace jov::indicators {

namespace {

const QString kOverflow = QStringLiteral("***");

// The value truncated toward zero, when it fits 64 bits. 2^63 itself does not.
std::optional<std::int64_t> WholePart(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// Octal and hexadecimal show the bit pattern: 32 bits where the number fits them, else 64.
std::uint64_t Pattern(std::int64_t whole) {
    if (whole >= INT32_MIN && whole <= INT32_MAX) return static_cast<std::uint32_t>(static_cast<std::int32_t>(whole));
    return static_cast<std::uint64_t>(whole);
}

QString Printed(const char* format, auto value) {
    char text[400];  // the largest double takes 309 digits before the point
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

}  // namespace

QString DigitalText(double value, Radix radix, int digits) {
    if (!std::isfinite(value)) return kOverflow;
    digits = std::clamp(digits, 0, 6);
    if (radix == Radix::Decimal && digits > 0) {
        return tv::FormatFixed(value, digits);  // "%0.1f" to "%0.6f" in the C locale
    }
    const auto whole = WholePart(value);
    if (!whole) return kOverflow;
    switch (radix) {
        case Radix::Octal:
            return Printed("%llo", static_cast<unsigned long long>(Pattern(*whole)));
        case Radix::Decimal:
            return Printed("%lld", static_cast<long long>(*whole));
        case Radix::Hexadecimal:
            return Printed("%llx", static_cast<unsigned long long>(Pattern(*whole)));
    }
    return kOverflow;
}

}  // namespace jov::indicators
