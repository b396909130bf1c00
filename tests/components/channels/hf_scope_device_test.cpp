// The simulated oscilloscope and its measurements against the closed forms of its test signals.
#include "suite/units/programs/hf_scope_device.h"
#include "suite/units/programs/hf_scope_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace tv::units::hfscope;

constexpr double kPeriod = 1 / kSignalFrequency;

// Two periods on the screen, 0.5 and 0.6 V per division so that both signals stay on it, triggered on input 1
// rising through 0 V.
Settings TwoPeriods() {
    // At 0.5 V per division the half screen is four divisions, or 2 V, which leaves room for the
    // sine's peak of 1.25 V.
    Settings s;
    s.timeBase = 2e-6;
    s.inputs[0].voltsPerDivision = 0.5;
    s.inputs[1].voltsPerDivision = 0.6;
    s.averages = 64;
    return s;
}

Screen Acquire(const Settings& s) {
    // A new device for each screen, so nothing carries over from one acquisition to the next.
    Device device;
    auto screen = device.Acquire(s, 0.125);
    EXPECT_TRUE(screen.has_value());
    // A missing screen is recorded as a failure above, and the caller still gets a Screen to
    // return from.
    return screen.value_or(Screen{});
}

// The trace must hold at least one sample, since the iterator found is read at once.
double Peak(const std::vector<float>& v, bool maximum) {
    return maximum ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end());
}

// The input counts from 0 here, while the failure message adds 1 to match the numbering on the
// screen. The tolerance is in the unit of its own measurement: hertz, seconds, volts or degrees.
struct Expected {
    Measurement what;
    int input;
    double value, tolerance;
};

TEST(HfScopeMeasure, MeasurementsMatchTheSignalsClosedForms) {
    const Screen screen = Acquire(TwoPeriods());
    // The expected values hold for a triggered screen, so the test stops here without one.
    ASSERT_TRUE(screen.triggered);
    const double rise = 0.8 * kPulseEdge;  // 10 % to 90 % of a linear edge
    const Expected table[] = {
        {Measurement::Frequency, 0, kSignalFrequency, 100},
        {Measurement::Period, 0, kPeriod, 1e-8},
        {Measurement::Mean, 0, kSineOffset, 0.01},
        {Measurement::PeakToPeak, 0, 2 * kSineAmplitude, 0.03},
        // sqrt(offset^2 + amplitude^2 / 2)
        {Measurement::Rms, 0, std::sqrt(kSineOffset * kSineOffset + kSineAmplitude * kSineAmplitude / 2), 0.01},
        {Measurement::Minimum, 0, kSineOffset - kSineAmplitude, 0.02},
        {Measurement::Maximum, 0, kSineOffset + kSineAmplitude, 0.02},
        {Measurement::Phase, 0, 90, 1},
        {Measurement::Frequency, 1, kSignalFrequency, 100},
        {Measurement::Mean, 1, 0.6, 0.01},
        {Measurement::High, 1, kPulseHigh, 0.02},
        {Measurement::Low, 1, kPulseLow, 0.02},
        {Measurement::Maximum, 1, kPulseHigh + kOvershoot, 0.02},
        {Measurement::Minimum, 1, kPulseLow - kOvershoot, 0.02},
        {Measurement::PositiveOvershoot, 1, kOvershoot, 0.03},
        {Measurement::NegativeOvershoot, 1, kOvershoot, 0.03},
        {Measurement::RiseTime, 1, rise, 5e-9},
        {Measurement::FallTime, 1, rise, 5e-9},
        {Measurement::PositiveWidth, 1, kPulseWidth, 1e-8},
        {Measurement::NegativeWidth, 1, kPeriod - kPulseWidth, 1e-8},
        {Measurement::Phase, 1, -90, 1},
    };
    for (const Expected& e : table) {
        const auto& own = screen.samples[static_cast<std::size_t>(e.input)];
        // Phase compares a trace with the other input's, hence both are passed: 1 - 0 is 1 and 1 -
        // 1 is 0. Swapping the roles turns the sign, 90 degrees for input 1 and -90 for input 2.
        const auto& other = screen.samples[static_cast<std::size_t>(1 - e.input)];
        EXPECT_NEAR(Measure(e.what, own, screen.sampleTime, other), e.value, e.tolerance)
            << "measurement " << static_cast<int>(e.what) << " of input " << e.input + 1;
    }
}

// A flat trace has no edge or crossing to measure from, so frequency, times and phase fall back to
// 0 and not to an infinite or undefined value.
TEST(HfScopeMeasure, WhatAScreenCannotTellIsZero) {
    const std::vector<float> flat(1000, 0.5f);
    for (Measurement m :
         {Measurement::Frequency, Measurement::RiseTime, Measurement::PositiveWidth, Measurement::Phase})
        EXPECT_EQ(Measure(m, flat, 1e-6, flat), 0) << static_cast<int>(m);
    // A flat trace does have a mean, but an empty one has no samples to average and gives 0 too.
    EXPECT_EQ(Measure(Measurement::Mean, {}, 1e-6, {}), 0);
}

// Each case changes input 1 alone and compares the extremes of its trace. AC coupling takes the
// offset away, and inversion swaps the extremes as well as their signs, so the maximum becomes
// -lo.
TEST(HfScopeDevice, InputSettingsShapeTheTrace) {
    struct Case {
        const char* name;
        void (*change)(InputSettings&);
        double maximum, minimum;
    };
    const double hi = kSineOffset + kSineAmplitude, lo = kSineOffset - kSineAmplitude;
    const Case cases[] = {
        {"as is", [](InputSettings&) {}, hi, lo},
        {"AC coupling", [](InputSettings& in) { in.ac = true; }, kSineAmplitude, -kSineAmplitude},
        {"inverted", [](InputSettings& in) { in.inverted = true; }, -lo, -hi},
        {"10x probe",
         [](InputSettings& in) {
             in.probe10 = true;
             // The probe setting multiplies the readings by ten, so the 1.25 V peak reads 12.5 V.
             // The scale grows tenfold with it, to a half screen of 20 V; at 0.5 V per division
             // the trace would be cut at 2 V.
             in.voltsPerDivision = 5;
         },
         10 * hi, 10 * lo},
        // The trace moved up by the whole half screen: what lies above 0 V is off the screen.
        {"moved up", [](InputSettings& in) { in.position = 100; }, 0, lo},
    };
    for (const Case& c : cases) {
        Settings s = TwoPeriods();
        c.change(s.inputs[0]);
        s.triggerInput = 1;          // the trigger stays put on the other input
        // The level is a percentage of the half screen, which for input 2 is 4 * 0.6 = 2.4 V. So
        // 100 / 2.4 is about 41.7 %, and 41.7 % of 2.4 V is 1 V.
        s.triggerLevel = 100 / 2.4;  // 1 V
        const Screen screen = Acquire(s);
        // Allows 3 % of half the swing, but at least 0.03 V: a half swing of 10 V may be off by
        // 0.3 V.
        const double tolerance = 0.03 * std::max(1.0, std::abs(c.maximum - c.minimum) / 2);
        EXPECT_NEAR(Peak(screen.samples[0], true), c.maximum, tolerance) << c.name;
        EXPECT_NEAR(Peak(screen.samples[0], false), c.minimum, tolerance) << c.name;
    }
}

// Being at the level does not tell a rising edge from a falling one, so each part also looks ten
// samples to the side for the sign of the slope.
TEST(HfScopeDevice, TriggerPlacesTheEdge) {
    // Rising through 0 V at the left edge, falling through 0 V at the left edge, and rising in the middle when half
    // the screen comes before the trigger.
    Settings s = TwoPeriods();
    Screen screen = Acquire(s);
    EXPECT_NEAR(screen.samples[0][0], 0, 0.02);
    EXPECT_GT(screen.samples[0][10], 0.05);

    s.falling = true;
    screen = Acquire(s);
    EXPECT_NEAR(screen.samples[0][0], 0, 0.02);
    EXPECT_LT(screen.samples[0][10], -0.05);

    s.falling = false;
    // Half of the screen now precedes the trigger, which moves the edge from sample 0 to sample
    // 500. Sample 490 lies before it and must still be below zero.
    s.timePosition = 50;
    screen = Acquire(s);
    EXPECT_NEAR(screen.samples[0][500], 0, 0.02);
    EXPECT_LT(screen.samples[0][490], -0.05);
}

// Normal mode gives no screen at all without a trigger. Otherwise a screen still comes, marked as
// not triggered and showing the whole signal.
TEST(HfScopeDevice, ALevelTheSignalNeverReaches) {
    Settings s = TwoPeriods();
    // 100 % of the half screen: 4 divisions of 0.5 V.
    s.triggerLevel = 100;  // 2 V, above the sine's 1.25 V
    s.normalMode = true;
    Device device;
    EXPECT_FALSE(device.Acquire(s, 0.125).has_value());
    s.normalMode = false;
    const auto free = device.Acquire(s, 0.125);
    ASSERT_TRUE(free.has_value());
    EXPECT_FALSE(free->triggered);
    EXPECT_NEAR(Peak(free->samples[0], true), kSineOffset + kSineAmplitude, 0.02);
}

TEST(HfScopeDevice, AnInputThatIsOffReadsZero) {
    Settings s = TwoPeriods();
    // The trigger is on input 1, which stays on, so a screen is still acquired.
    s.inputs[1].on = false;
    const Screen screen = Acquire(s);
    // With both the maximum and the minimum at 0, every sample between them is 0 as well.
    EXPECT_EQ(Peak(screen.samples[1], true), 0);
    EXPECT_EQ(Peak(screen.samples[1], false), 0);
}

}  // namespace
