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

// Numbers are read by platform/files/numbers.h: signed integers by tv::LeadingInteger and tv::LeadingInteger64,
// 64-bit unsigned ones by tv::LeadingUnsigned64, floating-point ones by tv::LeadingNumber. An unsigned 32-bit value
// is the absolute value of the signed reading; this one takes it at 64 bits and saturates at the 32-bit maximum, so
// that the unsigned values above 2^31 that the writer puts in full come back ("3000000000", not 2147483647).
std::uint32_t LeadingUInt32(QStringView text);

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
