// Dates as the date components write them.
#include "components/scalar/common/date_text.h"

#include "platform/files/numbers.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace jov::dates {

namespace {

const std::array<const char*, 12> kNominative{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const std::array<const char*, 12> kGenitive{"Января", "Февраля", "Марта",    "Апреля",  "Мая",    "Июня",
                                            "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};

// The OLE date range in whole days from 1899-12-30.
constexpr double kFirstDay = -657434.0;  // 0100-01-01
constexpr double kLastDay = 2958465.0;   // 9999-12-31
const QDate kEpoch(1899, 12, 30);

constexpr std::int64_t kSecondsPerDay = 86400;

// How many decimals a precision has as "%f" writes it with its trailing zeros dropped.
int DecimalsOf(double precision) {
    const QString text = tv::FormatFixed(precision);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) return 0;
    qsizetype end = text.size();
    while (end > point + 1 && text[end - 1] == u'0')
        --end;
    return static_cast<int>(end - point - 1);
}

}  // namespace

QString MonthName(int month, bool genitive) {
    if (month < 1 || month > 12) return {};
    return QString::fromUtf8((genitive ? kGenitive : kNominative)[static_cast<std::size_t>(month - 1)]);
}

QString DayMonthYear(const QDate& date) {
    return QString::asprintf("%02d.%02d.%02d", date.day(), date.month(), date.year());
}

QDate ShiftedDate(const QDate& date, int months, int years) {
    const int total = date.month() + months;
    const int year = date.year() + years + (total > 12 ? 1 : 0);
    const int month = total > 12 ? total - 12 : total;
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(date.day(), first.daysInMonth()));
}

QString FormatDate(double value, bool withDate, double precision) {
    QString invalid = QStringLiteral("Invalid DateTime");
    if (!std::isfinite(value)) return invalid;
    if (withDate && (value < kFirstDay || value >= kLastDay + 1)) return invalid;
    // Without the date only the time of day counts, also for a day beyond the calendar.
    const double magnitude = withDate ? std::fabs(value) : std::fmod(std::fabs(value), 1.0);

    // Everything is counted in units of the precision's last decimal, so that rounding happens once and the split
    // into days, hours, minutes, seconds and the fraction is exact.
    const bool fractional = precision > 0 && precision < 1;
    const int decimals = fractional ? DecimalsOf(precision) : 0;
    const std::int64_t unitsPerSecond = static_cast<std::int64_t>(std::llround(std::pow(10.0, decimals)));
    const std::int64_t stepUnits =
        fractional ? std::max<std::int64_t>(1, std::llround(precision * static_cast<double>(unitsPerSecond))) : 1;
    const double stepDays = static_cast<double>(stepUnits) / static_cast<double>(unitsPerSecond * kSecondsPerDay);
    const std::int64_t steps = std::llround(magnitude / stepDays);
    const std::int64_t units = steps * stepUnits;
    const std::int64_t unitsPerDay = unitsPerSecond * kSecondsPerDay;

    const std::int64_t days = units / unitsPerDay;
    std::int64_t rest = units % unitsPerDay;
    const std::int64_t fraction = rest % unitsPerSecond;
    rest /= unitsPerSecond;
    const int seconds = static_cast<int>(rest % 60);
    const int minutes = static_cast<int>(rest / 60 % 60);
    const int hours = static_cast<int>(rest / 3600);

    QString text;
    if (withDate) {
        const QDate date = kEpoch.addDays(value < 0 ? -days : days);
        if (!date.isValid() || date.year() > 9999) return invalid;
        text = DayMonthYear(date).append(u' ');
    }
    text += QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
    if (fractional) text += QString::asprintf(".%0*lld", decimals, static_cast<long long>(fraction));
    return text;
}

}  // namespace jov::dates
