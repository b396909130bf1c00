// A number written as the number-to-text converter writes it.
#include "components/scalar/common/number_text.h"

#include "platform/files/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace jov::numbers {

namespace {

using Magnitude = unsigned __int128;  // holds every whole float: the largest is below 2^128

QString InRadix(Magnitude value, unsigned base) {
    if (value == 0) return QStringLiteral("0");
    QString digits;
    while (value != 0) {
        digits.prepend(QChar(u"0123456789abcdef"[static_cast<unsigned>(value % base)]));
        value /= base;
    }
    return digits;
}

QString WholeInRadix(double whole, Radix radix) {
    const unsigned base = radix == Radix::Octal ? 8 : 16;
    if (whole >= 0) return InRadix(static_cast<Magnitude>(whole), base);
    if (whole >= std::numeric_limits<std::int32_t>::min())
        return InRadix(static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)), base);
    // -2^63 is a float exactly, so the comparison is exact.
    if (whole >= -0x1p63) return InRadix(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)), base);
    return QStringLiteral("-") + InRadix(static_cast<Magnitude>(-whole), base);
}

}  // namespace

QString TrimZeros(QString text) {
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) return text;
    qsizetype end = text.size();
    while (end > point + 1 && text[end - 1] == u'0')
        --end;
    if (end == point + 1) end = point;
    text.truncate(end);
    return text;
}

QString FloatToText(float value, Radix radix) {
    if (!std::isfinite(value)) return QStringLiteral("***");
    QString text = TrimZeros(tv::FormatFixed(value));
    if (text.contains(u'.')) return text;
    // The whole number that "%f" printed, which may be one above the value's integer part after rounding.
    const double whole = tv::ParseNumber(text).value_or(0.0);
    if (whole == 0) return QStringLiteral("0");
    if (radix == Radix::Decimal) return text;
    return WholeInRadix(whole, radix);
}

}  // namespace jov::numbers
