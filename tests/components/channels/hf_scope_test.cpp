// The high-frequency oscilloscope on the rig against its simulated device: settings reach the unit, oscillograms and
// measurements come back as the signals' closed forms say, and malformed result blocks are bounded or dropped.
#include "tests/support/rig.h"

#include "platform/window/clock.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The device's test signals (docs/units/hf-scope.md): a sine of 100 kHz, 1 V amplitude on 0.25 V at input 1; at
// input 2 a 0 to 2 V pulse train of the same frequency, a quarter period later, 3 µs wide, with 200 ns linear edges
// and a 0.2 V overshoot after each edge.
constexpr double kFrequency = 100e3;

// Each test gets a fresh rig and one scope on it. Tests first set properties, then start the rig,
// then refresh, and read what the unit sent from its pins.
class HfScope : public ::testing::Test {
protected:
    void SetUp() override {
        // Manual time is set before the unit is created, so the waits in the tests, not the
        // machine's speed, decide when a refresh is due.
        tv::Clock::SetManual(true);
        QString error;
        scope = rig_.Create(u"JOV.Scope.1", false, &error);
        ASSERT_NE(scope, nullptr) << error.toStdString();
    }

    // Two periods on the screen, both signals within it.
    void Configure() {
        // The screen is 1000 samples of 20 ns, 20 µs in all or ten times this value, which holds
        // two 10 µs periods.
        scope->Set(u"TimeBase", QStringLiteral("0.000002"));
        scope->Set(u"FirstResolution", QStringLiteral("0.5"));
        // With overshoot the pulses reach 2.2 V. Half a screen is four times the resolution, so
        // 0.5 would end at 2 V, while 0.6 gives 2.4 V.
        scope->Set(u"SecondResolution", QStringLiteral("0.6"));
        scope->Set(u"AverageQuantity", QStringLiteral("64"));
        scope->Set(u"Activate", tv::VBool(true));
    }

    // One refresh of the unit, its blocks delivered.
    void Refresh() {
        // The first wait moves the clock and leaves the unit acquiring; the second moves no time
        // and lets the finished blocks come in.
        rig_.Wait(100);
        rig_.Wait(0);
    }

    // Measurement n, from 1 to 5, reports on pin n + 4.
    void Measure(int n, int input, const QString& what) {
        scope->Set(QStringLiteral("MeasureChannel%1").arg(n), QString::number(input));
        scope->Set(QStringLiteral("Measure%1").arg(n), what);
    }

    // A failed read or conversion becomes an empty text here and -1e9 in Float, so it shows up as
    // a failed comparison.
    QString Text(QStringView name) { return scope->Get(name).value_or(tv::Variant()).ToText().value_or(QString()); }
    float Float(QStringView name) { return scope->Get(name).value_or(tv::Variant()).ToFloat().value_or(-1e9f); }

    rig::Rig rig_;
    // Made and destroyed through rig_; a test that destroys it early must not use the pointer
    // again.
    rig::Instance* scope = nullptr;
};

TEST_F(HfScope, OscillogramsFollowTheSignals) {
    Configure();
    rig_.Run(true);
    Refresh();
    // Pin 4 carries the time axis, pins 2 and 3 the voltages of inputs 1 and 2.
    const rig::Sent* x = scope->Last(4);
    const rig::Sent* y1 = scope->Last(2);
    const rig::Sent* y2 = scope->Last(3);
    ASSERT_TRUE(x && y1 && y2);
    ASSERT_EQ(x->count, 1000);
    const std::vector<float> t = x->Floats(), a = y1->Floats(), b = y2->Floats();
    EXPECT_FLOAT_EQ(t[1], 2e-8f);
    EXPECT_NEAR(t[999], 999 * 2e-8, 1e-12);
    float lo = a[0], hi = a[0];
    for (float v : a) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_NEAR(hi, 1.25, 0.02);
    EXPECT_NEAR(lo, -0.75, 0.02);
    // Triggered on the sine's rising crossing of 0 V: the window starts there.
    EXPECT_NEAR(a[0], 0.0, 0.03);
    // The phase where 0.25 + sin(start) = 0 on the rising side, about -0.253 rad. Sample 125 lies
    // 2.5 µs or a quarter period later, so about 0.25 + 0.968 = 1.218 V is expected.
    const double start = -std::asin(0.25);
    EXPECT_NEAR(a[125], 0.25 + std::sin(2 * std::numbers::pi * kFrequency * 125 * 2e-8 + start), 0.03);
    // Blocks of one screen share a label, which ties the voltages to their time axis.
    EXPECT_EQ(x->label, y1->label);
}

TEST_F(HfScope, MeasurementsArriveOnTheirPins) {
    Configure();
    Measure(1, 1, QStringLiteral("Частота (Гц)"));
    Measure(2, 2, QStringLiteral("Нарастание (с)"));
    Measure(3, 1, QStringLiteral("СКЗ (В)"));
    Measure(4, 2, QStringLiteral("Фаза (°)"));
    Measure(5, 2, QStringLiteral("Полож. импульс (с)"));
    rig_.Run(true);
    Refresh();
    // Rise time is the 10 to 90 % part of a 200 ns edge, 160 ns. RMS includes the offset:
    // sqrt(0.25² + 1²/2) = 0.75. A quarter period of delay is -90°.
    const struct {
        int pin;
        double value, tolerance;
    } expected[] = {
        {5, kFrequency, 100}, {6, 160e-9, 5e-9}, {7, 0.75, 0.01}, {8, -90, 1}, {9, 3e-6, 1e-8},
    };
    for (const auto& e : expected) {
        const rig::Sent* sent = scope->Last(e.pin);
        ASSERT_NE(sent, nullptr) << e.pin;
        EXPECT_NEAR(sent->AsFloat(), e.value, e.tolerance) << e.pin;
        EXPECT_EQ(sent->kind, jov::kind::kFloat);
    }
}

TEST_F(HfScope, NothingLeavesWhileSwitchedOff) {
    Configure();
    // Configure switched the unit on, so this has to follow it and precede the run.
    scope->Set(u"Activate", tv::VBool(false));
    rig_.Run(true);
    Refresh();
    for (int pin = 2; pin <= 9; ++pin)
        EXPECT_EQ(scope->Last(pin), nullptr) << pin;
    // Pin 1 switches the unit on in the middle of a run, without a restart.
    scope->SendInt(1, 1);
    Refresh();
    EXPECT_NE(scope->Last(2), nullptr);
    // No measurement was chosen in this test; the settings of a new unit already send one.
    EXPECT_NE(scope->Last(5), nullptr);
}

TEST_F(HfScope, SettingsChangedWhileRunningReachTheUnit) {
    Configure();
    Measure(1, 1, QStringLiteral("Среднее (В)"));
    rig_.Run(true);
    Refresh();
    ASSERT_NE(scope->Last(5), nullptr);
    EXPECT_NEAR(scope->Last(5)->AsFloat(), 0.25, 0.01);
    // AC coupling removes the 0.25 V offset, so the mean falls to 0.
    scope->Set(u"FirstInputType", QStringLiteral("AC"));
    Refresh();
    EXPECT_NEAR(scope->Last(5)->AsFloat(), 0.0, 0.01);
    // Peak to peak is twice the amplitude, 2 V, whatever the coupling.
    scope->Set(u"Measure1", QStringLiteral("Размах (В)"));
    Refresh();
    EXPECT_NEAR(scope->Last(5)->AsFloat(), 2.0, 0.03);
}

TEST_F(HfScope, ALevelOutOfReachInNormalModeHoldsTheScreen) {
    Configure();
    rig_.Run(true);
    Refresh();
    const std::size_t screens = scope->SentOn(2).size();
    // Without an earlier screen, the equality below would also hold for a unit that sends nothing
    // at all.
    ASSERT_GT(screens, 0u);
    // Normal mode on the first input's rising edge; 100 % of its half screen is 2 V, above the sine.
    scope->Call(u"Synchronization", {0, 0, 1, 0.0f});
    scope->Set(u"SynchroLevel", 100.0f);
    Refresh();
    EXPECT_EQ(scope->SentOn(2).size(), screens);
    // Automatic mode draws without a trigger, so screens resume although the level is still out of
    // reach.
    scope->Set(u"SynchroMode", QStringLiteral("Автоматический"));
    Refresh();
    EXPECT_GT(scope->SentOn(2).size(), screens);
}

// There is no expectation at the end: the test passes if the last wait, in which a late result
// could still arrive, goes by without a crash.
TEST_F(HfScope, ClosingWhileAScreenIsBeingTakenLeavesNothingBehind) {
    Configure();
    scope->Set(u"AverageQuantity", QStringLiteral("64"));
    rig_.Run(true);
    rig_.Wait(100);  // the unit is acquiring now
    rig_.Destroy(scope);
    scope = nullptr;
    rig_.Wait(100);
}

TEST_F(HfScope, SynchronizationTakesOnlyTheTwoInputs) {
    // The arguments are input, front, mode and level, the first three counted from 0. With a new
    // unit's settings, level 50 reads back as 0.25.
    scope->Call(u"Synchronization", {1, 1, 1, 50.0f});
    EXPECT_EQ(Text(u"SynchroInput"), u"Второй");
    EXPECT_EQ(Text(u"SynchroFront"), u"Нисходящий");
    EXPECT_EQ(Text(u"SynchroMode"), u"Обычный");
    EXPECT_FLOAT_EQ(Float(u"SynchroLevel"), 50.0f / 200.0f);
    // Input 2 would be a third one, so the call is dropped whole: its level of 10 is not taken
    // either.
    scope->Call(u"Synchronization", {2, 0, 0, 10.0f});
    EXPECT_EQ(Text(u"SynchroInput"), u"Второй");
    EXPECT_FLOAT_EQ(Float(u"SynchroLevel"), 50.0f / 200.0f);
}

TEST_F(HfScope, PropertyTextsAsTheyAreReadBack) {
    // Texts are matched exactly, case included: "dc" is not "DC" and gives AC. Numbers are read
    // from the start of the text, so " 2.5 В" gives 2.5, and a text without a number falls back,
    // here to 5 or 1. A measurement channel of 3 is kept as written.
    const struct {
        const char16_t* property;
        QString written, read;
    } table[] = {
        {u"AverageQuantity", QStringLiteral("128"), QStringLiteral("64")},
        {u"AverageQuantity", QStringLiteral("16"), QStringLiteral("16")},
        {u"FirstInputType", QStringLiteral("dc"), QStringLiteral("AC")},
        {u"SecondInputType", QStringLiteral("DC"), QStringLiteral("DC")},
        {u"FirstInputProbe", QStringLiteral("2x"), QStringLiteral("10x")},
        {u"SynchroInput", QStringLiteral("первый"), QStringLiteral("Второй")},
        {u"SynchroFront", QStringLiteral("Восходящий"), QStringLiteral("Восходящий")},
        {u"TimeBase", QStringLiteral("0.5"), QStringLiteral("0.500000000")},
        {u"FirstResolution", QStringLiteral(" 2.5 В"), QStringLiteral("2.500000")},
        {u"SecondResolution", QStringLiteral("много"), QStringLiteral("5.000000")},
        {u"MeasureChannel1", QStringLiteral("2"), QStringLiteral("2")},
        {u"MeasureChannel2", QStringLiteral("3"), QStringLiteral("3")},
        {u"MeasureChannel3", QStringLiteral("вход"), QStringLiteral("1")},
        {u"Measure1", QStringLiteral("Фаза (°)"), QStringLiteral("Фаза (°)")},
        {u"Measure2", QStringLiteral("Частота"), QStringLiteral("Частота (Гц)")},
    };
    for (const auto& row : table) {
        const QStringView name(row.property);
        // Set answers Ok even for a text it does not take over, so only reading back shows what
        // was stored.
        ASSERT_EQ(scope->Set(name, row.written), tv::HResult::Ok) << name.toString().toStdString();
        EXPECT_EQ(Text(name), row.read) << name.toString().toStdString();
    }
    // Values out of range are clamped to the nearest bound, not refused.
    scope->Set(u"SynchroLevel", 250.0f);
    EXPECT_FLOAT_EQ(Float(u"SynchroLevel"), 100.0f);
    scope->Set(u"TimePosition", -300.0f);
    EXPECT_FLOAT_EQ(Float(u"TimePosition"), -100.0f);
    EXPECT_EQ(scope->Get(u"queue")->ToInt32().value_or(0), 15);
}

}  // namespace
