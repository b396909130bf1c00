// When an alarm clock rings, alone: catching up from a past first moment by whole steps, calendar days across
// daylight-saving changes, the weekday and month-day filters, moments that cannot be built and the DATE value.
#include "components/services/JovAlarmClock/alarm_schedule.h"

#include "tests/components/services/local_zone.h"

namespace {

using namespace jov::services;

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

AlarmSettings At(Repeat repeat, const QDateTime& first) {
    return {.repeat = repeat,
            .year = first.date().year(),
            .month = first.date().month(),
            .day = first.date().day(),
            .hour = first.time().hour(),
            .minute = first.time().minute(),
            .second = first.time().second()};
}

class AlarmSchedule : public InCentralEurope {};

TEST_F(AlarmSchedule, APastFirstMomentMovesOnByWholeSteps) {
    const QDateTime now = Local(2024, 3, 12, 13, 40);
    const auto hourly = PlanAlarm(At(Repeat::Hourly, Local(2024, 3, 10, 10, 15)), now);
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->first, Local(2024, 3, 12, 14, 15));

    // Seven seconds from 1900 on: some four hundred million steps, taken at once.
    AlarmSettings seven = At(Repeat::Interval, Local(1900, 1, 1));
    seven.intervalSeconds = 7;
    const auto plan = PlanAlarm(seven, now);
    ASSERT_TRUE(plan);
    const std::int64_t since = Local(1900, 1, 1).msecsTo(plan->first);
    EXPECT_EQ(since % 7000, 0);
    EXPECT_GT(plan->first, now);
    EXPECT_LE(now.msecsTo(plan->first), 7000);

    // An interval beyond 32 bits of milliseconds.
    AlarmSettings long_ = At(Repeat::Interval, Local(2024, 3, 1));
    long_.intervalSeconds = 4'000'000'000;
    const auto far = PlanAlarm(long_, now);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->first, Local(2024, 3, 1).addSecs(4'000'000'000)) << "one step on";
    EXPECT_EQ(NextFiring(*far, far->first, far->first).toSecsSinceEpoch() - far->first.toSecsSinceEpoch(),
              4'000'000'000);

    const auto daily = PlanAlarm(At(Repeat::Daily, Local(2024, 1, 1, 9)), Local(2024, 6, 15, 10));
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->first, Local(2024, 6, 16, 9));
    const auto sameDay = PlanAlarm(At(Repeat::Daily, Local(2024, 1, 1, 9)), Local(2024, 6, 15, 8));
    EXPECT_EQ(sameDay->first, Local(2024, 6, 15, 9));

    const auto once = PlanAlarm(At(Repeat::Once, Local(2024, 3, 1)), now);
    ASSERT_TRUE(once);
    EXPECT_LT(once->first, now) << "a one-shot alarm in the past rings at once";
    EXPECT_FALSE(NextFiring(*once, once->first, now).isValid());
}

TEST_F(AlarmSchedule, DaysKeepTheirTimeAcrossDaylightSavingChanges) {
    const auto plan = PlanAlarm(At(Repeat::Daily, Local(2024, 3, 30, 9)), Local(2024, 3, 29));
    ASSERT_TRUE(plan);
    const QDateTime spring = NextFiring(*plan, plan->first, plan->first);
    EXPECT_EQ(spring, Local(2024, 3, 31, 9));
    EXPECT_EQ(plan->first.secsTo(spring), 23 * 3600);

    const auto autumn = PlanAlarm(At(Repeat::Weekly, Local(2024, 10, 26, 9)), Local(2024, 10, 1));
    const QDateTime after = NextFiring(*autumn, autumn->first, autumn->first);
    EXPECT_EQ(autumn->first.secsTo(after), 25 * 3600);
    EXPECT_EQ(after.time(), QTime(9, 0));

    // A late firing goes on from now, at the same time of day.
    EXPECT_EQ(NextFiring(*plan, plan->first, Local(2024, 4, 10, 12)), Local(2024, 4, 11, 9));
    // Hourly steps are hours of real time.
    const auto hourly = PlanAlarm(At(Repeat::Hourly, Local(2024, 3, 31, 1, 30)), Local(2024, 3, 31));
    EXPECT_EQ(NextFiring(*hourly, hourly->first, hourly->first), Local(2024, 3, 31, 3, 30));
}

TEST_F(AlarmSchedule, FiltersAndMomentsThatCannotBeBuilt) {
    // 2024-03-11 was a Monday (2); the 31st exists in May but not in April.
    EXPECT_TRUE(Rings(Repeat::Weekly, 2, 1, Local(2024, 3, 11, 10)));
    EXPECT_FALSE(Rings(Repeat::Weekly, 2, 11, Local(2024, 3, 12, 10)));
    EXPECT_TRUE(Rings(Repeat::Weekly, 1, 1, Local(2024, 3, 17, 10))) << "Sunday is 1";
    EXPECT_FALSE(Rings(Repeat::Monthly, 1, 31, Local(2024, 4, 30)));
    EXPECT_TRUE(Rings(Repeat::Monthly, 1, 31, Local(2024, 5, 31)));
    EXPECT_TRUE(Rings(Repeat::Daily, 3, 5, Local(2024, 5, 31)));

    EXPECT_FALSE(PlanAlarm(At(Repeat::Daily, Local(1899, 12, 31)), Local(2024, 1, 1)));
    AlarmSettings february30 = At(Repeat::Daily, Local(2024, 2, 1));
    february30.day = 30;
    EXPECT_FALSE(PlanAlarm(february30, Local(2024, 1, 1)));

    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 13), 30);
}

TEST_F(AlarmSchedule, DelayAndDate) {
    AlarmSettings delayed = At(Repeat::Daily, Local(1900, 1, 1));
    delayed.afterDelay = true;
    delayed.delaySeconds = 600;
    const QDateTime now = Local(2024, 5, 2, 23, 55);
    const auto plan = PlanAlarm(delayed, now);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->first, Local(2024, 5, 3, 0, 5));
    EXPECT_EQ(NextFiring(*plan, plan->first, plan->first), Local(2024, 5, 4, 0, 5));

    // 2024-01-01 is day 45292 of the DATE scale, whatever the zone's offset.
    EXPECT_DOUBLE_EQ(ToOleDate(Local(2024, 1, 1, 12)), 45292.5);
    EXPECT_DOUBLE_EQ(ToOleDate(Local(2024, 7, 1, 6)), 45474.25);
}

}  // namespace
