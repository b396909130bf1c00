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

class HfScope : public ::testing::Test {
protected:
    void SetUp() override {
        tv::Clock::SetManual(true);
        QString error;
        scope = rig_.Create(u"JOV.Scope.1", false, &error);
        ASSERT_NE(scope, nullptr) << error.toStdString();
    }

    // Two periods on the screen, both signals within it.
    void Configure() {
        scope->Set(u"TimeBase", QStringLiteral("0.000002"));
        scope->Set(u"FirstResolution", QStringLiteral("0.5"));
        scope->Set(u"SecondResolution", QStringLiteral("0.6"));
        scope->Set(u"AverageQuantity", QStringLiteral("64"));
        scope->Set(u"Activate", tv::VBool(true));
    }

    // One refresh of the unit, its blocks delivered.
    void Refresh() {
        rig_.Wait(100);
        tv::units::WaitForIdle();
        rig_.Wait(0);
    }

    void Measure(int n, int input, const QString& what) {
        scope->Set(QStringLiteral("MeasureChannel%1").arg(n), QString::number(input));
        scope->Set(QStringLiteral("Measure%1").arg(n), what);
    }

    rig::Rig rig_;
    rig::Instance* scope = nullptr;
};

TEST_F(HfScope, OscillogramsFollowTheSignals) {
    Configure();
    rig_.Run(true);
    Refresh();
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
    const double start = -std::asin(0.25);
    EXPECT_NEAR(a[125], 0.25 + std::sin(2 * std::numbers::pi * kFrequency * 125 * 2e-8 + start), 0.03);
    EXPECT_EQ(x->label, y1->label);
}

}  // namespace
