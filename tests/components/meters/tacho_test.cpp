// The tachometer on the rig: speed and revolutions from pulse and sine channels against their closed forms with the
// real unit program, and what the control writes to its unit and sends, with a recording program in its place.
#include "tests/components/channels/published_fixture.h"

#include "base/contract.h"
#include "suite/units/frame/unit_registry.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

using channels_test::PublishedChannelsTest;
namespace server = tv::server;

class TachoTest : public PublishedChannelsTest {
protected:
    rig::Instance& Tacho(const QString& channel, double rate, std::shared_ptr<const server::Source> source) {
        server::ChannelSpec spec;
        spec.name = channel;
        spec.rate = rate;
        spec.unit = QStringLiteral("В");
        server::Server::Instance().AddTestChannel(spec, std::move(source));
        rig::Instance& t = Make("JOV.TahoMeter.1");
        PushChannels(t);
        t.SendInt(1, IdOf(channel), jov::kind::kLabelledText, channel + u';');
        return t;
    }
    static double Reading(const rig::Instance& t, std::int32_t pin) {
        const rig::Sent* last = t.Last(pin);
        return last == nullptr ? std::nan("") : last->AsFloat();
    }
};

TEST_F(TachoTest, SpeedFollowsThePulseRateAndTheRatios) {
    // Shaft speed = pulse rate / pulses per turn * drive product / driven product, in rev/min (x60) or rev/s.
    const struct {
        bool pulses, automatic, rps;
        double frequency;
        std::int32_t drive, driven, perTurn;
        float low, high;
    } cases[] = {
        {true, true, false, 40, 1, 1, 1, 0, 0},         // 2400 rev/min
        {true, true, false, 2.5, 1, 1, 1, 0, 0},        // 150 rev/min: less than a pulse in a block
        {true, false, true, 4, 1, 1, 2, 0.2f, 0.8f},    // 2 rev/s
        {true, false, false, 50, 3, 2, 4, 0.2f, 0.8f},  // 50 / 4 * 3 / 2 * 60 = 1125 rev/min
        {false, true, true, 123.4567, 2, 5, 1, 0, 0},   // 123.4567 * 2 / 5 rev/s
        {false, false, false, 77.7, 1, 3, 2, -0.5f, 0.5f},
    };
    std::vector<rig::Instance*> meters;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto source = c.pulses ? server::MakePulses({.period = 1 / c.frequency, .width = 0.3 / c.frequency})
                               : server::MakeTone({.frequency = c.frequency, .amplitude = 1, .phase = 0.3});
        rig::Instance& t = Tacho(QStringLiteral("Т %1").arg(i), 10000, std::move(source));
        t.Set(u"DriveParametr2", c.drive);
        t.Set(u"DrivenParametr3", c.driven);
        t.Set(u"Amplify", c.perTurn);
        t.Set(u"RPS", std::int32_t{c.rps ? 1 : 0});
        t.Set(u"AutoLevel", tv::VBool(c.automatic));
        t.Set(u"LowLevel", c.low);
        t.Set(u"HighLevel", c.high);
        meters.push_back(&t);
    }
    rig_.Run(true);
    Settle(1500);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        const double rps = c.frequency / c.perTurn * c.drive / c.driven;
        const double expected = c.rps ? rps : rps * 60;
        EXPECT_NEAR(Reading(*meters[i], 4), expected, expected * 1e-4);
        // About 1.4 s of turning so far, counted in whole pulses.
        const double pulse = 1.0 / c.perTurn * c.drive / c.driven;
        EXPECT_NEAR(Reading(*meters[i], 5), rps * 1.4, rps * 0.15 + pulse);
    }
    // A reset restarts the count.
    meters[0]->SendInt(2, 1);
    Settle(1000);
    EXPECT_NEAR(Reading(*meters[0], 5), 40.0, 40 * 0.15);
}

TEST_F(TachoTest, SilenceReadsZeroSpeed) {
    rig::Instance& t = Tacho(QStringLiteral("Тихо"), 5000, server::MakeSilence());
    rig_.Run(true);
    Settle(500);
    EXPECT_EQ(Reading(t, 4), 0.0);
}

using Writes = std::vector<std::pair<std::int32_t, double>>;
Writes* writes = nullptr;

// Records every write and hands out a speed of 42 and 7 revolutions every tenth of a second.
class RecordingUnit final : public tv::units::UnitProgram {
    void OnStarted() override { ComputeEvery(100); }
    void OnParameter(std::int32_t index) override { writes->emplace_back(index, Parameters().Value(index)); }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        out.Post(tv::units::UnitResult::Value(0, 42.0f));
        out.Post(tv::units::UnitResult::Value(1, 7.0f));
        out.Post(tv::units::UnitResult::Value(2, 99.0f));
    }
};

class TachoWrites : public TachoTest {
protected:
    void SetUp() override {
        TachoTest::SetUp();
        writes = &writes_;
        recording_.emplace(QStringLiteral("Tachometer"));
    }
    void TearDown() override {
        rig_.Wait(0);  // no computation runs when its program's registration goes
        recording_.reset();
        writes = nullptr;
        TachoTest::TearDown();
    }
    Writes Take() { return std::exchange(writes_, {}); }

    Writes writes_;
    std::optional<tv::units::ProgramRegistration<RecordingUnit>> recording_;
};

TEST_F(TachoWrites, BlockAtStartAndSettingsAtOnce) {
    rig::Instance& t = Tacho(QStringLiteral("Вал"), 1000, server::MakeSilence());
    const std::int32_t position = PositionOf(QStringLiteral("Вал"));
    t.Set(u"LowLevel", 0.25f);
    t.Set(u"AutoLevel", tv::VBool(true));
    t.SendInt(2, 1);  // a reset while stopped is dropped
    EXPECT_TRUE(Take().empty());
    rig_.Run(true);
    Settle(0);
    const Writes block{{0, position}, {3, 1},     {4, 1},  {5, 1},  {6, 1},  {7, 1}, {8, 1},
                       {9, 0},        {10, 0.25}, {11, 0}, {12, 1}, {13, 0}, {14, 0}};
    EXPECT_EQ(Take(), block);

    t.Set(u"HighLevel", 1.5f);
    t.Set(u"AutoLevel", tv::VBool(false));
    t.Set(u"DrivenParametr2", std::int32_t{9});
    t.Set(u"Activate", std::int32_t{1});  // stored only
    t.SendInt(2, 0);                      // zero is no reset
    t.SendInt(2, 1);
    Settle(0);
    EXPECT_EQ(Take(), (Writes{{11, 1.5}, {9, 1}, {7, 9}, {2, 0}}));
    // AutoLevel reads back what was set.
    EXPECT_EQ(t.Get(u"AutoLevel")->ToBool(), false);
    t.Set(u"AutoLevel", tv::VBool(true));
    EXPECT_EQ(t.Get(u"AutoLevel")->ToBool(), true);
}

TEST_F(TachoWrites, ResultsGoOutOnlyWhenActiveAndNamed) {
    rig::Instance& t = Tacho(QStringLiteral("Вал"), 1000, server::MakeSilence());
    rig_.Run(true);
    Settle(200);
    // Each pass ends with a result of another kind, which goes nowhere.
    EXPECT_EQ(Reading(t, 4), 42.0);
    EXPECT_EQ(Reading(t, 5), 7.0);

    t.SendInt(3, 0);
    t.ClearSent();
    Settle(200);
    EXPECT_EQ(t.Last(4), nullptr);

    // An empty channel text sends 0.0 on both outputs at once and stops the readings.
    t.SendInt(3, 1);
    t.SendInt(1, 0, jov::kind::kLabelledText, QString());
    EXPECT_EQ(Reading(t, 4), 0.0);
    EXPECT_EQ(Reading(t, 5), 0.0);
    t.ClearSent();
    Settle(200);
    EXPECT_EQ(t.Last(4), nullptr);
}

TEST_F(TachoWrites, EmptyTextClearsWhileStoppedToo) {
    rig::Instance& t = Tacho(QStringLiteral("Вал"), 1000, server::MakeSilence());
    t.SendInt(1, 0, jov::kind::kLabelledText, QString());
    EXPECT_EQ(Reading(t, 4), 0.0);
    EXPECT_EQ(Reading(t, 5), 0.0);
}

}  // namespace
