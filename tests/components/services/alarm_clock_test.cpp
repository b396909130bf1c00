// The alarm clock on the rig: its defaults and refused settings, alarms at intervals, after a delay and once, days
// stepped across a daylight-saving change and month ends, the switch, and its settings through a saved project.
#include "tests/support/rig.h"

#include "platform/window/clock.h"
#include "tests/components/services/local_zone.h"

#include <QTimeZone>

#include <cmath>

namespace {

// Exact 24-hour days for the waits. Across a daylight-saving change such a wait ends at another
// hour of the day than it began.
constexpr std::int64_t kDayMs = 86'400'000;

// Holds every test to a known zone and a manual clock, so the rings can be foretold to the second.
// The rig is a member and so is built before SetUp sets the clock; instances are made after it,
// inside the tests.
class AlarmClock : public InCentralEurope {
protected:
    // An ordinary day, so that no test meets a daylight-saving change that it does not choose.
    void SetUp() override {
        // Goes first, because the QDateTime below is local time and takes its meaning from the
        // zone in force.
        InCentralEurope::SetUp();
        tv::Clock::SetManualWallTime(QDateTime(QDate(2027, 5, 12), QTime(10, 20, 30, 250)));
    }
    // An alarm clock whose first moment is `first`, with texts as "ГГГГ-ММ-ДД ЧЧ:ММ:СС".
    rig::Instance& Make(const char* repeat, const QDateTime& first) {
        // FirstType keeps its default, the set time, so the First... fields count unless a test
        // changes it.
        rig::Instance& c = rig_.Make(u"JOV.AlarmClock.1");
        c.Set(u"OperationType", QString::fromUtf8(repeat));
        // Year first and fully numeric, the form that FromText parses; a change here must be made
        // there too.
        c.Set(u"DateInString", QStringLiteral("ГГГГ-ММ-ДД ЧЧ:ММ:СС"));
        // Year and month go before the day, since a day is checked against the month already set:
        // a 31st would be refused while a 30-day month stood. The settings hold whole seconds, so
        // the milliseconds of `first` are dropped: Now() at 10:20:30.250 gives 10:20:30, already
        // past.
        c.Set(u"FirstYear", first.date().year());
        c.Set(u"FirstMonth", first.date().month());
        c.Set(u"FirstDay", first.date().day());
        c.Set(u"FirstHour", first.time().hour());
        c.Set(u"FirstMinute", first.time().minute());
        c.Set(u"FirstSecond", first.time().second());
        return c;
    }
    static QDateTime Now() { return tv::Clock::WallNow().toLocalTime(); }
    static std::vector<QString> Texts(const rig::Instance& c) {
        std::vector<QString> texts;
        // A value that is not text becomes an empty string, so the count still matches the alarms
        // and comparisons of the content fail.
        for (const rig::Sent& s : c.SentOn(4))
            texts.push_back(s.typed && s.typed->Text() ? *s.typed->Text() : QString());
        return texts;
    }
    static QDateTime FromText(const QString& text) { return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"); }

    rig::Rig rig_;
};

TEST_F(AlarmClock, DefaultsAndRefusedSettings) {
    const QDateTime now = Now();
    rig::Instance& c = rig_.Make(u"JOV.AlarmClock.1");
    EXPECT_EQ(c.Get(u"OperationType")->ToText().value(), u"Раз в неделю");
    EXPECT_EQ(c.Get(u"FirstType")->ToText().value(), u"В заданное время");
    EXPECT_EQ(c.Get(u"DateInString")->ToText().value(), u"ДД.ММ.ГГГГ ЧЧ:ММ:СС");
    EXPECT_EQ(c.Get(u"FirstYear")->ToInt32().value(), now.date().year());
    EXPECT_EQ(c.Get(u"FirstHour")->ToInt32().value(), now.time().hour());
    const char* weekdays[] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
    // Qt counts weekdays from Monday as 1, hence the minus one: 12 May 2027 is a Wednesday, 3, at
    // index 2.
    EXPECT_EQ(c.Get(u"DayOfWeek")->ToText().value(), QString::fromUtf8(weekdays[now.date().dayOfWeek() - 1]));
    EXPECT_EQ(c.Get(u"IntervalInSec")->ToInt32().value(), 5);
    EXPECT_EQ(c.Get(u"DelayInSec")->ToInt32().value(), 5);
    EXPECT_EQ(c.Get(u"Activate")->ToBool().value(), true);
    EXPECT_EQ(c.Get(u"Beep")->ToBool().value(), false);
    // This list counts from 0 while SentOn and SendInt count from 1: Pins()[2] is pin 3, which
    // carries the DATE value.
    ASSERT_EQ(c.Pins().size(), 5u);
    EXPECT_EQ(c.Pins()[2].type, jov::PinType::OUT_DOUBLE);
    EXPECT_EQ(c.Pins()[4].type, jov::PinType::IN_MANAGE);

    // A text outside the list of choices, even an empty one, is refused and leaves the earlier
    // choice standing.
    c.Set(u"OperationType", QStringLiteral("Раз в год"));
    c.Set(u"FirstType", QStringLiteral(""));
    c.Set(u"DayOfWeek", QStringLiteral("Sunday"));
    EXPECT_EQ(c.Get(u"OperationType")->ToText().value(), u"Раз в неделю");
    EXPECT_EQ(c.Get(u"FirstType")->ToText().value(), u"В заданное время");

    c.Set(u"FirstMonth", 2);
    c.Set(u"FirstYear", 2024);
    c.Set(u"FirstDay", 29);
    EXPECT_EQ(c.Get(u"FirstDay")->ToInt32().value(), 29) << "2024 is a leap year";
    // The day goes back to 1 before the year changes, so that the refused 29 has a valid day to
    // fall back on.
    c.Set(u"FirstDay", 1);
    c.Set(u"FirstYear", 2023);
    c.Set(u"FirstDay", 29);
    EXPECT_EQ(c.Get(u"FirstDay")->ToInt32().value(), 1);
    for (auto [name, bad] : {std::pair{u"FirstMonth", 13},
                             {u"FirstMonth", 0},
                             {u"FirstHour", 24},
                             {u"FirstMinute", 60},
                             {u"FirstSecond", -1},
                             {u"FirstYear", 0},
                             {u"IntervalInSec", 0},
                             {u"DelayInSec", -5}}) {
        const auto before = c.Get(name)->ToInt32().value();
        c.Set(name, bad);
        EXPECT_EQ(c.Get(name)->ToInt32().value(), before) << QStringView(name).toString().toStdString();
    }
    // 4294967296 is 2^32, the first value too large. The double -1.0 is refused, though a negative
    // 32-bit integer is accepted below as the upper half of the range.
    for (const double beyond : {1e12, 4294967296.0, -1.0}) {
        c.Set(u"IntervalInSec", beyond);
        EXPECT_EQ(c.Get(u"IntervalInSec")->ToInt32().value(), 5) << beyond << " does not fit 32 unsigned bits";
    }
    // Unsigned 32 bits: the upper half is taken too, and its I4 form (as the getter gives it) means the same.
    c.Set(u"IntervalInSec", 3'000'000'000.0);
    // 3000000000 - 2^32 = -1294967296 is the number read here.
    const std::int32_t bits = c.Get(u"IntervalInSec")->ToInt32().value();
    EXPECT_EQ(static_cast<std::uint32_t>(bits), 3'000'000'000u);
    // Another value in between, so that the next check cannot pass on what was already stored.
    c.Set(u"IntervalInSec", 5);
    c.Set(u"IntervalInSec", bits);
    EXPECT_EQ(c.Get(u"IntervalInSec")->ToInt32().value(), bits);
    EXPECT_EQ(rig_.SaveAndOpen(c).Get(u"IntervalInSec")->ToInt32().value(), bits) << "through a project";
    c.Set(u"IntervalInSec", 4'294'967'295.0);
    EXPECT_EQ(c.Get(u"IntervalInSec")->ToInt32().value(), -1);
}

TEST_F(AlarmClock, EveryIntervalFromAPastFirstMoment) {
    // With the clock at 10:20:30.250 on 12 May 2027, the first moment is 10:20:32 on 7 April 2026.
    // The steps of 5 s then fall on seconds ending in 2 and 7, not on multiples of 5 s from the
    // start.
    const QDateTime past = Now().addDays(-400).addSecs(2);
    const QDateTime first(past.date(), QTime(past.time().hour(), past.time().minute(), past.time().second()));
    rig::Instance& c = Make("С заданным периодом", first);
    c.Set(u"IntervalInSec", 5);
    rig_.Wait(20'000);
    EXPECT_TRUE(c.SentOn(2).empty()) << "stopped";
    rig_.Run(true);
    const QDateTime start = Now();
    // Runs from 10:20:50.250 to 10:21:10.250, which holds the alarms at 10:20:52, 10:20:57,
    // 10:21:02 and 10:21:07.
    rig_.Wait(20'000);
    const auto texts = Texts(c);
    ASSERT_EQ(texts.size(), 4u);
    ASSERT_EQ(c.SentOn(2).size(), 8u) << "1 and 0 for each alarm";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QDateTime at = FromText(texts[i]);
        EXPECT_EQ(c.SentOn(2)[2 * i].AsInt(), 1);
        EXPECT_EQ(c.SentOn(2)[2 * i + 1].AsInt(), 0);
        EXPECT_EQ(first.secsTo(at) % 5, 0) << "whole steps from the first moment";
        EXPECT_GT(at.toSecsSinceEpoch(), start.toSecsSinceEpoch() - 1);
        // The DATE value is the same moment, in local time.
        const QDateTime asUtc(at.date(), at.time(), Qt::UTC);
        // 25569 is 1 January 1970 on the DATE scale. Reading the local clock face as UTC keeps the
        // zone's offset out of the sum; the tolerance is a second and a half, in days.
        EXPECT_NEAR(c.SentOn(3)[i].value, 25569.0 + asUtc.toSecsSinceEpoch() / 86400.0, 1.5 / 86400);
        if (i > 0) {
            EXPECT_EQ(FromText(texts[i - 1]).secsTo(at), 5);
        }
    }
}

TEST_F(AlarmClock, AfterADelayAndOnce) {
    rig::Instance& delayed = Make("Раз в сутки", Now());
    delayed.Set(u"FirstType", QStringLiteral("С заданной задержкой"));
    delayed.Set(u"DelayInSec", 600);
    rig::Instance& once = Make("Однократно", Now().addDays(-3));
    rig_.Run(true);
    rig_.Wait(1);
    EXPECT_EQ(once.SentOn(4).size(), 1u) << "a one-shot alarm in the past rings right after the start";
    // Together with the 1 ms before, 599.001 s have passed, just short of the delay of 600 s; the
    // next second crosses it.
    rig_.Wait(599'000);
    EXPECT_TRUE(delayed.SentOn(4).empty());
    rig_.Wait(1'000);
    EXPECT_EQ(delayed.SentOn(4).size(), 1u);
    rig_.Wait(kDayMs);
    EXPECT_EQ(delayed.SentOn(4).size(), 2u) << "daily from then on";
    EXPECT_EQ(once.SentOn(4).size(), 1u);
}

TEST_F(AlarmClock, DailyAcrossDaylightSavingChanges) {
    // Five days at 02:30 through each change of 2027. On 28 March the clocks skip from 02:00 to 03:00, and the alarm
    // rings once they have passed its time; on 31 October 02:30 comes twice and the alarm rings once.
    struct Case {
        QDate from;
        std::vector<const char*> rings;
    };
    for (const Case& t : {
             Case{QDate(2027, 3, 26),
                  {"2027-03-26 02:30:00", "2027-03-27 02:30:00", "2027-03-28 03:30:00", "2027-03-29 02:30:00",
                   "2027-03-30 02:30:00"}},
             Case{QDate(2027, 10, 29),
                  {"2027-10-29 02:30:00", "2027-10-30 02:30:00", "2027-10-31 02:30:00", "2027-11-01 02:30:00",
                   "2027-11-02 02:30:00"}},
         }) {
        SCOPED_TRACE(t.from.toString(Qt::ISODate).toStdString());
        // Set before the start, since the first ring is planned from the current time; 01:00
        // leaves that day's 02:30 still ahead.
        tv::Clock::SetManualWallTime(QDateTime(t.from, QTime(1, 0)));
        rig::Instance& c = Make("Раз в сутки", QDateTime(t.from, QTime(2, 30)));
        rig_.Run(true);
        // Five times 24 hours from 26 March 01:00 end on 31 March at 02:00, half an hour before a
        // sixth ring; from 29 October they end on 3 November at 00:00.
        for (int day = 0; day < 5; ++day)
            rig_.Wait(kDayMs);
        EXPECT_EQ(Texts(c), std::vector<QString>(t.rings.begin(), t.rings.end()));
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(AlarmClock, MonthlyOnThe31stOnly) {
    const QDateTime now = Now();
    // The time of day is a minute ahead of now, so each of the 100 waits passes it once, from 12
    // May to 19 August. That span holds two 31sts, in May and July; June gives no ring on its 30th
    // instead.
    rig::Instance& c = Make("Раз в месяц", QDateTime(QDate(2024, 1, 31), now.addSecs(60).time()));
    rig_.Run(true);
    constexpr int kDays = 100;
    for (int day = 0; day < kDays; ++day)
        rig_.Wait(kDayMs);
    std::size_t expected = 0;
    const QDateTime first = now.addSecs(60);
    for (int day = 0; day < kDays; ++day)
        if (first.date().addDays(day).day() == 31) ++expected;
    const auto texts = Texts(c);
    EXPECT_EQ(texts.size(), expected);
    // Keeps the test from passing on nothing should the start date or the span be changed.
    EXPECT_GE(texts.size(), 1u);
    for (const QString& t : texts)
        EXPECT_EQ(FromText(t).date().day(), 31) << t.toStdString();
}

TEST_F(AlarmClock, TheSwitchAndABadFirstMoment) {
    rig::Instance& c = Make("С заданным периодом", Now());
    c.Set(u"IntervalInSec", 1);
    c.SendInt(1, 0);
    EXPECT_EQ(c.Get(u"Activate")->ToBool().value(), true) << "pin 1 is taken only while running";
    c.Set(u"Activate", tv::VBool(false));
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_TRUE(c.SentOn(4).empty()) << "inactive";
    // 0x10000 is nonzero, but its low 16 bits are 0, which means off.
    c.SendInt(1, 0x10000);
    rig_.Wait(3'000);
    EXPECT_TRUE(c.SentOn(4).empty()) << "only the low 16 bits count";
    c.SendInt(1, 1);
    rig_.Wait(3'000);
    // Exactly three: the six seconds spent inactive are not made up for.
    EXPECT_EQ(c.SentOn(4).size(), 3u);
    c.SendInt(1, 0);
    rig_.Wait(3'000);
    EXPECT_EQ(c.SentOn(4).size(), 3u);

    // The 31st of a month, then a month without it: the moment cannot be built and nothing is armed.
    rig::Instance& bad = Make("Раз в сутки", QDateTime(QDate(2024, 1, 31), QTime(1, 0)));
    // Changed after the day, as a 31 would be refused with April in place, while the month is
    // taken without regard to the day.
    bad.Set(u"FirstMonth", 4);
    // The rig was already running when this clock was made, so a stop and a start make it plan
    // from the bad date.
    rig_.Run(false);
    rig_.Run(true);
    rig_.Wait(2 * kDayMs);
    EXPECT_TRUE(bad.SentOn(4).empty());
}

TEST_F(AlarmClock, SettingsSurviveAProject) {
    // Every setting here differs from its default, so one lost on the way shows up as a
    // difference. The leap day also needs its year and month in place when it is restored.
    rig::Instance& c = Make("Раз в месяц", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    c.Set(u"FirstType", QStringLiteral("С заданной задержкой"));
    c.Set(u"DateInString", QStringLiteral("ЧЧ:ММ:СС"));
    c.Set(u"DayOfWeek", QStringLiteral("Пятница"));
    c.Set(u"IntervalInSec", 3600);
    c.Set(u"DelayInSec", 42);
    c.Set(u"Beep", tv::VBool(true));
    c.Set(u"Activate", tv::VBool(false));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    for (const char16_t* name :
         {u"OperationType", u"FirstType", u"DateInString", u"DayOfWeek", u"FirstYear", u"FirstMonth", u"FirstDay",
          u"FirstHour", u"FirstMinute", u"FirstSecond", u"IntervalInSec", u"DelayInSec", u"Beep", u"Activate"})
        EXPECT_EQ(opened.Get(name)->ToText(), c.Get(name)->ToText()) << QStringView(name).toString().toStdString();
    // The loop compares the two instances with each other; this pins the actual value, which a
    // refused 29 in both would not give.
    EXPECT_EQ(opened.Get(u"FirstDay")->ToInt32().value(), 29);
}

}  // namespace
