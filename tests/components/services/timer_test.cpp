// The timer on the rig over the server stand-in: its pins and period bounds, a pulse each period of server time with
// the count's time and both dates, restarts of the count, the period in force, shared passes and its settings.
#include "tests/components/services/local_zone.h"
#include "tests/support/rig.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace {

using tv::server::Server;

class Timer : public ::testing::Test {
protected:
    void SetUp() override { Server::Instance().Reset(); }

    rig::Instance& MakeOn() {
        rig::Instance& c = rig_.Make(u"JOV.Timer.1");
        c.Set(u"status", 1);
        return c;
    }
    static std::vector<float> Times(const rig::Instance& c) {
        std::vector<float> times;
        for (const rig::Sent& s : c.SentOn(3))
            times.push_back(s.AsFloat());
        return times;
    }
    static QString Text(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        return s != nullptr && s->typed && s->typed->Text() ? *s->typed->Text() : QStringLiteral("<none>");
    }

    rig::Rig rig_;
};

TEST_F(Timer, PinsAndPeriodBounds) {
    rig::Instance& c = rig_.Make(u"JOV.Timer.1");
    ASSERT_EQ(c.Pins().size(), 7u);
    EXPECT_EQ(c.Pins()[5].type, jov::PinType::IN_MANAGE) << "the manager pin is number 6";
    EXPECT_EQ(c.Pins()[6].type, jov::PinType::OUT_STRING);
    c.Set(u"timer", 0.01f);
    EXPECT_FLOAT_EQ(c.Get(u"timeInterval")->ToFloat().value(), 0.05f) << "the property raises short periods";
    c.Send(5, 0.01f);
    EXPECT_FLOAT_EQ(c.Get(u"timer")->ToFloat().value(), 0.01f) << "pin 5 takes the period as it comes";
    EXPECT_EQ(c.Get(u"DateFormat")->ToText().value(), u"DD.MM.YY - HH:MM:SS");
}

TEST_F(Timer, PulsesEachSecondOfServerTimeWithBothDates) {
    rig::Instance& c = MakeOn();
    rig_.Wait(2500);
    EXPECT_TRUE(c.SentOn(2).empty()) << "stopped";
    rig_.Run(true);
    rig_.Wait(3500);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(c.SentOn(2).size(), 3u);
    for (const rig::Sent& s : c.SentOn(2))
        EXPECT_EQ(s.AsInt(), 1);
    // Sent in the order sync, time, local date, server date.
    EXPECT_LT(c.Last(2)->order, c.Last(3)->order);
    EXPECT_LT(c.Last(3)->order, c.Last(4)->order);
    EXPECT_LT(c.Last(4)->order, c.Last(7)->order);

    const QString local = Text(c, 4);
    const QDateTime now = tv::Clock::WallNow();
    const QDateTime pulse = now.addMSecs(-490);  // the last pulse came 3.01 s after the start
    EXPECT_TRUE(local == pulse.toString(u"dd.MM.yyyy - HH:mm:ss") || local == now.toString(u"dd.MM.yyyy - HH:mm:ss"))
        << local.toStdString();
    const QString server = Text(c, 7);
    const auto serverSeconds = static_cast<qint64>(Server::Instance().StartTime() + Server::Instance().Time() - 0.49);
    EXPECT_EQ(server, QDateTime::fromSecsSinceEpoch(serverSeconds).toString(u"dd.MM.yyyy - HH:mm:ss"));
}

TEST_F(Timer, DateFormats) {
    rig::Instance& c = MakeOn();
    c.Set(u"DateFormat", QStringLiteral("YYYY_MM_DD_HH_MM_SS"));
    rig_.Run(true);
    rig_.Wait(1100);
    const QString name = Text(c, 4);
    EXPECT_EQ(name.size(), 19) << name.toStdString();
    EXPECT_FALSE(name.contains(u' ') || name.contains(u':') || name.contains(u'.')) << "usable in a file name";

    rig::Instance& other = MakeOn();
    other.Set(u"DateFormat", QStringLiteral("DD/MM/YYYY"));
    rig_.Run(true);
    rig_.Wait(1100);
    ASSERT_FALSE(other.SentOn(4).empty());
    EXPECT_EQ(Text(other, 4), QString()) << "an unknown format leaves the texts empty";
    EXPECT_EQ(Text(other, 7), QString());
}

TEST_F(Timer, RestartsOfTheCount) {
    rig::Instance& c = MakeOn();
    rig_.Run(true);
    rig_.Wait(2500);
    c.SendInt(1, 1);  // the value it already has
    rig_.Wait(1000);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3})) << "no restart";

    c.Send(5, 0.5f);  // a new period restarts the count with it
    rig_.Wait(1100);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3, 0.5f, 1.0f}));

    c.SendInt(1, 0);
    rig_.Wait(2000);
    EXPECT_EQ(c.SentOn(3).size(), 5u) << "off";
    c.SendInt(1, 1);
    rig_.Wait(600);
    EXPECT_FLOAT_EQ(c.Last(3)->AsFloat(), 0.5f) << "on again from the start";
}

TEST_F(Timer, TimeFollowsThePeriodInForce) {
    rig::Instance& c = MakeOn();
    rig_.Run(true);
    rig_.Wait(2500);
    c.Set(u"timer", 2.0f);  // taken at the next restart; pulses still come each second
    rig_.Wait(2000);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3, 4}));
    rig_.Run(false);
    rig_.Run(true);
    rig_.Wait(4100);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3, 4, 2, 4}));
}

TEST_F(Timer, PeriodsThatAreNotPositiveAndFiniteStopThePulses) {
    rig::Instance& c = MakeOn();
    rig_.Run(true);
    for (const float period :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        c.ClearSent();
        c.Send(5, period);
        rig_.Wait(1000);
        EXPECT_TRUE(c.SentOn(2).empty()) << period;
        c.Send(5, 0.5f);  // a sound period starts them again
        rig_.Wait(600);
        EXPECT_EQ(Times(c), (std::vector<float>{0.5f})) << period;
    }
}

// A pulse posted before a restart is not handled after it: here timer a's pulse, handled first, restarts timer b
// (a's time reaches b's period pin) while b's pulse of the same pass is still on its way, and that one would send
// b's old count with the new period.
TEST_F(Timer, APulsePostedBeforeARestartIsDropped) {
    rig::Instance& a = MakeOn();
    rig::Instance& b = MakeOn();
    rig_.Run(true);
    rig_.Connect(a, 3, b, 5);  // after the run start's resend round, whose zero would stop b
    b.ClearSent();
    rig_.Wait(1100);
    ASSERT_EQ(Times(a), (std::vector<float>{1}));
    EXPECT_TRUE(b.SentOn(2).empty()) << "b's pulse came before its restart";
    rig_.Disconnect(a, 3, b, 5);
    rig_.Wait(1000);
    EXPECT_EQ(Times(b), (std::vector<float>{1})) << "one new period after the restart";
}

// The server's events: a new channel list with the same start keeps the count going; a device stopping or starting
// restarts it; the server's time beginning again restarts it from the new time, which is far below the old one.
TEST_F(Timer, ServerEventsRestartOrKeepTheCount) {
    rig::Instance& c = MakeOn();
    rig_.Run(true);
    rig_.Wait(2500);
    Server& server = Server::Instance();
    ASSERT_GT(server.AddTestChannel({.name = QStringLiteral("новый"), .rate = 100}, nullptr), 0);  // event 1
    rig_.Wait(1000);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3})) << "the same start: no restart";
    ASSERT_TRUE(server.StopDevice(0));  // event 2, at 3.5 s
    rig_.Wait(1100);
    ASSERT_TRUE(server.StartDevice(0));  // event 3, at 4.6 s
    rig_.Wait(1100);
    EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3, 1, 1}));
    rig_.Wait(10'000);  // the server's time is now far beyond a second
    c.ClearSent();
    server.Reset();  // events 4 and 1
    rig_.Wait(1100);
    EXPECT_EQ(Times(c), (std::vector<float>{1})) << "the periods go on from the new time";
}

// The date texts across daylight-saving changes, a month end and a year end, in Central European time: the wall
// clock is put a minute before each, and a pulse each minute shows the local time of day and the server's alike.
class TimerDates : public InCentralEurope {
protected:
    rig::Rig rig_;
};

TEST_F(TimerDates, TextsAcrossDaylightSavingChangesAndMonthEnds) {
    struct Case {
        QDateTime start;  // UTC
        const char* first;
        const char* second;
    };
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    for (const Case& t : {
             Case{utc(2026, 3, 29, 0, 59, 0), "29.03.2026 - 03:00:00", "29.03.2026 - 03:01:00"},   // 02:00 skipped
             Case{utc(2026, 10, 25, 0, 59, 0), "25.10.2026 - 02:00:00", "25.10.2026 - 02:01:00"},  // 02:00 again
             Case{utc(2026, 3, 31, 21, 59, 30), "01.04.2026 - 00:00:30", "01.04.2026 - 00:01:30"},
             Case{utc(2026, 12, 31, 22, 59, 30), "01.01.2027 - 00:00:30", "01.01.2027 - 00:01:30"},
         }) {
        SCOPED_TRACE(t.first);
        tv::Clock::SetManualWallTime(t.start);
        Server::Instance().Reset();  // the server starts at that moment too
        rig::Instance& c = rig_.Make(u"JOV.Timer.1");
        c.Set(u"status", 1);
        c.Set(u"timer", 60.0f);
        rig_.Run(true);
        rig_.Wait(121'000);
        std::vector<QString> local, server;
        for (const rig::Sent& s : c.SentOn(4))
            local.push_back(*s.typed->Text());
        for (const rig::Sent& s : c.SentOn(7))
            server.push_back(*s.typed->Text());
        const std::vector<QString> expected{QString::fromUtf8(t.first), QString::fromUtf8(t.second)};
        EXPECT_EQ(local, expected);
        EXPECT_EQ(server, expected);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// The server control cannot be created, so the timer has no server window.
class NoServerFactory final : public tv::ClassFactory {
public:
    tv::ClassIdentity Identity() const override { return {tv::CDOstrel::kClassId, QStringLiteral("Ostrel.Absent")}; }
    std::unique_ptr<tv::Control> CreateInstance() override { return nullptr; }
};

TEST_F(Timer, NoPulseWithoutAServer) {
    NoServerFactory absent;
    tv::classes::RegisterFactory(&absent);
    rig::Instance& c = MakeOn();
    rig_.Run(true);
    rig_.Wait(2500);
    for (const float period : {0.5f, 0.0f, -1.0f}) {
        c.Send(5, period);
        rig_.Wait(1000);
    }
    EXPECT_TRUE(c.SentOn(2).empty());
    rig_.Destroy(&c);
    tv::classes::UnregisterFactory(&absent);
}

TEST_F(Timer, TwoTimersShareOnePassAndOutliveEachOther) {
    rig::Instance& a = MakeOn();
    rig::Instance& b = MakeOn();
    b.Set(u"timer", 0.25f);
    rig_.Run(true);
    rig_.Wait(1100);
    EXPECT_EQ(a.SentOn(3).size(), 1u);
    EXPECT_EQ(b.SentOn(3).size(), 4u);
    rig_.Destroy(&a);
    rig_.Wait(1000);
    EXPECT_EQ(b.SentOn(3).size(), 8u);
    EXPECT_FLOAT_EQ(b.Last(3)->AsFloat(), 2.0f);
}

TEST_F(Timer, ResendAndSettings) {
    rig::Instance& c = rig_.Make(u"JOV.Timer.1");
    rig_.Run(true);
    const int switchAsked = c.ResendRequests(1), periodAsked = c.ResendRequests(5);
    c.ClearSent();
    c.RequestResend(3);
    EXPECT_EQ(c.ResendRequests(1), switchAsked + 1) << "pin 1 has no value yet";
    EXPECT_EQ(c.ResendRequests(5), periodAsked + 1);
    ASSERT_EQ(c.SentOn(3).size(), 1u);
    EXPECT_FLOAT_EQ(c.Last(3)->AsFloat(), 0.0f);
    EXPECT_TRUE(c.SentOn(2).empty() && c.SentOn(4).empty()) << "nothing sent there yet";
    rig_.Run(false);

    c.Set(u"status", 1);
    c.Set(u"timer", 2.5f);
    c.Set(u"DateFormat", QStringLiteral("YYYY-MM-DD HH:MM:SS"));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"status")->ToInt32().value(), 1);
    EXPECT_FLOAT_EQ(opened.Get(u"timer")->ToFloat().value(), 2.5f);
    EXPECT_EQ(opened.Get(u"DateFormat")->ToText().value(), u"YYYY-MM-DD HH:MM:SS");
    rig_.Run(true);
    rig_.Wait(2600);
    ASSERT_EQ(opened.SentOn(3).size(), 1u);
    EXPECT_FLOAT_EQ(opened.Last(3)->AsFloat(), 2.5f);
}

}  // namespace
