// Text forms of attribute values, independent of the user's locale.
#include "host/project/text_forms.h"

#include "platform/files/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tv {
// The sign is dropped, not rejected: "-5" reads as 5.
std::uint32_t LeadingUInt32(QStringView text) {
    const std::int64_t n = LeadingInteger64(text);
    // The magnitude in unsigned arithmetic, where the lowest value has one.
    const std::uint64_t magnitude = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : std::uint64_t(n);
    // The clamp comes before the narrowing, which would otherwise wrap: 5000000000 gives
    // 4294967295, not 705032704.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(magnitude, std::numeric_limits<std::uint32_t>::max()));
}

// Rounds once, in scientific form, then lays the same digits out in plain or exponent form.
// Special values leave early because the parsing below relies on finding an 'e'.
QString RealText(double value, int digits) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == 0) return QStringLiteral("0");  // also for -0
    // In the C locale whatever the user's: a full stop, never a comma.
    char buffer[64];
    // One digit stands before the point, so digits - 1 after it make `digits` in all. The sign is
    // taken off here and put back when the output is started.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                                       std::chars_format::scientific, std::max(digits - 1, 0));
    *written.ptr = '\0';
    // buffer: d.ddddde±XX; gather the significant digits without trailing zeros.
    QByteArray significant;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.') significant += *p;
    // Reads the signed exponent behind the 'e': "e-02" gives -2.
    const int exponent = std::atoi(p + 1);
    // At least one digit stays, since both layouts need a leading digit.
    while (significant.size() > 1 && significant.endsWith('0'))
        significant.chop(1);
    const int n = static_cast<int>(significant.size());
    // The digits the plain form takes, without the zero before the point. 1500 has n = 2 and
    // exponent 3, so 4; 0.03411579 has n = 7 and exponent -2, so 8, which is over a limit of 7 and
    // selects the exponent form.
    const int plainDigits = exponent >= 0 ? std::max(exponent + 1, n) : n - exponent - 1;

    QByteArray out = value < 0 ? "-" : "";
    if (plainDigits <= digits) {
        if (exponent >= 0) {
            out += significant.left(exponent + 1);
            // Restores the integer zeros that were trimmed above: 1500 is held as "15" with
            // exponent 3 and gets two zeros.
            if (n <= exponent) out.append(exponent + 1 - n, '0');
            if (n > exponent + 1) out += '.' + significant.mid(exponent + 1);
        } else {
            out += "0.";
            // Zeros between the point and the first significant digit: 0.05 has exponent -2 and
            // gets one.
            out.append(-exponent - 1, '0');
            out += significant;
        }
    } else {
        out += significant.left(1);
        if (n > 1) out += '.' + significant.mid(1);
        char tail[16];
        // The exponent has at least two digits and grows to three where needed, as in "1E+100".
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += tail;
    }
    return QString::fromLatin1(out);
}

QString GuidText(const QUuid& guid) {
    return guid.toString(QUuid::WithBraces).toUpper();
}

QUuid ReadGuid(QStringView text) {
    return QUuid::fromString(text.trimmed());
}

std::optional<QString> AttributeText(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.Type()) {
        case VarType::Empty:
            return QString();
        case VarType::Bool:
            return FlagText(v.Get<VBool>()->raw != 0);
        case VarType::I2:
            return QString::number(*v.Get<std::int16_t>());
        case VarType::I4:
        case VarType::Int:
            return QString::number(*v.Get<std::int32_t>());
        case VarType::UI1:
            return QString::number(*v.Get<std::uint8_t>());
        case VarType::UI2:
            return QString::number(*v.Get<std::uint16_t>());
        case VarType::UI4:
        case VarType::UInt:
            return QString::number(*v.Get<std::uint32_t>());
        case VarType::I8:
            return QString::number(*v.Get<std::int64_t>());
        case VarType::UI8:
            return QString::number(*v.Get<std::uint64_t>());
        case VarType::R4:
            // Seven digits hide the noise of widening to double: 0.1f becomes 0.10000000149 and is
            // still written "0.1".
            return RealText(*v.Get<float>(), 7);
        case VarType::R8:
            return RealText(*v.Get<double>(), 15);
        case VarType::BStr:
            return *v.Get<QString>();
        // CXmlDoc::SetAttribute takes the null as a refusal and leaves the element as it was.
        default:
            return std::nullopt;
    }
}

}  // namespace tv
