// The built-in functions on dates and times: now, their parts, adding, differences and FormatDateTime.
#include "platform/script/builtins_support.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace tv::script {

namespace {

// The Julian day of 30 December 1899, day 0 of OLE dates. 1 January 1900 is Julian day 2415021 and
// so OLE day 2.
constexpr qint64 kOleDayZero = 2415019;

// --- dates
// -----------------------------------------------------------------------------------------------------------------

struct Moment {
    QDate date;
    int seconds = 0;  // of the day
};

// Takes an OLE date apart into its day and whole seconds. The fraction counts forward from
// midnight even when the day is negative: -1.25 is day -1, 29 December 1899, with 0.25 * 86400 =
// 21600 seconds, 06:00.
Moment Split(double ole) {
    double days = std::trunc(ole);
    qint64 s = std::llround(std::fabs(ole - days) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which become second 0 of day 2.
    // The hour, minute and second functions rely on seconds staying below 86400.
    if (s >= 86400) {
        s -= 86400;
        days += ole < 0 ? -1 : 1;
    }
    return {QDate::fromJulianDay(kOleDayZero + static_cast<qint64>(days)), static_cast<int>(s)};
}

// The reverse of Split: before day 0 the time is subtracted, so 29 December 1899 06:00 is -1 -
// 0.25 = -1.25. An invalid date, such as QDate gives when addDays leaves its range, ends here in
// error 5.
double Join(QDate date, double seconds) {
    if (!date.isValid()) Throw(5);
    const double days = static_cast<double>(date.toJulianDay() - kOleDayZero);
    const double fraction = seconds / 86400.0;
    return days < 0 ? days - fraction : days + fraction;
}

// A date within the language's years, or error 5.
Value InRange(double ole) {
    // The lower bound lies a day further down because a time on a negative day is subtracted from
    // it. Written as a negated test, the condition refuses a NaN too.
    if (!(ole > kEarliestDate - 1 && ole < kLatestDate)) Throw(5);
    return Value::Date(ole);
}

// Functions that answer Null for a Null date must test for it before they call this.
Moment MomentOf(const Value& v) {
    NotNull(v);
    return Split(v.ToDate());
}

// Keeps the milliseconds of the clock; Split is what rounds to whole seconds.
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
    // One reading of the clock serves both terms, so the whole days and the fraction belong to the
    // same instant, even around midnight.
    const double now = OleNow();
    return Value::Date(now - std::trunc(now));
}
Value Timer(BuiltinContext&, Args) {
    return Value::Single(static_cast<float>(SecondsOfDay()));
}

Value Year(BuiltinContext&, Args a) {
    // A Null date gives Null here and in the five functions below, without reaching MomentOf.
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
    // Adding 7 keeps the remainder from going negative: a Sunday (1) in a week that starts on
    // Monday (2) gives (1 - 2 + 7) % 7 + 1 = 7.
    return (sundayBased - firstDay + 7) % 7 + 1;
}

Value Weekday(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    // Leaving the first day out means Sunday, while an explicit 0 goes on to WeekdayOf and means
    // Monday.
    const int first = Given(a, 1) ? a[1].ToLong() : 1;
    return Value::Integer(static_cast<std::int16_t>(WeekdayOf(MomentOf(a[0]).date, first)));
}

// DayOfYear, Day and Weekday are the same step in DateAdd but different questions in DatePart, and
// Weekday counts whole weeks in DateDiff.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Case does not matter. "m" is the month and "n" the minute, "y" the day of the year and "yyyy"
// the year; an unknown text is error 5.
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
    // Counting months from year 0 makes the carry into the year plain division. 31 January 2024
    // plus 1 month is 24289: year 2024, remainder 1, so February, and the day is cut from 31 to
    // 29.
    const std::int64_t total = date.year() * 12LL + (date.month() - 1) + months;
    // Checked before the narrowing to int and the QDate below; the limits are January of year 100
    // and December of year 9999.
    if (total < 100 * 12 || total > 9999 * 12 + 11) Throw(5);
    const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    const int day = std::min(date.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

Value DateAdd(BuiltinContext&, Args a) {
    const Interval interval = IntervalOf(a[0]);
    // Null is an error here, whereas DateDiff and DatePart answer Null for a Null date.
    if (a[1].IsNull() || a[2].IsNull()) Throw(94);
    // Held in 64 bits so that the multiplications by 12, 7 or 3600 below cannot overflow.
    const std::int64_t n = a[1].ToLong();
    const Moment m = MomentOf(a[2]);
    switch (interval) {
        case Interval::Year:
            return InRange(Join(AddMonths(m.date, n * 12), m.seconds));
        case Interval::Quarter:
            return InRange(Join(AddMonths(m.date, n * 3), m.seconds));
        case Interval::Month:
            return InRange(Join(AddMonths(m.date, n), m.seconds));
        case Interval::DayOfYear:
        case Interval::Day:
        case Interval::Weekday:
            return InRange(Join(m.date.addDays(n), m.seconds));
        case Interval::Week:
            return InRange(Join(m.date.addDays(n * 7), m.seconds));
        default: {
            const std::int64_t unit = interval == Interval::Hour ? 3600 : interval == Interval::Minute ? 60 : 1;
            const std::int64_t seconds = m.seconds + n * unit;
            // Division rounded down, so the seconds left over are never negative. 01:00 less 2
            // hours is -3600 seconds: days is -1 and 82800 seconds remain, 23:00 of the day
            // before.
            const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
            return InRange(Join(m.date.addDays(days), static_cast<double>(seconds - days * 86400)));
        }
    }
}

// The start of the week that holds a date, the week beginning on `firstDay`.
QDate WeekStart(QDate date, int firstDay) {
    // The weekday runs from 1 to 7, so the date moves back by 0 to 6 days: a Wednesday is day 4 of
    // a week from Sunday and moves back 3.
    return date.addDays(1 - WeekdayOf(date, firstDay));
}

// Apart from "w", the units count boundaries crossed, not time elapsed: from 31 December to 1
// January is one year, and from 10:59 to 11:00 one hour. The result is negative when the second
// date is the earlier.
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
            // Quarters are numbered through the years: November 2023 is 2023 * 4 + 3 and February
            // 2024 is 2024 * 4 + 0, a difference of 1.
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
            // Counts week starts passed, so from a Saturday to the next day is 1 in a week from
            // Sunday, where "w" gives 0.
            r = (WeekStart(y.date, first).toJulianDay() - WeekStart(x.date, first).toJulianDay()) / 7;
            break;
        case Interval::Hour:
            // Each time is cut to whole hours before the subtraction; dividing the difference
            // instead would count elapsed hours.
            r = days * 24 + y.seconds / 3600 - x.seconds / 3600;
            break;
        case Interval::Minute:
            r = days * 1440 + y.seconds / 60 - x.seconds / 60;
            break;
        case Interval::Second:
            r = days * 86400 + y.seconds - x.seconds;
            break;
    }
    // Seconds outgrow a Long after about 68 years, so a larger count is returned as a Double.
    return std::llabs(r) <= 2147483647 ? Value::Long(static_cast<std::int32_t>(r)) : Value::Double(double(r));
}

// The Julian day on which the first week of a year starts: the week that holds 1 January (rule 1), the first with
// at least four days of the year (rule 2; 0, the system's, is this one too) or the first whole one (rule 3).
qint64 FirstWeek(int year, int firstDay, int rule) {
    const QDate jan1(year, 1, 1);
    const qint64 start = WeekStart(jan1, firstDay).toJulianDay();
    // From 0 to 6: the days of the week of 1 January that still belong to the old year.
    const qint64 daysBefore = jan1.toJulianDay() - start;
    switch (rule) {
        case 1:
            return start;
        case 3:
            return daysBefore == 0 ? start : start + 7;
        default:
            // What remains of the seven days lies in the new year. With weeks from Monday, a 1
            // January on Thursday leaves 4 days and its week counts; on Friday it leaves 3 and the
            // next week is the first.
            return 7 - daysBefore >= 4 ? start : start + 7;
    }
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
            // Leaving the rule out means 1, the week of 1 January; an explicit 0 takes the default
            // branch of FirstWeek.
            const int rule = Given(a, 3) ? a[3].ToLong() : 1;
            if (rule < 0 || rule > 3) Throw(5);
            const qint64 start = WeekStart(m.date, first).toJulianDay();
            qint64 firstWeek = FirstWeek(m.date.year(), first, rule);
            // A day before the first week of its year belongs to the last week of the year before.
            if (start < firstWeek) firstWeek = FirstWeek(m.date.year() - 1, first, rule);
            // Both are starts of weeks with the same first day, so the division is exact. For 10
            // January 2024 with the defaults, the weeks start on 7 January and 31 December: 7 / 7
            // + 1 = 2.
            r = static_cast<int>((start - firstWeek) / 7 + 1);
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
            // The single quotes keep the letters after the year as literal text in the format.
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

// Reads a part of DateSerial or TimeSerial through the Integer conversion, as CInt does, not
// through ToLong.
std::int32_t Whole(const Value& v) {
    NotNull(v);
    return v.ToInteger();
}

// DateSerial(year, month, day): months and days beyond their range carry into the year and the month; a year of
// 0 to 99 is one of 1900 to 1999.
Value DateSerial(BuiltinContext&, Args a) {
    std::int64_t year = Whole(a[0]);
    const std::int64_t month = Whole(a[1]), day = Whole(a[2]);
    if (year >= 0 && year <= 99) year += 1900;
    const std::int64_t months = year * 12 + (month - 1);
    // Rounded down so that the month stays within 1 to 12. Month 0 of 2024 makes 24287 months:
    // year 2023, and 24287 - 24276 + 1 = 12, December.
    const std::int64_t y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999) Throw(5);
    const QDate first(static_cast<int>(y), m, 1);
    // Day 0 is the last day of the month before: for March 2024 it is 29 February. A large day
    // count can still leave the permitted years, hence the second range check.
    return InRange(Join(first.addDays(day - 1), 0));
}

// The OLE date of so many seconds from 30 December 1899 midnight, the time counted forward within its day.
double FromSeconds(double seconds) {
    // Rounding down keeps the rest from 0 up to a day: -3600 seconds are day -1 with 82800 left,
    // 29 December 1899 23:00.
    const double days = std::floor(seconds / 86400.0);
    const double rest = seconds - days * 86400.0;
    return Join(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), rest);
}

// TimeSerial(hour, minute, second): each may run beyond its range and carries into the next.
Value TimeSerial(BuiltinContext&, Args a) {
    // TimeSerial(1, 90, 0) is 3600 + 5400 = 9000 seconds, 02:30; 25 hours run on to 01:00 of day
    // 1.
    const double seconds = Whole(a[0]) * 3600.0 + Whole(a[1]) * 60.0 + Whole(a[2]);
    return InRange(FromSeconds(seconds));
}

Value DateValue(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    // Truncation, not rounding down, keeps the day of a negative date: -1.25 becomes -1, where
    // floor would give -2, a day earlier.
    return Value::Date(std::trunc(a[0].ToDate()));
}

Value TimeValue(BuiltinContext&, Args a) {
    if (a[0].IsNull()) return Value::Null();
    const double ole = a[0].ToDate();
    // The sign is dropped because a negative date still counts its time forward: -1.25 gives 0.25,
    // 06:00.
    return Value::Date(std::fabs(ole - std::trunc(ole)));
}

// A date, or a text that reads as a date of the language's years.
Value IsDate(BuiltinContext&, Args a) {
    if (a[0].type() == Type::Date) return Value::Boolean(true);
    // A number is not a date here, although CDate accepts one for conversion.
    if (!a[0].IsString()) return Value::Boolean(false);
    const std::optional<double> d = ParseDateText(a[0].RawString());
    // The same limits as in InRange; the test of d comes first because an unreadable text leaves
    // it empty.
    return Value::Boolean(d && *d > kEarliestDate - 1 && *d < kLatestDate);
}

bool Abbreviated(Args a, std::size_t i) {
    if (!Given(a, i)) return false;
    NotNull(a[i]);
    return a[i].ToBoolean();
}

Value MonthName(BuiltinContext& c, Args a) {
    NotNull(a[0]);
    const std::int32_t month = a[0].ToLong();
    if (month < 1 || month > 12) Throw(5);
    const QLocale locale = LocaleOf(c);
    // The standalone form is the name as it stands without a day beside it; languages such as
    // Russian inflect the month within a full date.
    return Value::String(
        locale.standaloneMonthName(month, Abbreviated(a, 1) ? QLocale::ShortFormat : QLocale::LongFormat));
}

// WeekdayName(weekday[, abbreviate[, first day]]): the weekday counts from the first day, Sunday unless given.
Value WeekdayName(BuiltinContext& c, Args a) {
    NotNull(a[0]);
    const std::int32_t weekday = a[0].ToLong();
    std::int32_t first = 1;
    if (Given(a, 2)) {
        NotNull(a[2]);
        first = a[2].ToLong();
        if (first == 0) first = 2;  // the system's week starts on Monday
    }
    if (weekday < 1 || weekday > 7 || first < 1 || first > 7) Throw(5);
    // Both numbers are brought to base 0 before adding: weekday 7 of a week from Monday (2) is (1
    // + 6) % 7 = 0, Sunday, which Qt numbers 7.
    const int sundayBased = (first - 1 + weekday - 1) % 7;  // 0 is Sunday
    const int qtDay = sundayBased == 0 ? 7 : sundayBased;   // 1 is Monday
    const QLocale locale = LocaleOf(c);
    return Value::String(
        locale.standaloneDayName(qtDay, Abbreviated(a, 1) ? QLocale::ShortFormat : QLocale::LongFormat));
}

// The functions read their required arguments without checking the count, so the fewest given here
// must cover each unguarded index. Names must be in lower case, as the lookup takes them. Only
// IsDate receives objects and arrays as given, so that it can answer False for them.
constexpr Builtin kDateBuiltins[] = {
    {"dateserial", 3, 3, DateSerial},
    {"timeserial", 3, 3, TimeSerial},
    {"datevalue", 1, 1, DateValue},
    {"timevalue", 1, 1, TimeValue},
    {"isdate", 1, 1, IsDate, true},
    {"monthname", 1, 2, MonthName},
    {"weekdayname", 1, 3, WeekdayName},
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
};

}  // namespace

// The span views a constant table of static lifetime, so it stays valid for as long as the program
// runs.
std::span<const Builtin> DateBuiltins() {
    return kDateBuiltins;
}

}  // namespace tv::script
