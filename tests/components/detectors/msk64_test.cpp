// The MSK-64 component in a rig: the simulated quake's peak acceleration and its points by the scale's table, a
// sensor in g, the settling after a start, a group of three deciding by either rule and going on when one of them
// is gone, and the settings in a saved project.
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

namespace sim = tv::server::simulated;

constexpr auto kProgId = u"JOV.MSK64.1";
enum Pin { kEventIn = 4, kAx = 6, kEventPeak = 9, kEventPoints, kCurPeak = 14, kCurPoints, kCurStep1, kMaxX = 20 };

// The scale as the table gives it: the upper bound of each point, in m/s^2.
int Points(double a) {
    constexpr double kBounds[] = {0.02, 0.04, 0.075, 0.15, 0.3, 0.6, 1.2, 2.4, 4.8, 9.6, 19.2};
    if (a < 0.01) return 0;
    int points = 1;
    for (double bound : kBounds) {
        if (a <= bound) return points;
        ++points;
    }
    return 12;
}

// Samples that are a function of their time.
class TimedSource final : public tv::server::Source {
public:
    explicit TimedSource(std::function<float(double)> at) : at_(std::move(at)) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = at_(start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate);
    }

private:
    std::function<float(double)> at_;
};

class Msk64Test : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        ASSERT_TRUE(server.Create(nullptr, &site, 1700, {}, false));
        server.Connect();
    }
    void TearDown() override {
        server.Disconnect();
        server.Destroy();
    }

    // Three channels of a sine at 5 Hz of amplitude `a` in `unit`, at 100 Hz unless other rates are given; the
    // position of the first. With `exact`, every axis is a cosine, whose samples reach the amplitude itself.
    std::int32_t AddSensor(double a, const char* unit = "м/с^2", bool exact = false,
                           std::array<double, 3> rates = {100, 100, 100}) {
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("S%1-%2").arg(sensors_).arg(axis);
            spec.unit = QString::fromUtf8(unit);
            spec.rate = rates[static_cast<std::size_t>(axis)];
            spec.maxLevel = 50;
            const double phase = exact ? std::numbers::pi / 2 : 0.3 * axis;
            EXPECT_NE(tv::server::Server::Instance().AddTestChannel(
                          spec, tv::server::MakeTone({.frequency = 5, .amplitude = a, .phase = phase})),
                      0);
        }
        ++sensors_;
        return server.GetChannelCount() - 3;
    }

    // Three channels at 100 Hz in m/s^2 whose samples are `at` of their time; the position of the first.
    std::int32_t AddTimedSensor(const QString& name, const std::function<float(double)>& at) {
        for (int axis = 0; axis < 3; ++axis) {
            tv::server::ChannelSpec spec;
            spec.name = QStringLiteral("%1-%2").arg(name).arg(axis);
            spec.unit = QStringLiteral("м/с^2");
            spec.rate = 100;
            EXPECT_NE(tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<TimedSource>(at)), 0);
        }
        return server.GetChannelCount() - 3;
    }

    // A component on the three channels from `first`, switched on.
    rig::Instance& Component(std::int32_t first, bool activate = true) {
        rig::Instance& c = rig_.Make(kProgId);
        c.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server.GetChannelCount(); ++i) {
            std::int32_t id = 0;
            server.GetChannelId(i, id);
            c.Call(u"fillChannels", {id, server.GetChannelName(i), server.GetChannelUnit(i),
                                     server.GetChannelFrequency(i), 0.1f, server.GetChannelType(i)});
        }
        for (int axis = 0; axis < 3; ++axis) {
            std::int32_t id = 0;
            server.GetChannelId(first + axis, id);
            c.SendInt(1 + axis, id, jov::kind::kLabelledText, server.GetChannelName(first + axis) + u';');
        }
        if (activate) c.Set(u"Activate", tv::VBool(true));
        return c;
    }
    static float Largest(const rig::Instance& c, int pin) {
        float largest = 0;
        for (const rig::Sent& s : c.SentOn(pin))
            largest = std::max(largest, s.AsFloat());
        return largest;
    }

    NoSite site;
    tv::CDOstrel server;
    rig::Rig rig_;
    int sensors_ = 0;
};

// The quake's S wave turns across the ray at the length of its envelope, whose maximum is the peak acceleration;
// the band keeps its 2.5 Hz.
TEST_F(Msk64Test, TheQuakesPeakAccelerationGivesItsPoints) {
    ASSERT_GE(tv::server::Server::Instance().AddSimulatedGround({}), 0);
    const auto ground = tv::server::Server::Instance().SimulatedGround();
    sim::Quake quake;
    quake.time = 60;
    ground->SetOffQuake(quake);
    rig::Instance& c = Component(server.GetChannelCount() - 3, false);
    c.Set(u"ChoiceReactionTime", 1);  // every second counts at once
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    c.SendInt(kEventIn, 1);
    EXPECT_EQ(c.Last(kMaxX)->AsFloat(), 0.0f) << "an event begins with no maxima";
    rig_.Wait(150'000);
    const int expected = Points(quake.PeakAcceleration());
    ASSERT_EQ(expected, 5);
    // The band's gain at 2.5 Hz is a little below 1.
    const double peak = c.Last(kEventPeak)->AsFloat();
    EXPECT_GT(peak, 0.7 * quake.PeakAcceleration());
    EXPECT_LT(peak, 1.05 * quake.PeakAcceleration());
    EXPECT_EQ(c.Last(kEventPoints)->AsFloat(), static_cast<float>(expected));
    EXPECT_EQ(Largest(c, kCurPoints), static_cast<float>(expected));
    c.SendInt(kEventIn, 0);
    EXPECT_GT(c.Last(kMaxX)->AsFloat(), 0.1f) << "the largest X peak of the event";
    rig_.Run(false);
}

// With both halves of the band off the peak is the signal's own, and the points follow the scale's bounds; the
// correction is added to each.
TEST_F(Msk64Test, PointsAtTheScalesBounds) {
    const std::vector<std::pair<double, int>> cases{{0.0099, 0}, {0.02, 1},  {0.021, 2}, {0.6, 6},
                                                    {0.61, 7},   {19.2, 11}, {19.3, 12}};
    std::vector<rig::Instance*> components;
    for (const auto& [a, points] : cases) {
        rig::Instance& c = Component(AddSensor(a, "м/с^2", true), false);
        c.Set(u"Fmin", 0.0f);
        c.Set(u"Fmax", 0.0f);
        c.Set(u"TypePeak", QStringLiteral("По компонентам"));
        c.Set(u"Correction", 2);
        c.Set(u"Activate", tv::VBool(true));
        components.push_back(&c);
    }
    rig_.Run(true);
    rig_.Wait(3'000);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const rig::Instance& c = *components[i];
        EXPECT_FLOAT_EQ(c.Last(kCurPeak)->AsFloat(), static_cast<float>(cases[i].first)) << cases[i].first;
        EXPECT_EQ(c.Last(kCurPoints)->AsFloat(), static_cast<float>(cases[i].second + 2)) << cases[i].first;
    }
    rig_.Run(false);
}

// Peaks below 2 points, then a steady 0.2 m/s^2 (5 points) from 30 s on: with the defaults (steps 4, 6 and 2, three
// seconds to hold) the first two seconds show the intensity held back (kind 7) and no flag, the third decides.
TEST_F(Msk64Test, AnIntensityCountsOnceItHolds) {
    rig::Instance& c = Component(
        AddTimedSensor(QStringLiteral("Step"),
                       [](double t) {
                           return static_cast<float>((t < 30 ? 0.001 : 0.2) * std::cos(2 * std::numbers::pi * 5 * t));
                       }),
        false);
    c.Set(u"Fmin", 0.0f);
    c.Set(u"Fmax", 0.0f);
    c.Set(u"TypePeak", QStringLiteral("По компонентам"));
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(20'000);
    c.ClearSent();
    rig_.Wait(15'000);  // the blocks that end at 21 .. 35 s
    std::vector<int> kinds, flags1, flags2, flags3;
    for (const rig::Sent& s : c.SentOn(kCurPoints))
        if (s.AsFloat() == 5.0f) kinds.push_back(s.kind);
    for (const auto& [pin, flags] : std::vector<std::pair<int, std::vector<int>*>>{
             {kCurStep1, &flags1}, {kCurStep1 + 1, &flags2}, {kCurStep1 + 2, &flags3}}) {
        const auto& sent = c.SentOn(pin);
        for (std::size_t i = sent.size() - 6; i < sent.size(); ++i)
            flags->push_back(sent[i].AsInt());
    }
    EXPECT_EQ(kinds, (std::vector{7, 7, 1, 1, 1, 1}));
    EXPECT_EQ(flags1, (std::vector{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(flags2, (std::vector{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags3, (std::vector{0, 0, 1, 1, 1, 1}));
    rig_.Run(false);
}

// A second of samples that are not numbers counts as a second of zeros: it would otherwise stay in the band's
// filters for good, and every later peak would read 0. The cosine's peak of 0.2 m/s^2 comes back after it.
TEST_F(Msk64Test, SamplesThatAreNoNumbersPassOver) {
    rig::Instance& c = Component(
        AddTimedSensor(QStringLiteral("Holed"),
                       [](double t) {
                           return t >= 25 && t < 26 ? std::numeric_limits<float>::quiet_NaN()
                                                    : static_cast<float>(0.2 * std::cos(2 * std::numbers::pi * 5 * t));
                       }),
        false);
    c.Set(u"TypePeak", QStringLiteral("По компонентам"));
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(45'000);
    ASSERT_NE(c.Last(kCurPeak), nullptr);
    EXPECT_NEAR(c.Last(kCurPeak)->AsFloat(), 0.2, 0.03 * 0.2);
    EXPECT_NEAR(c.Last(kAx)->AsFloat(), 0.2, 0.03 * 0.2);
    rig_.Run(false);
}

// 0.05 g is 0.4905 m/s^2, 6 points; nothing is sent while the band's high-pass settles, 10 s at 1 Hz.
TEST_F(Msk64Test, ASensorInGAndTheSettling) {
    rig::Instance& c = Component(AddSensor(0.05, "g"));
    c.Set(u"TypePeak", QStringLiteral("По компонентам"));
    rig_.Run(true);
    rig_.Wait(10'000);
    for (const rig::Sent& sent : c.SentOn(kCurPeak))
        EXPECT_EQ(sent.AsFloat(), 0.0f) << "only the zeros of the start";
    rig_.Wait(10'000);
    ASSERT_GT(c.SentOn(kCurPeak).size(), 2u);
    EXPECT_NEAR(c.Last(kCurPeak)->AsFloat(), 0.4905, 0.03 * 0.4905);
    EXPECT_EQ(c.Last(kCurPoints)->AsFloat(), 6.0f);
    EXPECT_EQ(c.Last(kCurPoints)->kind, jov::kind::kFloat);
    EXPECT_EQ(c.Last(kCurStep1)->AsInt(), 1);
    EXPECT_NEAR(c.Last(kAx)->AsFloat(), 0.4905, 0.03 * 0.4905);

    // Without the high-pass nothing needs to settle: the values go out at once, where a wait of 10 / 0 s would
    // silence the component for good (a departure kept on purpose, docs/mends.md).
    c.Set(u"Fmin", 0.0f);
    c.ClearSent();
    c.Set(u"Activate", tv::VBool(true));
    rig_.Wait(3'000);
    EXPECT_GT(c.SentOn(kCurPeak).size(), 1u);
    rig_.Run(false);
}

// The channels' times are read 100 ms after a start: at 20.95 s they read 21.05 s, so the first block ends at 23 s,
// not at 22 s. Without the high-pass the component settles after that first block and sends from the next.
TEST_F(Msk64Test, TheChannelsTimesAreReadAWaitAfterTheStart) {
    rig::Instance& c = Component(AddSensor(0.2), false);
    c.Set(u"Fmin", 0.0f);
    c.Set(u"Activate", tv::VBool(true));
    const auto waitUntil = [&](double t) {
        rig_.Wait(std::llround((t - tv::server::Server::Instance().Time()) * 1000));
    };
    waitUntil(20.95);
    rig_.Run(true);
    c.ClearSent();
    waitUntil(23.5);
    EXPECT_TRUE(c.SentOn(kCurPeak).empty()) << "the block of 23 s settles, the one of 22 s is never read";
    waitUntil(24.5);
    EXPECT_EQ(c.SentOn(kCurPeak).size(), 1u) << "the block of 24 s";
    rig_.Run(false);
}

// Amplitudes 0.2, 0.25 and 0.005 m/s^2: two members decide, one does not.
TEST_F(Msk64Test, AGroupOfThreeDecidesByEitherRule) {
    const std::int32_t a = AddSensor(0.2), b = AddSensor(0.25), weak = AddSensor(0.005);
    rig::Instance* members[3] = {&Component(a, false), &Component(b, false), &Component(weak, false)};
    for (rig::Instance* m : members) {
        m->Set(u"Group", tv::VBool(true));
        m->Set(u"TypePeak", QStringLiteral("По компонентам"));
        m->Set(u"Fmin", 0.0f);
        m->Set(u"Activate", tv::VBool(true));
    }
    rig_.Run(true);
    rig_.Wait(6'000);
    // The majority without one: decided, with the second smallest amplitude, sent by whoever completed the table.
    const auto merged = [&members] {
        std::vector<const rig::Sent*> sent;
        for (rig::Instance* m : members)
            if (!m->SentOn(kCurPeak).empty() && m->Last(kCurPeak)->AsFloat() > 0) sent.push_back(m->Last(kCurPeak));
        return sent;
    };
    ASSERT_FALSE(merged().empty());
    EXPECT_NEAR(merged().front()->AsFloat(), 0.2, 0.02);
    EXPECT_EQ(merged().front()->kind, jov::kind::kFloat);

    for (rig::Instance* m : members) {
        m->Set(u"PrincipleDecision", QStringLiteral("По всем"));
        m->ClearSent();
    }
    rig_.Wait(3'000);
    ASSERT_FALSE(merged().empty());
    EXPECT_NEAR(merged().front()->AsFloat(), (0.2 + 0.25 + 0.005) / 3, 0.02);
    EXPECT_EQ(merged().front()->kind, jov::kind::kFloat7) << "not decided: shown as held back";

    // A member that is gone no longer holds the group back.
    rig_.Destroy(members[2]);
    for (int i = 0; i < 2; ++i)
        members[i]->ClearSent();
    rig_.Wait(3'000);
    EXPECT_FALSE(members[0]->SentOn(kCurPeak).empty() && members[1]->SentOn(kCurPeak).empty());
    rig_.Run(false);
}

// A start needs three axes at one rate of 100 Hz or more: 99 Hz, or one axis at 100.1 Hz, gives no start and no
// peak, where three axes at 100 Hz measure one.
TEST_F(Msk64Test, RatesBelow100HzOrUnequalGiveNoStart) {
    const std::int32_t slow = AddSensor(0.2, "м/с^2", false, {99, 99, 99});
    const std::int32_t unequal = AddSensor(0.2, "м/с^2", false, {100, 100.1, 100});
    const std::int32_t good = AddSensor(0.2);
    rig::Instance* components[3] = {&Component(slow), &Component(unequal), &Component(good)};
    for (rig::Instance* c : components)
        c->Set(u"Fmin", 0.0f);
    rig_.Run(true);
    rig_.Wait(10'000);
    rig_.Run(false);
    EXPECT_EQ(Largest(*components[0], kCurPeak), 0.0f);
    EXPECT_EQ(Largest(*components[1], kCurPeak), 0.0f);
    EXPECT_GT(Largest(*components[2], kCurPeak), 0.1f);
    // The refused 99 Hz is not kept: an edge of 49.7 Hz is still designed at 100 Hz, where 99 Hz would cut it below
    // 49.5 Hz.
    components[0]->Set(u"Fmax", 49.7f);
    EXPECT_NEAR(components[0]->Get(u"Fmax")->ToDouble().value(), 49.7, 1e-4);
}

// A channel before the sensor's goes: the axes follow their channels by id to their new positions and go on.
TEST_F(Msk64Test, RenumberedChannelsAreFollowed) {
    const std::int32_t other = AddSensor(0.01);
    const std::int32_t sensor = AddSensor(0.2);
    rig::Instance& c = Component(sensor);
    c.Set(u"Fmin", 0.0f);
    rig_.Run(true);
    rig_.Wait(3'000);
    std::int32_t id = 0;
    server.GetChannelId(other, id);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(id));
    rig_.Wait(100);
    c.ClearSent();
    rig_.Wait(5'000);
    rig_.Run(false);
    EXPECT_GT(Largest(c, kCurPeak), 0.1f);
}

TEST_F(Msk64Test, SettingsKeepTheirRulesAndSurviveAProject) {
    rig::Instance& c = rig_.Make(kProgId);
    ASSERT_EQ(c.Pins().size(), 22u);
    EXPECT_EQ(c.Pins()[18].number, 19) << "the property manager after pin 18";
    for (const auto& [name, value, expected] :
         std::vector<std::tuple<const char16_t*, int, int>>{{u"Correction", 11, 0},
                                                            {u"Correction", 2, 2},
                                                            {u"Step1", 13, 4},
                                                            {u"ChoiceReactionTime", 0, 3},
                                                            {u"ChoiceReactionTime", 5, 5},
                                                            {u"ChoiceReactionTime", 86401, 5}}) {
        c.Set(name, value);
        EXPECT_EQ(c.Get(name)->ToInt32(), expected) << QString::fromUtf16(name).toStdString();
    }
    c.Set(u"TypePeak", QStringLiteral("иначе"));
    EXPECT_EQ(c.Get(u"TypePeak")->ToText(), QStringLiteral("По компонентам"));
    c.Set(u"PrincipleDecision", QStringLiteral("иначе"));
    EXPECT_EQ(c.Get(u"PrincipleDecision")->ToText(), QStringLiteral("Мажоритарный без одного"));
    c.Set(u"PrincipleDecision", QStringLiteral("По всем"));
    c.Set(u"BearingY", 360.0f);
    EXPECT_EQ(c.Get(u"BearingY")->ToDouble(), 0.0);
    c.Set(u"BearingY", 90.0f);
    // An edge not above 0 switches its half off and reads back as 0, what the filter holds.
    for (const char16_t* edge : {u"Fmin", u"Fmax"}) {
        c.Set(edge, -3.0f);
        EXPECT_EQ(c.Get(edge)->ToDouble(), 0.0);
    }
    c.Set(u"Fmin", 1.0f);
    c.Set(u"Fmax", 10.0f);
    c.Set(u"Step2", 0);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"PrincipleDecision")->ToText(), QStringLiteral("По всем"));
    EXPECT_EQ(opened.Get(u"Correction")->ToInt32(), 2);
    EXPECT_EQ(opened.Get(u"Step2")->ToInt32(), 0);
    EXPECT_EQ(opened.Get(u"ChoiceReactionTime")->ToInt32(), 5);
    EXPECT_EQ(opened.Get(u"BearingY")->ToDouble(), 90.0);
}

}  // namespace
