// The value range: the block that ends at the given time with the times of its samples, decimation, the rule that
// binds a channel by its exact name, and reads that fail.
#include "tests/components/channels/channels_fixture.h"

namespace channels_test {
namespace {

constexpr std::int32_t kTime = 2, kInterval = 3, kValues = 4, kTimes = 5;

class TimeArrayTest : public ChannelsTest {
protected:
    rig::Instance& Range(const QString& name, std::int32_t id, float interval) {
        rig::Instance& c = Make("JOV.TimeArray.1");
        PushChannels(c);
        Choose(c, name, id);
        c.Send(kInterval, interval);
        rig_.Run(true);
        return c;
    }
};

TEST_F(TimeArrayTest, SendsTheBlockEndingAtTheTimeWithItsSampleTimes) {
    rig_.Wait(3000);
    rig::Instance& c = Range(kToneName, toneId_, 0.5f);
    const double end = 2.0;
    c.Send(kTime, static_cast<float>(end));
    ASSERT_NE(c.Last(kValues), nullptr);
    const std::vector<float> values = c.Last(kValues)->Floats();
    const std::vector<float> times = c.Last(kTimes)->Floats();
    ASSERT_EQ(values.size(), 512u);
    ASSERT_EQ(times.size(), 512u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], Tone(end - static_cast<double>(511 - i) / kToneRate), 1e-5) << i;
        EXPECT_NEAR(times[i], static_cast<double>(i) / kToneRate + end - 0.5, 1e-6) << i;
    }
    // A time beyond the data reads the block that ends at the channel's newest sample.
    const double now = ToneTime();
    c.Send(kTime, static_cast<float>(now + 10));
    EXPECT_NEAR(c.Last(kValues)->Floats().back(), Tone(now), 1e-5);
}

// The simulated 1 kHz tone at 25 kHz, decimated by 100: 250 samples, 4 ms apart, from T - 1.
TEST_F(TimeArrayTest, ReadsDecimatedBlocks) {
    rig_.Wait(5000);
    constexpr std::int32_t kTone1k = 1;
    std::int32_t id = 0;
    server_.GetChannelId(kTone1k, id);
    rig::Instance& c = Range(QStringLiteral("Simulated tone 1 kHz"), id, 1.0f);
    // The rates offered are those of server channel 0, the 5 kHz tone, whatever channel is bound.
    ASSERT_EQ(c.Get(u"FreqRange")->ToText().value_or(""), QStringLiteral("5000.000"));
    c.Set(u"FreqRange", QStringLiteral("50.000"));
    c.Send(kTime, 3.0f);
    ASSERT_NE(c.Last(kTimes), nullptr);
    const std::vector<float> times = c.Last(kTimes)->Floats();
    ASSERT_EQ(times.size(), 250u);
    EXPECT_NEAR(times.front(), 2.0, 1e-6);
    EXPECT_NEAR(times[1] - times[0], 0.004, 1e-6);
    c.Set(u"FreqRange", QStringLiteral("no such rate"));
    EXPECT_EQ(c.Get(u"FreqRange")->ToText().value_or(""), QStringLiteral("5000.000"));
}

// Nothing leaves that the server did not deliver now: the peers never take an old block for a new one.
TEST_F(TimeArrayTest, SendsNothingWithoutAFreshBlock) {
    rig_.Wait(2000);
    {
        SCOPED_TRACE("a name in another letter case binds nothing");
        rig::Instance& c = Range(kToneName.toUpper(), toneId_, 0.5f);
        c.Send(kTime, 1.0f);
        EXPECT_EQ(c.Last(kValues), nullptr);
    }
    {
        SCOPED_TRACE("a negative interval");
        rig::Instance& c = Range(kToneName, toneId_, -0.5f);
        c.Send(kTime, 1.0f);
        EXPECT_EQ(c.Last(kValues), nullptr);
    }
    {
        SCOPED_TRACE("a channel that left the server");
        rig::Instance& c = Range(kToneName, toneId_, 0.5f);
        c.Send(kTime, 1.0f);
        ASSERT_EQ(c.SentOn(kValues).size(), 1u);
        ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(toneId_));
        c.Send(kTime, 1.5f);
        EXPECT_EQ(c.SentOn(kValues).size(), 1u);
    }
}

TEST_F(TimeArrayTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& c = Make("JOV.TimeArray.1");
    c.Set(u"Interval", 2.5f);
    c.Set(u"FreqRange", QStringLiteral("50.000"));
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_FLOAT_EQ(loaded.Get(u"Interval")->ToFloat().value_or(0), 2.5f);
    EXPECT_EQ(loaded.Get(u"FreqRange")->ToText().value_or(""), QStringLiteral("50.000"));
}

}  // namespace
}  // namespace channels_test
