// When an alarm clock rings: its first moment, the steps after it and the moment of each firing as the outputs tell
// it. Plain functions of local time, so that days, daylight-saving changes and month ends are computed and tested
// without a component.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>

namespace jov::services {

enum class Repeat : std::int32_t { Once = 0, Hourly, Daily, Weekly, Monthly, Interval };

struct AlarmSettings {
    Repeat repeat = Repeat::Weekly;
    bool afterDelay = false;  // start a delay after the run starts rather than at the first moment
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t intervalSeconds = 5;
    std::int64_t delaySeconds = 5;
};

// How the firings follow each other: a fixed step of milliseconds, a number of local calendar days (so that a daily
// alarm keeps its time of day across daylight-saving changes), or none.
struct AlarmPlan {
    QDateTime first;            // the first firing
    std::int64_t stepMs = 0;    // hourly and interval alarms
    std::int32_t stepDays = 0;  // daily, weekly and monthly alarms (the last two filter the days)
    QTime timeOfDay;            // of the day plans: the time every firing keeps
};

// The plan that arming makes at `now`; none when the first moment cannot be built (a year before 1900 or a date
// that does not exist). A first moment in the past moves on by whole steps to the first one after `now`; a one-shot
// alarm in the past rings at once.
std::optional<AlarmPlan> PlanAlarm(const AlarmSettings& settings, const QDateTime& now);

// The firing after `previous` and after `now`: whole steps on from `previous`, calendar days at the plan's time of
// day for the day plans; an invalid moment for a one-shot alarm.
QDateTime NextFiring(const AlarmPlan& plan, const QDateTime& previous, const QDateTime& now);

// Whether a firing at local time `at` rings: weekly ones on their weekday (1 = Sunday .. 7 = Saturday), monthly ones
// on their day of the month, the others always.
bool Rings(Repeat repeat, int weekday, int day, const QDateTime& at);

// Days since 1899-12-30 of the local date and time.
double ToOleDate(const QDateTime& at);

// The day count of a month, 30 for a month that does not exist.
int DaysInMonth(int year, int month);

}  // namespace jov::services
