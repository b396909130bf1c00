// The built-in functions of the language (strings, conversions, mathematics, dates, arrays, the user's questions and
// CreateObject) and its named constants, each behaving as the language documents it, Null and its errors included.
#include "platform/script/builtins.h"

#include "platform/files/cp1251.h"
#include "platform/script/operators.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <bit>
#include <cmath>
#include <cstring>

namespace tv::script {

namespace {

using Args = std::span<Value>;

constexpr qint64 kOleDayZero = 2415019;
constexpr qsizetype kLongestText = qsizetype{1} << 27;

[[noreturn]] void Throw(std::int32_t number) {
    throw ScriptError::Language(number);
}

bool Given(Args args, std::size_t i) {
    return i < args.size() && args[i].type() != Type::Error;
}

bool AnyNull(Args args, std::initializer_list<std::size_t> which) {
    for (std::size_t i : which)
        if (i < args.size() && args[i].IsNull()) return true;
    return false;
}

Qt::CaseSensitivity Compare(Args args, std::size_t i) {
    return Given(args, i) && args[i].ToLong() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

std::int32_t Count(const Value& v) {
    const std::int32_t n = v.ToLong();
    if (n < 0) Throw(5);
    return n;
}

// --- strings ---------------------------------------------------------------------------------------------------------

Value Len(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return Value::Long(static_cast<std::int32_t>(a[0].ToString().size()));
}

Value Left(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().left(n));
}

Value Right(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[1]);
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().right(n));
}

Value Mid(BuiltinContext&, Args a) {
    const std::int32_t start = a[1].ToLong();
    if (start < 1) Throw(5);
    const std::int32_t length = Given(a, 2) ? Count(a[2]) : -1;
    if (a[0].IsNull()) return Value::Null();
    return Value::String(a[0].ToString().mid(start - 1, length));
}

Value InStr(BuiltinContext&, Args a) {
    // InStr(s1, s2) or InStr(start, s1, s2[, compare])
    const bool withStart = a.size() >= 3;
    const std::size_t first = withStart ? 1 : 0;
    const std::int32_t start = withStart ? a[0].ToLong() : 1;
    if (start < 1) Throw(5);
    if (AnyNull(a, {first, first + 1})) return Value::Null();
    const QString text = a[first].ToString(), sought = a[first + 1].ToString();
    if (start > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(start);
    return Value::Long(static_cast<std::int32_t>(text.indexOf(sought, start - 1, Compare(a, 3)) + 1));
}

Value InStrRev(BuiltinContext&, Args a) {
    const std::int32_t start = Given(a, 2) ? a[2].ToLong() : -1;
    if (start == 0 || start < -1) Throw(5);
    if (AnyNull(a, {0, 1})) return Value::Null();
    const QString text = a[0].ToString(), sought = a[1].ToString();
    const qsizetype from = start == -1 ? text.size() : start;
    if (from > text.size()) return Value::Long(0);
    if (sought.isEmpty()) return Value::Long(static_cast<std::int32_t>(from));
    // The match must end at or before position `from`.
    const qsizetype last = from - sought.size();
    if (last < 0) return Value::Long(0);
    return Value::Long(static_cast<std::int32_t>(text.lastIndexOf(sought, last, Compare(a, 3)) + 1));
}

Value Replace(BuiltinContext&, Args a) {
    const std::int32_t start = Given(a, 3) ? a[3].ToLong() : 1;
    const std::int32_t count = Given(a, 4) ? a[4].ToLong() : -1;
    if (start < 1 || count < -1) Throw(5);
    if (AnyNull(a, {0, 1, 2})) return Value::Null();
    // The result begins at `start`: what lies before it is dropped.
    QString text = a[0].ToString().mid(start - 1);
    const QString find = a[1].ToString(), with = a[2].ToString();
    if (find.isEmpty() || count == 0) return Value::String(text);
    const Qt::CaseSensitivity cs = Compare(a, 5);
    QString out;
    qsizetype at = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype found = text.indexOf(find, at, cs);
        if (found < 0) break;
        out += QStringView(text).mid(at, found - at);
        out += with;
        at = found + find.size();
        ++done;
        if (out.size() > kLongestText) Throw(14);
    }
    out += QStringView(text).mid(at);
    return Value::String(out);
}

Value MakeArray(std::vector<Value> values) {
    auto array = ArrayData::Make({static_cast<std::int32_t>(values.size()) - 1});
    array->elements = std::move(values);
    return Value::ArrayOf(std::move(array));
}

Value Split(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const QString text = a[0].ToString();
    const QString delimiter = Given(a, 1) ? a[1].ToString() : QStringLiteral(" ");
    const std::int32_t count = Given(a, 2) ? a[2].ToLong() : -1;
    if (count < -1) Throw(5);
    std::vector<Value> parts;
    if (text.isEmpty() || count == 0) return MakeArray({});
    if (delimiter.isEmpty()) return MakeArray({Value::String(text)});
    const Qt::CaseSensitivity cs = Compare(a, 3);
    qsizetype at = 0;
    while (count < 0 || static_cast<std::int32_t>(parts.size()) < count - 1) {
        const qsizetype found = text.indexOf(delimiter, at, cs);
        if (found < 0) break;
        parts.push_back(Value::String(text.mid(at, found - at)));
        at = found + delimiter.size();
    }
    parts.push_back(Value::String(text.mid(at)));
    return MakeArray(std::move(parts));
}

Value Join(BuiltinContext&, Args a) {
    if (!a[0].IsArray() || a[0].RawArray()->upper.size() != 1) Throw(13);
    const QString delimiter = Given(a, 1) ? a[1].ToString() : QStringLiteral(" ");
    QString out;
    bool first = true;
    for (const Value& e : a[0].RawArray()->elements) {
        if (!first) out += delimiter;
        first = false;
        if (!e.IsNull()) out += e.ToString();
        if (out.size() > kLongestText) Throw(14);
    }
    return Value::String(out);
}

QString TrimSpaces(const QString& text, bool left, bool right) {
    qsizetype begin = 0, end = text.size();
    if (left)
        while (begin < end && text[begin] == QLatin1Char(' '))
            ++begin;
    if (right)
        while (end > begin && text[end - 1] == QLatin1Char(' '))
            --end;
    return text.mid(begin, end - begin);
}

Value Trim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), true, true));
}
Value LTrim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), true, false));
}
Value RTrim(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(TrimSpaces(a[0].ToString(), false, true));
}
Value UCase(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toUpper());
}
Value LCase(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::String(a[0].ToString().toLower());
}

Value Space(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    if (n > kLongestText) Throw(14);
    return Value::String(QString(n, QLatin1Char(' ')));
}

Value StringOf(BuiltinContext&, Args a) {
    const std::int32_t n = Count(a[0]);
    if (a[1].IsNull()) return Value::Null();
    if (n > kLongestText) Throw(14);
    QChar c;
    if (a[1].IsString()) {
        if (a[1].RawString().isEmpty()) Throw(5);
        c = a[1].RawString()[0];
    } else {
        c = DecodeCp1251(QByteArray(1, static_cast<char>(a[1].ToLong() & 0xFF)))[0];
    }
    return Value::String(QString(n, c));
}

Value StrComp(BuiltinContext&, Args a) {
    if (AnyNull(a, {0, 1})) return Value::Null();
    const int c = QString::compare(a[0].ToString(), a[1].ToString(), Compare(a, 2));
    return Value::Integer(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Value Chr(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < 0 || code > 255) Throw(5);
    return Value::String(DecodeCp1251(QByteArray(1, static_cast<char>(code))));
}

Value Asc(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    const QByteArray bytes = EncodeCp1251(QStringView(text).left(1));
    return Value::Integer(static_cast<std::int16_t>(bytes.isEmpty() ? '?' : static_cast<unsigned char>(bytes[0])));
}

Value ChrW(BuiltinContext&, Args a) {
    const std::int32_t code = a[0].ToLong();
    if (code < -32768 || code > 65535) Throw(5);
    return Value::String(QString(QChar(static_cast<char16_t>(code & 0xFFFF))));
}

Value AscW(BuiltinContext&, Args a) {
    const QString text = a[0].ToString();
    if (text.isEmpty()) Throw(5);
    return Value::Integer(static_cast<std::int16_t>(text[0].unicode()));
}

// --- conversions
// -------------------------------------------------------------------------------------------------------

void NotNull(const Value& v) {
    if (v.IsNull()) Throw(94);
}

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
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) Throw(6);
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

Value Hex(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const std::int32_t v = a[0].ToLong();
    const Type t = a[0].type();
    const bool narrow = t == Type::Integer || t == Type::Byte || t == Type::Boolean || t == Type::Empty;
    const std::uint32_t bits = narrow ? static_cast<std::uint16_t>(v) : static_cast<std::uint32_t>(v);
    return Value::String(QString::number(bits, 16).toUpper());
}

Value IsNumeric(BuiltinContext&, Args a) {
    const Value& v = a[0];
    if (v.type() == Type::Date) return Value::Boolean(false);
    if (v.IsNumeric()) return Value::Boolean(true);
    if (v.IsString()) return Value::Boolean(ParseNumber(v.RawString()).has_value());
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

Value VarType(BuiltinContext&, Args a) {
    return Value::Integer(static_cast<std::int16_t>(a[0].type()));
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
        default:
            return Value::Double(r);
    }
}

Value Abs(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::fabs(a[0].ToDouble()));
}
Value Sgn(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const double d = a[0].ToDouble();
    return Value::Integer(static_cast<std::int16_t>(d < 0 ? -1 : d > 0 ? 1 : 0));
}
Value Int(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::floor(a[0].ToDouble()));
}
Value Fix(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    return KeepType(a[0].IsString() ? Value::Double(0) : a[0], std::trunc(a[0].ToDouble()));
}

Value Round(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const std::int32_t digits = Given(a, 1) ? a[1].ToLong() : 0;
    if (digits < 0) Throw(5);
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

double SecondsOfDay() {
    const QTime t = Clock::WallNow().time();
    return t.msecsSinceStartOfDay() / 1000.0;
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

// --- dates
// -----------------------------------------------------------------------------------------------------------------

struct Moment {
    QDate date;
    int seconds = 0;  // of the day
};

Moment Split(double ole) {
    double days = std::trunc(ole);
    qint64 s = std::llround(std::fabs(ole - days) * 86400.0);
    if (s >= 86400) {
        s -= 86400;
        days += ole < 0 ? -1 : 1;
    }
    return {QDate::fromJulianDay(kOleDayZero + static_cast<qint64>(days)), static_cast<int>(s)};
}

double Join(QDate date, double seconds) {
    if (!date.isValid()) Throw(5);
    const double days = static_cast<double>(date.toJulianDay() - kOleDayZero);
    const double fraction = seconds / 86400.0;
    return days < 0 ? days - fraction : days + fraction;
}

Moment MomentOf(const Value& v) {
    NotNull(v);
    return Split(v.ToDate());
}

double OleNow() {
    const QDateTime now = Clock::WallNow();
    return Join(now.date(), now.time().msecsSinceStartOfDay() / 1000.0);
}

Value Now(BuiltinContext&, Args) {
    return Value::Date(OleNow());
}
Value DateNow(BuiltinContext&, Args) {
    return Value::Date(std::trunc(OleNow()));
}
Value TimeNow(BuiltinContext&, Args) {
    const double now = OleNow();
    return Value::Date(now - std::trunc(now));
}
Value Timer(BuiltinContext&, Args) {
    return Value::Single(static_cast<float>(SecondsOfDay()));
}

Value Year(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).date.year()));
}
Value Month(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).date.month()));
}
Value Day(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).date.day()));
}
Value Hour(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).seconds / 3600));
}
Value Minute(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).seconds / 60 % 60));
}
Value Second(BuiltinContext&, Args a) {
    return a[0].IsNull() ? Value::Null() : Value::Integer(static_cast<std::int16_t>(MomentOf(a[0]).seconds % 60));
}

// The day of the week, 1 to 7, counted from `firstDay` (1 is Sunday; 0 takes the system's, Monday here).
int WeekdayOf(QDate date, int firstDay) {
    if (firstDay == 0) firstDay = 2;
    if (firstDay < 1 || firstDay > 7) Throw(5);
    const int sundayBased = date.dayOfWeek() % 7 + 1;  // Sunday 1 ... Saturday 7
    return (sundayBased - firstDay + 7) % 7 + 1;
}

Value Weekday(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const int first = Given(a, 1) ? a[1].ToLong() : 1;
    return Value::Integer(static_cast<std::int16_t>(WeekdayOf(MomentOf(a[0]).date, first)));
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval IntervalOf(const Value& v) {
    const QString s = v.ToString().toLower();
    static const QHash<QString, Interval> kNames = {
        {QStringLiteral("yyyy"), Interval::Year}, {QStringLiteral("q"), Interval::Quarter},
        {QStringLiteral("m"), Interval::Month},   {QStringLiteral("y"), Interval::DayOfYear},
        {QStringLiteral("d"), Interval::Day},     {QStringLiteral("w"), Interval::Weekday},
        {QStringLiteral("ww"), Interval::Week},   {QStringLiteral("h"), Interval::Hour},
        {QStringLiteral("n"), Interval::Minute},  {QStringLiteral("s"), Interval::Second}};
    const auto it = kNames.constFind(s);
    if (it == kNames.constEnd()) Throw(5);
    return *it;
}

// Months added keep the day where the month has it, and take the month's last day otherwise.
QDate AddMonths(QDate date, std::int64_t months) {
    const std::int64_t total = date.year() * 12LL + (date.month() - 1) + months;
    if (total < 100 * 12 || total > 9999 * 12 + 11) Throw(5);
    const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    const int day = std::min(date.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

Value DateAdd(BuiltinContext&, Args a) {
    const Interval interval = IntervalOf(a[0]);
    if (a[1].IsNull() || a[2].IsNull()) Throw(94);
    const std::int64_t n = a[1].ToLong();
    const Moment m = MomentOf(a[2]);
    switch (interval) {
        case Interval::Year:
            return Value::Date(Join(AddMonths(m.date, n * 12), m.seconds));
        case Interval::Quarter:
            return Value::Date(Join(AddMonths(m.date, n * 3), m.seconds));
        case Interval::Month:
            return Value::Date(Join(AddMonths(m.date, n), m.seconds));
        case Interval::DayOfYear:
        case Interval::Day:
        case Interval::Weekday:
            return Value::Date(Join(m.date.addDays(n), m.seconds));
        case Interval::Week:
            return Value::Date(Join(m.date.addDays(n * 7), m.seconds));
        default: {
            const std::int64_t unit = interval == Interval::Hour ? 3600 : interval == Interval::Minute ? 60 : 1;
            const std::int64_t seconds = m.seconds + n * unit;
            const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
            return Value::Date(Join(m.date.addDays(days), static_cast<double>(seconds - days * 86400)));
        }
    }
}

// The start of the week that holds a date, the week beginning on `firstDay`.
QDate WeekStart(QDate date, int firstDay) {
    return date.addDays(1 - WeekdayOf(date, firstDay));
}

Value DateDiff(BuiltinContext&, Args a) {
    const Interval interval = IntervalOf(a[0]);
    if (a[1].IsNull() || a[2].IsNull()) return Value::Null();
    const Moment x = MomentOf(a[1]), y = MomentOf(a[2]);
    const int first = Given(a, 3) ? a[3].ToLong() : 1;
    const std::int64_t days = y.date.toJulianDay() - x.date.toJulianDay();
    std::int64_t r = 0;
    switch (interval) {
        case Interval::Year:
            r = y.date.year() - x.date.year();
            break;
        case Interval::Quarter:
            r = (y.date.year() * 4 + (y.date.month() - 1) / 3) - (x.date.year() * 4 + (x.date.month() - 1) / 3);
            break;
        case Interval::Month:
            r = (y.date.year() * 12 + y.date.month()) - (x.date.year() * 12 + x.date.month());
            break;
        case Interval::DayOfYear:
        case Interval::Day:
            r = days;
            break;
        case Interval::Weekday:
            r = days / 7;  // whole weeks between the two dates
            break;
        case Interval::Week:
            r = (WeekStart(y.date, first).toJulianDay() - WeekStart(x.date, first).toJulianDay()) / 7;
            break;
        case Interval::Hour:
            r = days * 24 + y.seconds / 3600 - x.seconds / 3600;
            break;
        case Interval::Minute:
            r = days * 1440 + y.seconds / 60 - x.seconds / 60;
            break;
        case Interval::Second:
            r = days * 86400 + y.seconds - x.seconds;
            break;
    }
    return std::llabs(r) <= 2147483647 ? Value::Long(static_cast<std::int32_t>(r)) : Value::Double(double(r));
}

Value DatePart(BuiltinContext&, Args a) {
    const Interval interval = IntervalOf(a[0]);
    if (a[1].IsNull()) return Value::Null();
    const Moment m = MomentOf(a[1]);
    const int first = Given(a, 2) ? a[2].ToLong() : 1;
    int r = 0;
    switch (interval) {
        case Interval::Year:
            r = m.date.year();
            break;
        case Interval::Quarter:
            r = (m.date.month() - 1) / 3 + 1;
            break;
        case Interval::Month:
            r = m.date.month();
            break;
        case Interval::DayOfYear:
            r = m.date.dayOfYear();
            break;
        case Interval::Day:
            r = m.date.day();
            break;
        case Interval::Weekday:
            r = WeekdayOf(m.date, first);
            break;
        case Interval::Week: {
            // The week that holds 1 January is the first.
            const QDate jan1(m.date.year(), 1, 1);
            r = static_cast<int>((WeekStart(m.date, first).toJulianDay() - WeekStart(jan1, first).toJulianDay()) / 7 +
                                 1);
            break;
        }
        case Interval::Hour:
            r = m.seconds / 3600;
            break;
        case Interval::Minute:
            r = m.seconds / 60 % 60;
            break;
        case Interval::Second:
            r = m.seconds % 60;
            break;
    }
    return Value::Integer(static_cast<std::int16_t>(r));
}

Value FormatDateTime(BuiltinContext&, Args a) {
    if (a[0].IsNull()) Throw(94);
    const int format = Given(a, 1) ? a[1].ToLong() : 0;
    const double ole = a[0].ToDate();
    const Moment m = Split(ole);
    const QTime time = QTime::fromMSecsSinceStartOfDay(m.seconds * 1000);
    switch (format) {
        case 0:
            return Value::String(FormatDateText(ole));
        case 1:
            return Value::String(QLocale(QLocale::Russian).toString(m.date, QStringLiteral("d MMMM yyyy 'г.'")));
        case 2:
            return Value::String(m.date.toString(QStringLiteral("dd.MM.yyyy")));
        case 3:
            return Value::String(time.toString(QStringLiteral("H:mm:ss")));
        case 4:
            return Value::String(time.toString(QStringLiteral("HH:mm")));
        default:
            Throw(5);
    }
}

// FormatNumber(expression[, digits[, leading digit[, parentheses[, grouping]]]]), in the C locale's signs.
Value FormatNumber(BuiltinContext&, Args a) {
    if (a[0].IsNull()) Throw(94);
    const double v = a[0].ToDouble();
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
    const double rounded = std::round(std::fabs(v) * scale) / scale;  // formats round half away from zero
    QString text = QString::number(rounded, 'f', digits);
    if (grouping) {
        qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point < 0) point = text.size();
        for (qsizetype i = point - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    if (!leading && text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    const bool negative = v < 0 && rounded != 0;
    if (negative) text = parentheses ? QStringLiteral("(%1)").arg(text) : QStringLiteral("-") + text;
    return Value::String(text);
}

// --- arrays
// ------------------------------------------------------------------------------------------------------------------

std::size_t Dimension(Args a, const ArrayData& array) {
    const std::int32_t d = Given(a, 1) ? a[1].ToLong() : 1;
    if (d < 1 || static_cast<std::size_t>(d) > array.upper.size()) Throw(9);
    return static_cast<std::size_t>(d - 1);
}

Value UBound(BuiltinContext&, Args a) {
    if (!a[0].IsArray()) Throw(13);
    const ArrayData& array = *a[0].RawArray();
    return Value::Long(array.upper[Dimension(a, array)]);
}

Value LBound(BuiltinContext&, Args a) {
    if (!a[0].IsArray()) Throw(13);
    Dimension(a, *a[0].RawArray());
    return Value::Long(0);
}

Value ArrayOf(BuiltinContext&, Args a) {
    std::vector<Value> values;
    values.reserve(a.size());
    for (const Value& v : a)
        values.push_back(v.Copy());
    return MakeArray(std::move(values));
}

// --- the user and the system
// ---------------------------------------------------------------------------------------------

Value MsgBox(BuiltinContext& c, Args a) {
    const QString prompt = a[0].IsNull() ? QString() : a[0].ToString();
    const std::int32_t style = Given(a, 1) ? a[1].ToLong() : 0;
    const QString title = Given(a, 2) && !a[2].IsEmpty() ? a[2].ToString() : QStringLiteral("VBScript");
    static constexpr Buttons kButtons[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                           Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
    const int buttons = style & 0x7;
    if (buttons > 5) Throw(5);
    Icon icon = Icon::None;
    switch (style & 0x70) {
        case 16:
            icon = Icon::Error;
            break;
        case 32:
            icon = Icon::Question;
            break;
        case 48:
            icon = Icon::Warning;
            break;
        case 64:
            icon = Icon::Information;
            break;
        default:
            break;
    }
    const Answer answer = Questions::Current().Message(c.owner, prompt, title, kButtons[buttons], icon);
    return Value::Integer(static_cast<std::int16_t>(answer));
}

Value InputBox(BuiltinContext& c, Args a) {
    const QString prompt = a[0].ToString();
    const QString title = Given(a, 1) && !a[1].IsEmpty() ? a[1].ToString() : QStringLiteral("VBScript");
    const QString initial = Given(a, 2) ? a[2].ToString() : QString();
    const std::optional<QString> typed = Questions::Current().InputText(c.owner, prompt, title, initial);
    return Value::String(typed.value_or(QString()));
}

Value CreateObject(BuiltinContext& c, Args a) {
    const QString progId = a[0].ToString();
    std::shared_ptr<Object> object = c.createObject ? c.createObject(progId) : nullptr;
    if (object == nullptr)
        throw ScriptError::Language(429, ErrorDescription(429) + QStringLiteral(": '%1'").arg(progId));
    return Value::ObjectOf(std::move(object));
}

constexpr int kMany = 1 << 16;

constexpr Builtin kBuiltins[] = {
    {"len", 1, 1, Len},
    {"left", 2, 2, Left},
    {"right", 2, 2, Right},
    {"mid", 2, 3, Mid},
    {"instr", 2, 4, InStr},
    {"instrrev", 2, 4, InStrRev},
    {"replace", 3, 6, Replace},
    {"split", 1, 4, Split},
    {"join", 1, 2, Join, true},
    {"trim", 1, 1, Trim},
    {"ltrim", 1, 1, LTrim},
    {"rtrim", 1, 1, RTrim},
    {"ucase", 1, 1, UCase},
    {"lcase", 1, 1, LCase},
    {"space", 1, 1, Space},
    {"string", 2, 2, StringOf},
    {"strcomp", 2, 3, StrComp},
    {"chr", 1, 1, Chr},
    {"asc", 1, 1, Asc},
    {"chrw", 1, 1, ChrW},
    {"ascw", 1, 1, AscW},
    {"cint", 1, 1, CInt},
    {"clng", 1, 1, CLng},
    {"csng", 1, 1, CSng},
    {"cdbl", 1, 1, CDbl},
    {"cstr", 1, 1, CStr},
    {"cbool", 1, 1, CBool},
    {"cdate", 1, 1, CDate},
    {"hex", 1, 1, Hex},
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
    {"now", 0, 0, Now},
    {"date", 0, 0, DateNow},
    {"time", 0, 0, TimeNow},
    {"timer", 0, 0, Timer},
    {"dateadd", 3, 3, DateAdd},
    {"datediff", 3, 5, DateDiff},
    {"datepart", 2, 4, DatePart},
    {"year", 1, 1, Year},
    {"month", 1, 1, Month},
    {"day", 1, 1, Day},
    {"hour", 1, 1, Hour},
    {"minute", 1, 1, Minute},
    {"second", 1, 1, Second},
    {"weekday", 1, 2, Weekday},
    {"formatdatetime", 1, 2, FormatDateTime},
    {"formatnumber", 1, 5, FormatNumber},
    {"ubound", 1, 2, UBound, true},
    {"lbound", 1, 2, LBound, true},
    {"array", 0, kMany, ArrayOf, true},
    {"msgbox", 1, 5, MsgBox},
    {"inputbox", 1, 5, InputBox},
    {"createobject", 1, 2, CreateObject},
};

}  // namespace

const Builtin* FindBuiltin(const QString& lowered) {
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        for (const Builtin& b : kBuiltins)
            t.insert(QString::fromLatin1(b.name), &b);
        return t;
    }();
    return table.value(lowered, nullptr);
}

const Value* FindConstant(const QString& lowered) {
    static const QHash<QString, Value> table = [] {
        QHash<QString, Value> t;
        const auto number = [&](const char* name, std::int32_t v) {
            t.insert(QString::fromLatin1(name),
                     v >= -32768 && v <= 32767 ? Value::Integer(static_cast<std::int16_t>(v)) : Value::Long(v));
        };
        const auto text = [&](const char* name, QString v) { t.insert(QString::fromLatin1(name), Value::String(v)); };
        text("vbcr", QStringLiteral("\r"));
        text("vblf", QStringLiteral("\n"));
        text("vbcrlf", QStringLiteral("\r\n"));
        text("vbnewline", QStringLiteral("\r\n"));
        text("vbtab", QStringLiteral("\t"));
        text("vbnullstring", QString());
        text("vbnullchar", QString(QChar(0)));
        text("vbformfeed", QStringLiteral("\f"));
        text("vbverticaltab", QStringLiteral("\v"));
        t.insert(QStringLiteral("vbtrue"), Value::Integer(-1));
        t.insert(QStringLiteral("vbfalse"), Value::Integer(0));
        static constexpr std::pair<const char*, std::int32_t> kNumbers[] = {
            {"vbbinarycompare", 0},
            {"vbtextcompare", 1},
            {"vbokonly", 0},
            {"vbokcancel", 1},
            {"vbabortretryignore", 2},
            {"vbyesnocancel", 3},
            {"vbyesno", 4},
            {"vbretrycancel", 5},
            {"vbcritical", 16},
            {"vbquestion", 32},
            {"vbexclamation", 48},
            {"vbinformation", 64},
            {"vbdefaultbutton1", 0},
            {"vbdefaultbutton2", 256},
            {"vbdefaultbutton3", 512},
            {"vbok", 1},
            {"vbcancel", 2},
            {"vbabort", 3},
            {"vbretry", 4},
            {"vbignore", 5},
            {"vbyes", 6},
            {"vbno", 7},
            {"vbempty", 0},
            {"vbnull", 1},
            {"vbinteger", 2},
            {"vblong", 3},
            {"vbsingle", 4},
            {"vbdouble", 5},
            {"vbcurrency", 6},
            {"vbdate", 7},
            {"vbstring", 8},
            {"vbobject", 9},
            {"vberror", 10},
            {"vbboolean", 11},
            {"vbvariant", 12},
            {"vbbyte", 17},
            {"vbarray", 8192},
            {"vbgeneraldate", 0},
            {"vblongdate", 1},
            {"vbshortdate", 2},
            {"vblongtime", 3},
            {"vbshorttime", 4},
            {"vbusesystemdayofweek", 0},
            {"vbsunday", 1},
            {"vbmonday", 2},
            {"vbtuesday", 3},
            {"vbwednesday", 4},
            {"vbthursday", 5},
            {"vbfriday", 6},
            {"vbsaturday", 7},
            {"vbusesystem", 0},
            {"vbfirstjan1", 1},
            {"vbfirstfourdays", 2},
            {"vbfirstfullweek", 3},
            {"vbusedefault", -2},
            {"vbobjecterror", -2147221504},
        };
        for (auto [name, v] : kNumbers)
            number(name, v);
        return t;
    }();
    const auto it = table.constFind(lowered);
    return it == table.constEnd() ? nullptr : &*it;
}

}  // namespace tv::script
