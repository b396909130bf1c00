// The text forms of values in every XML document of the program: flags, integers read as their leading number,
// floating-point numbers with a fixed count of significant digits, and GUIDs in registry form.
#pragma once

#include "platform/automation/variant.h"

#include <QString>
#include <QStringView>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace tv {

inline QString FlagText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
// Only the exact text "True" is true.
inline bool ReadFlag(QStringView text) {
    return text == u"True";
}

// Signed integers are read by tv::LeadingInteger and tv::LeadingInteger64 (platform/files/numbers.h). The unsigned
// readings: the magnitude of the leading decimal number, blanks and a sign allowed before it, saturating at the type's
// maximum; 0 when the text does not begin with a number.
std::uint32_t LeadingUInt32(QStringView text);
// A minus sign wraps, as a signed number stored in 64 unsigned bits does.
std::uint64_t LeadingUInt64(QStringView text);
// The leading number in the C locale, exponent form included; 0 when there is none.
double LeadingReal(QStringView text);

// At most `digits` significant digits and no trailing zeros; the exponent form ("3.411579E-02") where the plain one
// would need more digits than that. Floats are written with 7 digits, doubles with 15.
QString RealText(double value, int digits);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits.
QString GuidText(const QUuid& guid);
// Registry form (braces optional, either case); the null GUID for anything else.
QUuid ReadGuid(QStringView text);

// The text an attribute gets for a variant: flags "True"/"False", integers in decimal, floats as RealText, texts
// unchanged, an empty variant as an empty text. Null for kinds that have no text form.
std::optional<QString> AttributeText(const Variant& value);

}  // namespace tv
