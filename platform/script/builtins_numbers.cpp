// The built-in functions on numbers and types: conversions, type tests, mathematics, the random generator and
// FormatNumber.
#include "platform/script/builtins_support.h"

#include "platform/script/operators.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace tv::script {

namespace {

// --- conversions
// -------------------------------------------------------------------------------------------------------

Value CInt(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Integer(a[0].ToInteger());
}
Value CLng(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Long(a[0].ToLong());
}
Value CSng(BuiltinContext&, Args a) {
    NotNull(a[0]);
    const double d = a[0].ToDouble();
    if (std::fabs(d) > 3.402823466e38) Throw(6);
    return Value::Single(static_cast<float>(d));
}
Value CDbl(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Double(a[0].ToDouble());
}
Value CStr(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::String(a[0].ToString());
}
Value CBool(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Boolean(a[0].ToBoolean());
}
Value CDate(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Date(a[0].ToDate());
}

Value CByte(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Byte(a[0].ToByte());
}
Value CCur(BuiltinContext&, Args a) {
    NotNull(a[0]);
    return Value::Currency(a[0].ToCurrency());
}

// Hex and Oct give the bits of a whole number: 16 of them for the narrow types, 32 for the others.
Value Digits(const Value& v, int base) {
    if (v.IsNull()) return Value::Null();
    const std::int32_t n = v.ToLong();
    const Type t = v.type();
    const bool narrow = t == Type::Integer || t == Type::Byte || t == Type::Boolean || t == Type::Empty;
    const std::uint32_t bits = narrow ? static_cast<std::uint16_t>(n) : static_cast<std::uint32_t>(n);
    return Value::String(QString::number(bits, base).toUpper());
}
Value Hex(BuiltinContext&, Args a) {
    return Digits(a[0], 16);
}
Value Oct(BuiltinContext&, Args a) {
    return Digits(a[0], 8);
}

// RGB(red, green, blue): each part above 255 counts as 255; a negative one is refused.
Value Rgb(BuiltinContext&, Args a) {
    std::int32_t parts[3];
    for (int i = 0; i < 3; ++i) {
        NotNull(a[i]);
        parts[i] = a[i].ToLong();
        if (parts[i] < 0) Throw(5);
        parts[i] = std::min(parts[i], 255);
    }
    return Value::Long(parts[0] | parts[1] << 8 | parts[2] << 16);
}

Value IsNumeric(BuiltinContext&, Args a) {
    const Value& v = a[0];
    if (v.type() == Type::Date) return Value::Boolean(false);
    if (v.IsNumeric()) return Value::Boolean(true);
    if (v.IsString()) {
        // A text beyond the Double's range is no number: every use of it overflows.
        const std::optional<double> number = ParseNumber(v.RawString());
        return Value::Boolean(number && std::isfinite(*number));
    }
    return Value::Boolean(false);
}

Value IsEmpty(BuiltinContext&, Args a) {
    return Value::Boolean(a[0].IsEmpty());
}
Value IsNull(BuiltinContext&, Args a) {
    return Value::Boolean(a[0].IsNull());
}
Value IsArray(BuiltinContext&, Args a) {
    return Value::Boolean(a[0].IsArray());
}
Value IsObject(BuiltinContext&, Args a) {
    return Value::Boolean(a[0].IsObject());
}

Value TypeName(BuiltinContext&, Args a) {
    const Value& v = a[0];
    switch (v.type()) {
        case Type::Empty:
            return Value::String(QStringLiteral("Empty"));
        case Type::Null:
            return Value::String(QStringLiteral("Null"));
        case Type::Integer:
            return Value::String(QStringLiteral("Integer"));
        case Type::Long:
            return Value::String(QStringLiteral("Long"));
        case Type::Single:
            return Value::String(QStringLiteral("Single"));
        case Type::Double:
            return Value::String(QStringLiteral("Double"));
        case Type::Currency:
            return Value::String(QStringLiteral("Currency"));
        case Type::Date:
            return Value::String(QStringLiteral("Date"));
        case Type::String:
            return Value::String(QStringLiteral("String"));
        case Type::Boolean:
            return Value::String(QStringLiteral("Boolean"));
        case Type::Byte:
            return Value::String(QStringLiteral("Byte"));
        case Type::Error:
            return Value::String(QStringLiteral("Error"));
        case Type::Array:
            return Value::String(QStringLiteral("Variant()"));
        case Type::Object:
            return Value::String(v.RawObject() == nullptr ? QStringLiteral("Nothing") : v.RawObject()->TypeName());
    }
    return Value::String(QStringLiteral("Unknown"));
}

// An object with a default value that needs no arguments tells the type of that value, as the language reads it;
// Nothing, and an object without such a value, are objects.
Value VarType(BuiltinContext&, Args a) {
    const Value& v = a[0];
    if (v.IsObject() && v.RawObject() != nullptr) {
        try {
            const Value byDefault = v.RawObject()->Invoke(QString(), Object::Access::Get, {});
            if (!byDefault.IsObject()) return Value::Integer(static_cast<std::int16_t>(byDefault.type()));
        } catch (const ScriptError& e) {
            if (e.number != 438 && e.number != 450) throw;
        }
    }
    return Value::Integer(static_cast<std::int16_t>(v.type()));
}

// --- mathematics
// -------------------------------------------------------------------------------------------------------

// A function of a number that keeps whole types whole: Abs, Int, Fix.
Value KeepType(const Value& v, double r) {
    switch (v.type()) {
        case Type::Integer:
        case Type::Byte:
        case Type::Boolean:
        case Type::Empty:
            return FitWhole(r);
        case Type::Long:
            return std::fabs(r) <= 2147483647.0 ? Value::Long(static_cast<std::int32_t>(r)) : Value::Double(r);
        case Type::Single:
            return Value::Single(static_cast<float>(r));
        case Type::Date:
            return Value::Date(r);
        case Type::Currency:
            return Value::Currency(Value::Double(r).ToCurrency());
        default:
            return Value::Double(r);
    }
}

Value Abs(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    if (a[0].type() == Type::Currency) return a[0].RawCurrency() < 0 ? Negation(a[0]) : a[0];
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::fabs(a[0].ToDouble()));
}
Value Sgn(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const double d = a[0].ToDouble();
    return Value::Integer(static_cast<std::int16_t>(d < 0 ? -1 : d > 0 ? 1 : 0));
}
// Int and Fix of a Currency, exact on the ten-thousandths: a Double holds only 15 or 16 of its 19 digits.
Value WholeCurrency(std::int64_t c, bool towardMinus) {
    std::int64_t whole = c / 10000;
    if (towardMinus && c % 10000 < 0) --whole;
    std::int64_t result = 0;
    if (__builtin_mul_overflow(whole, 10000, &result)) Throw(6);  // Int of the lowest amount
    return Value::Currency(result);
}

Value Int(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    if (a[0].type() == Type::Currency) return WholeCurrency(a[0].RawCurrency(), true);
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::floor(a[0].ToDouble()));
}
Value Fix(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    if (a[0].type() == Type::Currency) return WholeCurrency(a[0].RawCurrency(), false);
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::trunc(a[0].ToDouble()));
}

Value Round(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const std::int32_t digits = Given(a, 1) ? a[1].ToLong() : 0;
    if (digits < 0) Throw(5);
    if (a[0].type() == Type::Currency) {
        // Exact on the ten-thousandths, half to even.
        if (digits >= 4) return a[0];
        std::int64_t unit = 1;
        for (int i = digits; i < 4; ++i)
            unit *= 10;
        const std::int64_t c = a[0].RawCurrency();
        std::int64_t q = c / unit, rest = c % unit;
        if (2 * rest > unit || (2 * rest == unit && (q & 1) != 0)) ++q;
        if (2 * rest < -unit || (2 * rest == -unit && (q & 1) != 0)) --q;
        // Rounding the largest amounts up leaves the type's range.
        std::int64_t rounded = 0;
        if (__builtin_mul_overflow(q, unit, &rounded)) Throw(6);
        return Value::Currency(rounded);
    }
    const double v = a[0].ToDouble();
    double r;
    if (digits == 0) {
        r = std::nearbyint(v);  // half to even
    } else {
        const double scale = std::pow(10.0, std::min(digits, 22));
        r = std::nearbyint(v * scale) / scale;
        if (!std::isfinite(r)) r = v;
    }
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], r);
}

double Finite(double r) {
    if (!std::isfinite(r)) Throw(6);
    return r;
}

Value Sqr(BuiltinContext&, Args a) {
    const double d = a[0].ToDouble();
    if (d < 0) Throw(5);
    return Value::Double(std::sqrt(d));
}
Value Sin(BuiltinContext&, Args a) {
    return Value::Double(std::sin(a[0].ToDouble()));
}
Value Cos(BuiltinContext&, Args a) {
    return Value::Double(std::cos(a[0].ToDouble()));
}
Value Tan(BuiltinContext&, Args a) {
    return Value::Double(Finite(std::tan(a[0].ToDouble())));
}
Value Atn(BuiltinContext&, Args a) {
    return Value::Double(std::atan(a[0].ToDouble()));
}
Value Exp(BuiltinContext&, Args a) {
    return Value::Double(Finite(std::exp(a[0].ToDouble())));
}
Value Log(BuiltinContext&, Args a) {
    const double d = a[0].ToDouble();
    if (d <= 0) Throw(5);
    return Value::Double(std::log(d));
}

// The language's generator: seed' = (seed * 1140671485 + 12820163) mod 2^24, and the value is seed' / 2^24.
Value Rnd(BuiltinContext& c, Args a) {
    const double n = a.empty() ? 1 : a[0].ToDouble();
    if (n == 0) return Value::Single(c.lastRnd);
    if (n < 0) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(n));
        c.rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    c.rndSeed = static_cast<std::uint32_t>((std::uint64_t{c.rndSeed} * 1140671485u + 12820163u) & 0xFFFFFF);
    c.lastRnd = static_cast<float>(c.rndSeed) / 16777216.0f;
    return Value::Single(c.lastRnd);
}

// Randomize mixes the high word of its number into the middle bytes of the seed; without one it takes the timer.
Value Randomize(BuiltinContext& c, Args a) {
    const double n = a.empty() ? SecondsOfDay() : a[0].ToDouble();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(n);
    std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
    high = ((high & 0xFFFF) ^ (high >> 16)) << 8;
    c.rndSeed = (c.rndSeed & 0xFF0000FF) | (high & 0x00FFFF00);
    return {};
}

// The number part of FormatNumber, FormatPercent and FormatCurrency: the value with its digits, leading zero and
// grouping, without its sign; `negative` tells whether a sign is due. The signs are those of the C locale.
struct Formatted {
    QString digits;
    bool negative = false;
    bool parentheses = false;
};

// A number of no sign with so many decimals, of which only the 15 significant digits that a Double holds are shown:
// the places beyond them are zeros, as the language writes them.
QString FixedDigits(double v, int decimals) {
    if (v == 0) return QString::number(0.0, 'f', decimals);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", v);  // d.dddddddddddddde+x
    const QByteArray written(buffer);
    const qsizetype e = written.indexOf('e');
    const QByteArray significant = written.left(1) + written.mid(2, e - 2);
    const int point = written.mid(e + 1).toInt() + 1;  // the digits before the point
    const auto digitAt = [&](int i) { return i >= 0 && i < significant.size() ? significant[i] : '0'; };
    QString text;
    text.reserve(std::max(point, 1) + decimals + 1);
    if (point <= 0) text += QLatin1Char('0');
    for (int i = 0; i < point; ++i)
        text += QLatin1Char(digitAt(i));
    if (decimals > 0) text += QLatin1Char('.');
    for (int i = 0; i < decimals; ++i)
        text += QLatin1Char(digitAt(point + i));
    return text;
}

Formatted FormatDigits(double v, Args a) {
    if (!std::isfinite(v)) Throw(6);  // a number that a component handed the program beyond the Double's range
    std::int32_t digits = Given(a, 1) ? a[1].ToLong() : -1;
    if (digits == -1) digits = 2;
    if (digits < -1 || digits > 255) Throw(5);
    const auto tristate = [&](std::size_t i, bool byDefault) {
        if (!Given(a, i)) return byDefault;
        const std::int32_t t = a[i].ToLong();
        return t == -2 ? byDefault : t != 0;
    };
    const bool leading = tristate(2, true), parentheses = tristate(3, false), grouping = tristate(4, true);
    const double scale = std::pow(10.0, digits);
    // Formats round half away from zero; a number too large to scale has no decimals left to round.
    const double scaled = std::fabs(v) * scale;
    const double rounded = std::isfinite(scaled) ? std::round(scaled) / scale : std::fabs(v);
    QString text = FixedDigits(rounded, digits);
    if (grouping) {
        qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point < 0) point = text.size();
        for (qsizetype i = point - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    if (!leading && text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    return {text, v < 0 && rounded != 0, parentheses};
}

QString Signed(const Formatted& f, const QString& text) {
    if (!f.negative) return text;
    return f.parentheses ? QStringLiteral("(%1)").arg(text) : QStringLiteral("-") + text;
}

// FormatNumber(expression[, digits[, leading digit[, parentheses[, grouping]]]]).
Value FormatNumber(BuiltinContext&, Args a) {
    if (a[0].IsNull()) Throw(94);
    const Formatted f = FormatDigits(a[0].ToDouble(), a);
    return Value::String(Signed(f, f.digits));
}

// FormatPercent: the value times 100, formatted as FormatNumber does, and a percent sign.
Value FormatPercent(BuiltinContext&, Args a) {
    if (a[0].IsNull()) Throw(94);
    const Formatted f = FormatDigits(a[0].ToDouble() * 100.0, a);
    return Value::String(Signed(f, f.digits + QLatin1Char('%')));
}

// FormatCurrency: the number as FormatNumber formats it, with the currency sign of the locale on the side where
// the locale puts it.
Value FormatCurrency(BuiltinContext& c, Args a) {
    if (a[0].IsNull()) Throw(94);
    const Formatted f = FormatDigits(a[0].ToDouble(), a);
    const QLocale locale = LocaleOf(c);
    const QString sign = locale.currencySymbol(QLocale::CurrencySymbol);
    const bool before = locale.toCurrencyString(1.0).startsWith(sign);
    return Value::String(Signed(f, before ? sign + f.digits : f.digits + QLatin1Char(' ') + sign));
}

constexpr Builtin kNumberBuiltins[] = {
    {"cint", 1, 1, CInt},
    {"clng", 1, 1, CLng},
    {"csng", 1, 1, CSng},
    {"cdbl", 1, 1, CDbl},
    {"cstr", 1, 1, CStr},
    {"cbool", 1, 1, CBool},
    {"cdate", 1, 1, CDate},
    {"cbyte", 1, 1, CByte},
    {"ccur", 1, 1, CCur},
    {"hex", 1, 1, Hex},
    {"oct", 1, 1, Oct},
    {"rgb", 3, 3, Rgb},
    {"isnumeric", 1, 1, IsNumeric},
    {"isempty", 1, 1, IsEmpty, true},
    {"isnull", 1, 1, IsNull, true},
    {"isarray", 1, 1, IsArray, true},
    {"isobject", 1, 1, IsObject, true},
    {"typename", 1, 1, TypeName, true},
    {"vartype", 1, 1, VarType, true},
    {"abs", 1, 1, Abs},
    {"sgn", 1, 1, Sgn},
    {"int", 1, 1, Int},
    {"fix", 1, 1, Fix},
    {"round", 1, 2, Round},
    {"sqr", 1, 1, Sqr},
    {"sin", 1, 1, Sin},
    {"cos", 1, 1, Cos},
    {"tan", 1, 1, Tan},
    {"atn", 1, 1, Atn},
    {"exp", 1, 1, Exp},
    {"log", 1, 1, Log},
    {"rnd", 0, 1, Rnd},
    {"randomize", 0, 1, Randomize},
    {"formatnumber", 1, 5, FormatNumber},
    {"formatpercent", 1, 5, FormatPercent},
    {"formatcurrency", 1, 5, FormatCurrency},
};

}  // namespace

std::span<const Builtin> NumberBuiltins() {
    return kNumberBuiltins;
}

}  // namespace tv::script
