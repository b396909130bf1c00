// The instantaneous value: reading at a moment in the past, waiting for a moment a little ahead, taking the newest
// value for a moment far ahead, a channel that goes while it waits, and the road from a simulated channel.
#include "tests/components/channels/channels_fixture.h"

namespace channels_test {
namespace {

constexpr std::int32_t kTime = 2, kValue = 3;

class TimeValueTest : public ChannelsTest {
protected:
    rig::Instance& Value() {
        rig::Instance& c = Make("JOV.TimeValue.1");
        PushChannels(c);
        Choose(c, kToneName, toneId_);
        return c;
    }
};

TEST_F(TimeValueTest, ReadsThePastAtOnceAndFarAheadAtTheNewestSample) {
    rig_.Wait(2000);
    rig::Instance& c = Value();
    const double now = ToneTime();
    const double past = now - 300 / kToneRate;
    c.Send(kTime, static_cast<float>(past));
    c.Send(kTime, static_cast<float>(now));
    c.Send(kTime, static_cast<float>(now + 1));  // more than TimeWait ahead
    const auto& sent = c.SentOn(kValue);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NEAR(sent[0].AsFloat(), Tone(past), 1e-5);
    EXPECT_NEAR(sent[1].AsFloat(), Tone(now), 1e-5);
    EXPECT_NEAR(sent[2].AsFloat(), Tone(now), 1e-5);
}

// 0.1 s ahead: tries every 50 ms until the sample exists; the GUI thread is not held meanwhile.
TEST_F(TimeValueTest, WaitsForAMomentALittleAhead) {
    rig_.Wait(1000);
    rig::Instance& c = Value();
    const double t = ToneTime() + 100 / kToneRate;
    c.Send(kTime, static_cast<float>(t));
    EXPECT_TRUE(c.SentOn(kValue).empty());
    rig_.Wait(500);
    ASSERT_EQ(c.SentOn(kValue).size(), 1u);
    EXPECT_NEAR(c.Last(kValue)->AsFloat(), Tone(t), 1e-5);
}

TEST_F(TimeValueTest, AChannelGoneWhileWaitingGivesZeroOnceAndRequestsStayInOrder) {
    rig_.Wait(1000);
    rig::Instance& c = Value();
    const double t = ToneTime() + 0.15;
    c.Send(kTime, static_cast<float>(t));
    c.Send(kTime, static_cast<float>(t - 1));  // answered after the first
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(toneId_));
    rig_.Wait(2000);
    const auto& sent = c.SentOn(kValue);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].AsFloat(), 0.0f);
    EXPECT_EQ(sent[1].AsFloat(), 0.0f) << "a failed read sends the last value again";
}

TEST_F(TimeValueTest, ClosingWhileWaitingSendsNothingLater) {
    rig_.Wait(1000);
    rig::Instance& c = Value();
    c.Send(kTime, static_cast<float>(ToneTime() + 0.15));
    rig::Instance& other = Value();
    rig_.Destroy(&c);
    rig_.Wait(2000);
    other.Send(kTime, static_cast<float>(ToneTime()));
    EXPECT_EQ(other.SentOn(kValue).size(), 1u);
}

TEST_F(TimeValueTest, TimeWaitTakesOnlyPositiveValues) {
    rig::Instance& c = Make("JOV.TimeValue.1");
    EXPECT_FLOAT_EQ(c.Get(u"TimeWait")->ToFloat().value_or(0), 0.2f);
    for (float bad : {0.0f, -1.0f})
        c.Set(u"TimeWait", bad);
    EXPECT_FLOAT_EQ(c.Get(u"TimeWait")->ToFloat().value_or(0), 0.2f);
    c.Set(u"TimeWait", 1.5f);
    EXPECT_FLOAT_EQ(c.Get(u"TimeWait")->ToFloat().value_or(0), 1.5f);
}

// The simulated drift, 20 + 2 sin(2π t / 600) °C at 100 Hz, bound by its name as a channel list sends it.
TEST_F(TimeValueTest, ASimulatedChannelComesThroughByName) {
    rig_.Wait(30000);
    rig::Instance& c = Make("JOV.TimeValue.1");
    PushChannels(c);
    constexpr std::int32_t kDrift = 3;
    std::int32_t id = 0;
    server_.GetChannelId(kDrift, id);
    Choose(c, QStringLiteral("simulated DRIFT"), id);
    const double t = server_.GetChannelTime(kDrift) - 5.0;
    c.Send(kTime, static_cast<float>(t));
    ASSERT_EQ(c.SentOn(kValue).size(), 1u);
    EXPECT_NEAR(c.Last(kValue)->AsFloat(), 20 + 2 * std::sin(2 * std::numbers::pi * t / 600), 1e-3);
}

}  // namespace
}  // namespace channels_test
