// The ping component against the loopback address and a name that does not resolve.
#include "platform/net/ping.h"
#include "platform/window/post.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace network_test {
namespace {

class PingTest : public ::testing::Test {
protected:
    rig::Instance& Ping(const QString& host) {
        rig::Instance& ping = rig_.Make(u"JOV.PingCtrl.1");
        ping.Set(u"Host", host);
        ping.Set(u"Timeout", std::int32_t{200});
        return ping;
    }
    static bool CanPing() { return tv::net::CPing().CanPing(); }
    // Steps the clock until the series has told its state `count` times. The requests wait on a real socket, whose
    // answers come in real time, so a step does not wait for them: each round waits for something to be posted.
    void AwaitState(rig::Instance& ping, std::size_t count) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        rig_.Wait(10);
        while (ping.SentOn(2).size() < count && std::chrono::steady_clock::now() < giveUp) {
            tv::WaitForPosted(std::chrono::milliseconds(100));
            rig_.Wait(10);
        }
    }

    rig::Rig rig_;
};

TEST_F(PingTest, TheLoopbackAnswersAndANewPulseStartsAnotherSeries) {
    if (!CanPing()) GTEST_SKIP() << "this machine allows no ICMP socket to this process";
    rig::Instance& ping = Ping(u"127.0.0.1"_qs);
    rig_.Run(true);
    ping.ClearSent();
    ping.SendInt(1, 1);
    AwaitState(ping, 1);
    ASSERT_EQ(ping.SentOn(2).size(), 1u);
    EXPECT_EQ(ping.Last(2)->AsInt(), 1);
    EXPECT_EQ(ping.Last(2)->kind, jov::kind::kInteger);
    ping.SendInt(1, 1);
    AwaitState(ping, 2);
    EXPECT_EQ(ping.SentOn(2).size(), 2u);
}

TEST_F(PingTest, AnUnknownHostGivesZero) {
    rig::Instance& ping = Ping(u"no-such-host.invalid"_qs);
    rig_.Run(true);
    ping.ClearSent();
    ping.SendInt(1, 1);
    rig_.Wait(10);
    ASSERT_EQ(ping.SentOn(2).size(), 1u);
    EXPECT_EQ(ping.Last(2)->AsInt(), 0);
}

// Only the integer 1 while running starts a series, and only one at a time.
TEST_F(PingTest, StartsOnlyOnTheIntegerPulseWhileRunning) {
    rig::Instance& ping = Ping(u"no-such-host.invalid"_qs);
    ping.SendInt(1, 1);  // not running
    rig_.Wait(10);
    rig_.Run(true);
    ping.ClearSent();
    ping.Send(1, 1.0f);
    ping.SendInt(1, 2);
    rig_.Wait(10);
    EXPECT_TRUE(ping.SentOn(2).empty());
    ping.SendInt(1, 1);
    ping.SendInt(1, 1);  // during the series: ignored
    rig_.Wait(10);
    EXPECT_EQ(ping.SentOn(2).size(), 1u);
}

TEST_F(PingTest, ResultAfterTheStopOnlyEndsTheSeries) {
    rig::Instance& ping = Ping(u"no-such-host.invalid"_qs);
    rig_.Run(true);
    ping.ClearSent();
    ping.SendInt(1, 1);
    rig_.Run(false);
    rig_.Wait(10);
    EXPECT_TRUE(ping.SentOn(2).empty());
    rig_.Run(true);
    ping.ClearSent();
    ping.SendInt(1, 1);  // the series is over, so a new one starts
    rig_.Wait(10);
    EXPECT_EQ(ping.SentOn(2).size(), 1u);
}

TEST_F(PingTest, SettersKeepTheirBoundsAndTheHostIsKept) {
    rig::Instance& ping = rig_.Make(u"JOV.PingCtrl.1");
    EXPECT_EQ(ping.Get(u"Host")->ToText(), u"127.0.0.1"_qs);
    EXPECT_EQ(ping.Get(u"Count")->ToInt32(), 3);
    EXPECT_EQ(ping.Get(u"Timeout")->ToInt32(), 2000);
    for (const std::int32_t count : {0, -1}) {
        ping.Set(u"Count", count);
        EXPECT_EQ(ping.Get(u"Count")->ToInt32(), 3) << count;
    }
    ping.Set(u"Timeout", std::int32_t{-1});
    EXPECT_EQ(ping.Get(u"Timeout")->ToInt32(), 2000);
    ping.Set(u"Timeout", std::int32_t{0});
    EXPECT_EQ(ping.Get(u"Timeout")->ToInt32(), 0);
    ping.Set(u"Count", std::int32_t{5});
    ping.Set(u"Host", u"localhost"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(ping);
    EXPECT_EQ(opened.Get(u"Host")->ToText(), u"localhost"_qs);
    EXPECT_EQ(opened.Get(u"Count")->ToInt32(), 5);
    EXPECT_EQ(opened.Get(u"Timeout")->ToInt32(), 0);
}

// The series' worker is joined when the component goes, though its echoes still wait.
TEST_F(PingTest, DestroyingDuringASeriesJoinsItsWorker) {
    rig::Instance& ping = Ping(u"127.0.0.1"_qs);
    ping.Set(u"Count", std::int32_t{2});
    rig_.Run(true);
    ping.SendInt(1, 1);
    rig_.Destroy(&ping);
    rig_.Wait(10);
}

// An address that takes the requests and never answers: the test runs it in a network of its own, where the
// address is routed to the loopback device and nobody owns it (see the CMakeLists), so nothing leaves the machine.
class SilentPingTest : public PingTest {
protected:
    void SetUp() override {
        if (std::getenv("TALVANE_SILENT_HOST") == nullptr) GTEST_SKIP() << "needs a network of its own";
        if (!CanPing()) GTEST_SKIP() << "this network allows no ICMP socket to this process";
    }
    static QString Silent() { return QString::fromLatin1(std::getenv("TALVANE_SILENT_HOST")); }
};

TEST_F(SilentPingTest, ASeriesOfUnansweredRequestsGivesZero) {
    tv::net::CPing echo;
    tv::net::PingReply reply;
    EXPECT_FALSE(echo.Ping(Silent(), reply, 128, 100, 32, 0, false));
    EXPECT_EQ(echo.LastError(), tv::net::kTimedOut) << "the request went out and its time ran out";

    rig::Instance& ping = Ping(Silent());
    ping.Set(u"Count", std::int32_t{2});
    ping.Set(u"Timeout", std::int32_t{100});
    rig_.Run(true);
    ping.ClearSent();
    ping.SendInt(1, 1);
    AwaitState(ping, 1);
    ASSERT_EQ(ping.SentOn(2).size(), 1u);
    EXPECT_EQ(ping.Last(2)->AsInt(), 0);
}

// A stop ends a wait for an answer at once, however long its time-out: else these would wait for ten minutes.
TEST_F(SilentPingTest, AStopEndsTheWaitForAnAnswer) {
    tv::net::CPing echo;
    std::stop_source stop;
    bool answered = true;
    std::thread waiting([&] {
        tv::net::PingReply reply;
        answered = echo.Ping(Silent(), reply, 128, 600000, 32, 0, false, stop.get_token());
    });
    stop.request_stop();
    waiting.join();
    EXPECT_FALSE(answered);

    rig::Instance& ping = Ping(Silent());
    ping.Set(u"Timeout", std::int32_t{600000});
    rig_.Run(true);
    ping.SendInt(1, 1);
    rig_.Destroy(&ping);
}

}  // namespace
}  // namespace network_test
