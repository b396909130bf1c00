// The current level on the rig against the server stand-in: the level of channels whose RMS is known in closed form,
// the wake-ups of the library's thread, and the thread's life with the instances.
#include "tests/components/channels/channels_fixture.h"
#include "tests/support/threads.h"

namespace {

using channels_test::ChannelsTest;

constexpr std::int32_t kChannelPin = 1;
constexpr std::int32_t kLevelPin = 2;

class CurrentLevelTest : public ChannelsTest {
protected:
    rig::Instance& Level() {
        rig::Instance& c = Make("JovCurrenlLevelCtrl.1");
        PushChannels(c);
        return c;
    }
    std::int32_t IdOf(const QString& name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            if (server_.GetChannelName(i) == name && server_.GetChannelId(i, id) == 0) return id;
        }
        ADD_FAILURE() << "no channel " << name.toStdString();
        return 0;
    }
    // Steps the clock (and with it the server time and the library's thread) by 0.2 s at a time until the
    // condition holds; false when it never did.
    template <class Condition>
    bool Until(Condition condition, int steps = 100) {
        for (int i = 0; i < steps && !condition(); ++i)
            rig_.Wait(200);
        return condition();
    }
    static auto SentAtLeast(rig::Instance& c, std::size_t n) {
        return [&c, n] { return c.SentOn(kLevelPin).size() >= n; };
    }
};

TEST_F(CurrentLevelTest, PublishesItsPinsAndStoresOnlyTheBase) {
    rig::Instance& c = Level();
    const auto pins = c.Pins();
    ASSERT_GE(pins.size(), 2u);
    EXPECT_EQ(pins[0].number, kChannelPin);
    EXPECT_EQ(pins[0].shortName, u"Канал");
    EXPECT_EQ(pins[0].type, jov::PinType::IN_POLYSIGNAL);
    EXPECT_EQ(pins[0].kind, jov::kind::kInteger);
    EXPECT_FALSE(pins[0].flagA);
    EXPECT_EQ(pins[1].number, kLevelPin);
    EXPECT_EQ(pins[1].shortName, u"Уровень");
    EXPECT_EQ(pins[1].description, u"Текущий уровень сигнала");
    EXPECT_EQ(pins[1].type, jov::PinType::OUT_SIGNAL);
    EXPECT_EQ(pins[1].kind, jov::kind::kFloat);
    EXPECT_TRUE(pins[1].flagA && pins[1].flagB);
}

TEST_F(CurrentLevelTest, SendsTheRmsOfTheChosenChannelWhileRunning) {
    struct Case {
        QString text;  // the channel text; the first channel named counts
        double rms;    // of the last 0.1 s, from the signal's closed form
    };
    const Case cases[] = {
        {QStringLiteral("Simulated tone 50 Hz;"), 1 / std::sqrt(2.0)},
        {QStringLiteral("Simulated tone 1 kHz;"), 0.5 / std::sqrt(2.0)},
        // 5 V during a tenth of every period.
        {QStringLiteral("Simulated pulses;Simulated tone 50 Hz;"), 5 * std::sqrt(0.1)},
    };
    rig_.Wait(1000);
    for (const Case& k : cases) {
        rig::Instance& c = Level();
        c.SendInt(kChannelPin, IdOf(k.text.section(u';', 0, 0)), jov::kind::kLabelledText, k.text);
        rig_.Run(true);
        ASSERT_TRUE(Until(SentAtLeast(c, 3))) << k.text.toStdString();
        for (const rig::Sent& s : c.SentOn(kLevelPin)) {
            EXPECT_EQ(s.kind, jov::kind::kFloat);
            EXPECT_NEAR(s.AsFloat(), k.rms, 1e-4 * k.rms) << k.text.toStdString();
        }
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(CurrentLevelTest, WithoutAChannelSendsZeroMarkedDoubtfulAndNothingWhileStopped) {
    rig::Instance& c = Level();
    // Stopped: the wake-ups arrive and are ignored.
    EXPECT_FALSE(Until(SentAtLeast(c, 1), 10));
    rig_.Run(true);
    ASSERT_TRUE(Until(SentAtLeast(c, 3)));
    // A name that the list does not hold leaves no channel chosen either.
    c.SendInt(kChannelPin, 0, jov::kind::kLabelledText, QStringLiteral("Нет такого канала;"));
    c.ClearSent();
    ASSERT_TRUE(Until(SentAtLeast(c, 3)));
    for (const rig::Sent& s : c.SentOn(kLevelPin)) {
        EXPECT_EQ(s.kind, jov::kind::kFloat7);
        EXPECT_EQ(s.AsFloat(), 0.0f);
    }
}

TEST_F(CurrentLevelTest, ServerTimeStandingStillStopsTheOutput) {
    rig::Instance& c = Level();
    rig_.Run(true);
    ASSERT_TRUE(Until(SentAtLeast(c, 2)));
    rig_.Wait(0);
    c.ClearSent();
    // The thread's passes are due but the clock stands: nothing is read, so nothing is sent.
    for (int i = 0; i < 5; ++i)
        rig_.Wait(0);
    EXPECT_TRUE(c.SentOn(kLevelPin).empty());
    EXPECT_TRUE(Until(SentAtLeast(c, 1), 5)) << "the output goes on once time moves";
}

TEST_F(CurrentLevelTest, OneThreadServesAllInstancesAndEndsWithTheLast) {
    // The thread of an earlier test's instances was joined when its last instance closed.
    const qsizetype before = rig::Threads();
    rig::Instance* a = &Level();
    rig::Instance* b = &Level();
    EXPECT_EQ(rig::Threads(), before + 1);
    rig_.Run(true);
    rig_.Destroy(a);
    ASSERT_TRUE(Until(SentAtLeast(*b, 3)));
    rig_.Destroy(b);
    EXPECT_EQ(rig::Threads(), before);

    // Instances made and closed while the thread passes over them; a later first instance starts a new thread.
    for (int i = 0; i < 20; ++i) {
        rig::Instance& c = Level();
        rig_.Wait(i % 4 * 50);
        rig_.Destroy(&c);
    }
    rig::Instance& c = Level();
    rig_.Run(true);
    EXPECT_TRUE(Until(SentAtLeast(c, 2)));
    EXPECT_EQ(rig::Threads(), before + 1);
}

}  // namespace
