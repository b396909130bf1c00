// When an alarm clock rings.
#include "components/services/JovAlarmClock/alarm_schedule.h"

#include <QTimeZone>

#include <algorithm>

namespace jov::services {

namespace {

// A local date and time. One that a change to summer time skipped is read with the offset in force before the
// change, so that it falls as long after the change as it lay after the skipped hour's start: a daily alarm at 02:30
// rings at 03:30 on that day rather than not at all.
QDateTime LocalMoment(QDate date, QTime time) {
    QDateTime moment(date, time);
    if (moment.isValid() || !date.isValid() || !time.isValid()) return moment;
    const int before = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, QTimeZone(before)).toLocalTime();
}

}  // namespace

std::optional<AlarmPlan> PlanAlarm(const AlarmSettings& s, const QDateTime& now) {
    AlarmPlan plan;
    switch (s.repeat) {
        case Repeat::Once:
            break;
        case Repeat::Hourly:
            plan.stepMs = std::int64_t{3600} * 1000;
            break;
        case Repeat::Interval:
            plan.stepMs = s.intervalSeconds * 1000;
            break;
        case Repeat::Daily:
        case Repeat::Weekly:
        case Repeat::Monthly:
            plan.stepDays = 1;
            break;
    }
    const QDateTime local = now.toLocalTime();
    if (s.afterDelay) {
        plan.first = local.addMSecs(s.delaySeconds * 1000);
        plan.timeOfDay = plan.first.time();
        return plan;
    }
    const QDate date(s.year, s.month, s.day);
    const QTime time(s.hour, s.minute, s.second);
    if (s.year < 1900 || !date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime first = LocalMoment(date, time);
    if (!first.isValid()) return std::nullopt;
    plan.first = first;
    plan.timeOfDay = time;
    if (s.repeat == Repeat::Once || first > local) return plan;
    // Whole steps to the first firing after now, by division rather than step by step.
    if (plan.stepMs > 0) {
        const std::int64_t behind = first.msecsTo(local);
        plan.first = first.addMSecs((behind / plan.stepMs + 1) * plan.stepMs);
    } else if (plan.stepDays > 0) {
        QDateTime next = LocalMoment(local.date(), time);
        if (next <= local) next = LocalMoment(local.date().addDays(1), time);
        plan.first = next;
    }
    return plan;
}

QDateTime NextFiring(const AlarmPlan& plan, const QDateTime& previous, const QDateTime& now) {
    if (plan.stepMs > 0) {
        const std::int64_t behind = std::max<std::int64_t>(0, previous.msecsTo(now));
        return previous.addMSecs((behind / plan.stepMs + 1) * plan.stepMs);
    }
    if (plan.stepDays > 0) {
        // The plan's time of day, so that an hour that a change skipped is not carried on.
        const QDateTime local = now.toLocalTime();
        const QDate day = std::max(previous.toLocalTime().date().addDays(plan.stepDays), local.date());
        QDateTime next = LocalMoment(day, plan.timeOfDay);
        if (next <= local) next = LocalMoment(day.addDays(plan.stepDays), plan.timeOfDay);
        return next;
    }
    return {};
}

bool Rings(Repeat repeat, int weekday, int day, const QDateTime& at) {
    const QDate date = at.toLocalTime().date();
    switch (repeat) {
        case Repeat::Weekly:
            return date.dayOfWeek() % 7 + 1 == weekday;
        case Repeat::Monthly:
            return date.day() == day;
        case Repeat::Once:
        case Repeat::Hourly:
        case Repeat::Daily:
        case Repeat::Interval:
            return true;
    }
    return false;
}

double ToOleDate(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return 25569.0 + static_cast<double>(asUtc.toMSecsSinceEpoch()) / 86400000.0;
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 30;
    return QDate(year, month, 1).daysInMonth();
}

}  // namespace jov::services
