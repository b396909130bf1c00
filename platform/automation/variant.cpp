// Variant conversions, in the manner of the platform's variant type change: C locale, round half to even, overflow
// fails.
#include "platform/automation/variant.h"

#include <QLocale>

#include <cfenv>
#include <cmath>
#include <limits>

namespace tv {
namespace {

// The numeric value of a variant, when it has one.
std::optional<double> NumberOf(const Variant& v) {
    // Type() reports this Variant's own code while Get() follows a reference, so callers pass a
    // dereferenced Variant. Each Get names the exact stored type of its code; any other type would
    // give a null pointer to read through.
    switch (v.Type()) {
        case VarType::Empty:
            // An empty variant counts as zero, unlike a null one, which has no number.
            return 0.0;
        case VarType::I2:
            return *v.Get<std::int16_t>();
        case VarType::I4:
        case VarType::Int:
            return *v.Get<std::int32_t>();
        case VarType::UI4:
        case VarType::UInt:
            return *v.Get<std::uint32_t>();
        case VarType::R4:
            return *v.Get<float>();
        case VarType::R8:
            return *v.Get<double>();
        case VarType::Bool:
            // Any nonzero raw value reads as -1, so a boolean kept as 1 converts to -1 and not to
            // 1.
            return v.Get<VBool>()->raw != 0 ? -1.0 : 0.0;
        case VarType::UI1:
            return *v.Get<std::uint8_t>();
        case VarType::UI2:
            return *v.Get<std::uint16_t>();
        case VarType::I8:
            // A double holds whole numbers exactly only up to 2^53; ChangeType goes around this
            // step where the two 64-bit kinds convert into each other.
            return static_cast<double>(*v.Get<std::int64_t>());
        case VarType::UI8:
            return static_cast<double>(*v.Get<std::uint64_t>());
        case VarType::BStr: {
            // The variant conversion's reading, not tv::ParseNumber's "%f": like the platform's type change it takes
            // digit groups ("1,000" is 1000), in the C locale.
            const QString text = v.Get<QString>()->trimmed();
            bool ok = false;
            const double d = QLocale::c().toDouble(text, &ok);
            if (ok) return d;
            // The words are tried only once the text has failed to read as a number, and "True"
            // gives the same -1 as a stored boolean.
            if (text.compare(u"True", Qt::CaseInsensitive) == 0) return -1.0;
            if (text.compare(u"False", Qt::CaseInsensitive) == 0) return 0.0;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Rounds to a whole number of type T, or gives null where T cannot hold it, so that no caller
// receives a wrapped value.
template <class T>
std::optional<T> Integral(double d) {
    // NaN compares false with both bounds below and would otherwise reach the cast, which is
    // undefined for it.
    if (!std::isfinite(d)) return std::nullopt;
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(d);  // the default rounding mode rounds half to even
    // The range is tested after rounding: for a 16-bit target 32767.4 becomes 32767 and fits,
    // while 32767.5 becomes 32768 and fails.
    if (r < static_cast<double>(std::numeric_limits<T>::lowest()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}

// The default branch reads NumberOf without a check, so the Variant must be of a kind that has a
// number. ChangeType sees to that by handling empty, text and structured values before it calls
// here.
QString TextOf(const Variant& v) {
    switch (v.Type()) {
        case VarType::Bool:
            return v.Get<VBool>()->raw != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case VarType::R4:
            // Seven significant digits hide the float's binary remainder, so 0.1f reads "0.1". The
            // 'g' format turns to an exponent for large values: ten million reads "1e+07".
            return QString::number(*v.Get<float>(), 'g', 7);
        case VarType::R8:
            return QString::number(*v.Get<double>(), 'g', 15);
        // The 64-bit kinds are printed from their integers, because the default branch passes
        // through a double and would change digits above 2^53.
        case VarType::I8:
            return QString::number(*v.Get<std::int64_t>());
        case VarType::UI8:
            return QString::number(*v.Get<std::uint64_t>());
        default:
            return QString::number(static_cast<std::int64_t>(*NumberOf(v)));
    }
}

}  // namespace

std::optional<Variant> Variant::ChangeType(VarType type) const {
    const Variant& v = Deref();
    // This comes before the structured test, so a dispatch, array or null value still "converts"
    // to its own type.
    if (v.type_ == type) return v;
    if (type == VarType::Variant) return v;
    // These kinds have neither a number nor a text to offer, so each target other than their own
    // type or Variant is refused.
    const bool structured = v.type_ == VarType::Dispatch || v.type_ == VarType::Array || v.type_ == VarType::Typed ||
                            v.type_ == VarType::Block || v.type_ == VarType::Null || v.type_ == VarType::Error;
    if (structured) return std::nullopt;
    if (type == VarType::BStr) {
        // Without this case the empty value would go through NumberOf and read "0".
        if (v.type_ == VarType::Empty) return Variant(QString());
        return Variant(TextOf(v));
    }
    // From here on the conversions go through a double: the text "12.5" becomes 12.5 and then, for
    // I4, 12.
    const std::optional<double> n = NumberOf(v);
    if (!n) return std::nullopt;
    switch (type) {
        case VarType::I2:
            if (auto i = Integral<std::int16_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::I4:
            if (auto i = Integral<std::int32_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::Int:
            if (auto i = Integral<std::int32_t>(*n)) return Int(*i);
            return std::nullopt;
        case VarType::UI1:
            if (auto i = Integral<std::uint8_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::UI2:
            if (auto i = Integral<std::uint16_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::UI4:
            if (auto i = Integral<std::uint32_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::UInt:
            if (auto i = Integral<std::uint32_t>(*n)) return UInt(*i);
            return std::nullopt;
        case VarType::I8:
            // Taken straight from the integer, since 9007199254740993 would come out of the double
            // as 9007199254740992.
            if (v.type_ == VarType::UI8) return Variant(static_cast<std::int64_t>(*v.Get<std::uint64_t>()));
            if (auto i = Integral<std::int64_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::UI8:
            // A negative value skips this exact path and goes on to Integral, whose lower bound of
            // 0 refuses it.
            if (v.type_ == VarType::I8 && *v.Get<std::int64_t>() >= 0)
                return Variant(static_cast<std::uint64_t>(*v.Get<std::int64_t>()));
            if (auto i = Integral<std::uint64_t>(*n)) return Variant(*i);
            return std::nullopt;
        case VarType::R4:
            // Only finite values can overflow: 1e39 fails, while an infinity or NaN is carried
            // into the float.
            if (std::isfinite(*n) && std::fabs(*n) > std::numeric_limits<float>::max()) return std::nullopt;
            return Variant(static_cast<float>(*n));
        case VarType::R8:
            return Variant(*n);
        case VarType::Bool:
            // The result is stored as -1 or 0, whatever the source: 5 and 0.5 both give -1.
            return Variant(VBool(*n != 0.0));
        // Both the signed and the unsigned reading of 32 bits are accepted: -1 and 4294967295 give
        // the same code.
        case VarType::Error:
            // An error code (as a spreadsheet's error cell reads) from a whole number, its 32 bits as they are; the
            // error value itself converts to nothing else.
            if (auto i = Integral<std::int64_t>(*n);
                i && *i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::uint32_t>::max())
                return Variant(VarType::Error, static_cast<std::uint32_t>(*i));
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// A successful ChangeType to I4 stores an int32, so the pointer from Get is not null here; the
// sibling methods rely on the same pairing of code and stored type.
std::optional<std::int32_t> Variant::ToInt32() const {
    if (auto v = ChangeType(VarType::I4)) return *v->Get<std::int32_t>();
    return std::nullopt;
}
std::optional<float> Variant::ToFloat() const {
    if (auto v = ChangeType(VarType::R4)) return *v->Get<float>();
    return std::nullopt;
}
std::optional<double> Variant::ToDouble() const {
    if (auto v = ChangeType(VarType::R8)) return *v->Get<double>();
    return std::nullopt;
}
std::optional<QString> Variant::ToText() const {
    if (auto v = ChangeType(VarType::BStr)) return *v->Get<QString>();
    return std::nullopt;
}
// Null means that the value does not convert, which differs from false: the text "no" gives null,
// "False" gives false.
std::optional<bool> Variant::ToBool() const {
    if (auto v = ChangeType(VarType::Bool)) return v->Get<VBool>()->raw != 0;
    return std::nullopt;
}

// Compares without converting, so an I2 of 1 differs from an I4 of 1. References are followed
// first on both sides.
bool Variant::operator==(const Variant& other) const {
    const Variant& a = Deref();
    const Variant& b = other.Deref();
    // Equal codes also mean the same stored alternative, which std::get below needs in order not
    // to throw.
    if (a.type_ != b.type_) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Values of these kinds compare unequal even to themselves, so equality cannot show
            // that such a value is unchanged.
            if constexpr (std::is_same_v<T, ArrayView> || std::is_same_v<T, TypedValue> || std::is_same_v<T, Block> ||
                          std::is_same_v<T, Variant*>)
                return false;
            else
                return x == std::get<T>(b.value_);
        },
        a.value_);
}

// Int and I4 share a payload but keep separate names, "int" and "long". Kinds without a case, such
// as UI1 and Dispatch, give an empty string, which callers must expect.
QString TypeNameOfVarType(VarType type) {
    switch (type) {
        case VarType::I2:
            return QStringLiteral("short");
        case VarType::I4:
            return QStringLiteral("long");
        case VarType::R4:
            return QStringLiteral("float");
        case VarType::R8:
            return QStringLiteral("double");
        case VarType::BStr:
            return QStringLiteral("LPCOLESTR");
        case VarType::Bool:
            return QStringLiteral("VARIANT_BOOL");
        case VarType::UI2:
            return QStringLiteral("WORD");
        case VarType::UI4:
            return QStringLiteral("DWORD");
        case VarType::I8:
            return QStringLiteral("LONGLONG");
        case VarType::UI8:
            return QStringLiteral("ULONGLONG");
        case VarType::Int:
            return QStringLiteral("int");
        case VarType::UInt:
            return QStringLiteral("UINT");
        case VarType::LpStr:
            return QStringLiteral("VT_LPSTR");
        case VarType::LpWStr:
            return QStringLiteral("VT_LPWSTR");
        default:
            return {};
    }
}

}  // namespace tv
