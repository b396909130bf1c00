// The channel parameter poll: the parameters on request, the once-a-second poll with the status of a channel whose
// time stops, and instances that close while others go on.
#include "tests/components/channels/channels_fixture.h"

namespace channels_test {
namespace {

constexpr std::int32_t kChannel = 1, kPulse = 2, kChannelTime = 4, kFrequency = 5, kUnit = 6, kStatus = 13, kName = 14;

class ChanActivityTest : public ChannelsTest {
protected:
    // Sets the mode first and then pushes the server's channels as they stand at that moment. A
    // channel created later is not in the component's list.
    rig::Instance& Poll(const char* mode) {
        rig::Instance& c = Make("JOV.ChanActivity.1");
        c.Set(u"SynchroType", QString::fromUtf8(mode));
        PushChannels(c);
        return c;
    }
    static QString Text(const rig::Sent* s) {
        if (s == nullptr || !s->typed) return {};
        // get_if returns null for a payload of another type, so a wrong type reads as an empty
        // text and fails the comparison instead of throwing.
        const QString* text = std::get_if<QString>(&s->typed->payload);
        return text != nullptr ? *text : QString();
    }
    static std::vector<std::int32_t> Statuses(rig::Instance& c) {
        std::vector<std::int32_t> statuses;
        for (const rig::Sent& s : c.SentOn(kStatus))
            statuses.push_back(s.AsInt());
        return statuses;
    }
};

TEST_F(ChanActivityTest, SendsTheParametersOnRequest) {
    // Time passes before the channel is chosen, so the channel time is compared at a later moment
    // than the start.
    rig_.Wait(2000);
    rig::Instance& c = Poll("Upon request");
    rig_.Run(true);
    Choose(c, kToneName, toneId_);
    ASSERT_NE(c.Last(kFrequency), nullptr);
    EXPECT_FLOAT_EQ(c.Last(kFrequency)->AsFloat(), 1024.0f);
    // The tolerance is about one sample: 1/1024 s is 0.00098 s.
    EXPECT_NEAR(c.Last(kChannelTime)->AsFloat(), ToneTime(), 1e-3);
    EXPECT_EQ(Text(c.Last(kUnit)), QStringLiteral("В"));
    EXPECT_EQ(Text(c.Last(kName)), kToneName);
    c.SendInt(kPulse, 1);
    // Choosing the channel has already sent the parameters once, so the pulse makes it two.
    EXPECT_EQ(c.SentOn(kFrequency).size(), 2u);

    // There is no Wait after this change, so a timed poll cannot add to the count and hide what
    // the pulse does.
    c.Set(u"SynchroType", QStringLiteral("Auto (1 s)"));
    c.SendInt(kPulse, 1);
    EXPECT_EQ(c.SentOn(kFrequency).size(), 2u) << "a pulse in automatic mode does nothing";
    Choose(c, QStringLiteral("нет такого"), 0);
    EXPECT_EQ(Text(c.Last(kName)), kToneName) << "an unknown name keeps the channel";
}

// A virtual channel written once: its time stops, and after Timeout polls the status falls to 0, once a second.
TEST_F(ChanActivityTest, AStoppedChannelReportsItselfDeadAfterTheTimeout) {
    ASSERT_EQ(server_.InitVirtualChannels(1), 0);
    QString name = QStringLiteral("Застывший"), unit = QStringLiteral("В");
    ASSERT_EQ(server_.CreateVirtualChannel(0, name, unit, 10, 10, -10, 1), 0);
    ASSERT_EQ(server_.WriteVirtualData(0, 5.0, 10, tv::ArrayView::NewFloats(10)), 0);
    // Made after the virtual channel is written, so that the pushed list includes it.
    rig::Instance& c = Poll("Auto (1 s)");
    c.Set(u"Timeout", 3.0f);
    rig_.Run(true);
    Choose(c, name, 0);
    // Six seconds cover the three polls of the timeout and leave room for the zeros that follow.
    rig_.Wait(6000);
    const std::vector<std::int32_t> statuses = Statuses(c);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), 1) << "the first poll saw the time move from 0 to 5 s";
    EXPECT_EQ(statuses.back(), 0);
    // Two zeros in a row show that the status is repeated on later polls and not sent just once at
    // the change.
    EXPECT_EQ(statuses[statuses.size() - 2], 0);
}

TEST_F(ChanActivityTest, ClosingOneInstanceKeepsTheOthersPolled) {
    rig::Instance& a = Poll("Upon request");
    rig::Instance& b = Poll("Upon request");
    rig_.Wait(3000);
    // The status is polled every second in the request mode too, so no pulse is needed. The bounds
    // leave one poll of slack in three seconds.
    EXPECT_GE(a.SentOn(kStatus).size(), 2u);
    rig_.Destroy(&a);
    // Counted after the other instance is gone, so the polls required below all come later than
    // its closing.
    const std::size_t before = b.SentOn(kStatus).size();
    rig_.Wait(3000);
    EXPECT_GE(b.SentOn(kStatus).size(), before + 2);
}

TEST_F(ChanActivityTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& c = Poll("Auto (1 s)");
    c.Set(u"Timeout", 7.0f);
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    // The fallbacks differ from the expected values, so a property that cannot be converted fails
    // the test.
    EXPECT_EQ(loaded.Get(u"SynchroType")->ToText().value_or(""), QStringLiteral("Auto (1 s)"));
    EXPECT_FLOAT_EQ(loaded.Get(u"Timeout")->ToFloat().value_or(0), 7.0f);
}

}  // namespace
}  // namespace channels_test
