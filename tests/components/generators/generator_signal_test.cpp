// The sine generator with the real generator unit: the channel that the component announces carries the sine it was
// set to (frequency, level and shift as measured from the samples), continues its phase when settings change, and
// stays finite and within the output's range whatever it is given.
#include "tests/components/generators/generator_output.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

using namespace generator_output;

// What the samples say, from the samples alone: the frequency from the first and last rising crossings of the
// middle level (interpolated between samples), the level and shift from the extremes.
struct Measured {
    double frequency = 0, level = 0, shift = 0;
};
Measured Measure(const std::vector<float>& x, double rate) {
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double middle = (static_cast<double>(*hi) + *lo) / 2;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < middle && x[i] >= middle) {
            const double at = static_cast<double>(i - 1) + (middle - x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    Measured m;
    m.level = (static_cast<double>(*hi) - *lo) / 2;
    m.shift = middle;
    if (crossings > 1) m.frequency = (crossings - 1) * rate / (last - first);
    return m;
}

class GeneratorSignal : public GeneratorOutputTest {
protected:
    rig::Instance& Make() { return GeneratorOutputTest::Make("JOV.GeneratorSinus.1"); }
};

TEST_F(GeneratorSignal, TheAnnouncedChannelCarriesTheSineSet) {
    struct Case {
        const char16_t* slot;
        float frequency, level, shift;
    };
    for (const Case& k : {Case{u"1", 50, 2, 0}, Case{u"2", 1234.5f, 0.5f, 1}, Case{u"1", 7, 3, -2}}) {
        rig::Instance& c = Make();
        c.Set(u"SinusNumber", QString::fromUtf16(k.slot));
        c.Set(u"Frequency", k.frequency);
        c.Set(u"Level", k.level);
        c.Set(u"Shift", k.shift);
        c.Set(u"Activate", tv::VBool(true));
        rig_.Run(true);
        const std::int32_t id = Announced(c);
        ASSERT_EQ(id, tv::server::MakeChannelId(1, 99, 100)) << "the first output of the simulated device";
        EXPECT_EQ(c.Last(1)->label, QStringLiteral("Generator 1;"));
        Wait(2000);
        const Measured m = Measure(Newest(id, 1.5), kRate);
        EXPECT_NEAR(m.frequency, k.frequency, 1e-4 * k.frequency) << k.frequency;
        EXPECT_NEAR(m.level, k.level, 1e-3 * k.level + 1e-3);
        EXPECT_NEAR(m.shift, k.shift, 1e-3 * k.level + 1e-3);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(GeneratorSignal, ThePhaseContinuesAcrossChanges) {
    rig::Instance& c = Make();
    c.Set(u"Frequency", 50.0f);
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    const std::int32_t id = Announced(c);
    ASSERT_NE(id, 0);
    // Changes at a quarter period, where a restarted phase would jump by the whole level.
    Wait(105);
    c.Set(u"Frequency", 80.0f);
    Wait(103);
    c.Set(u"Shift", 0.001f);
    Wait(100);
    const std::vector<float> x = Newest(id, 0.3);
    ASSERT_FALSE(x.empty());
    const float largestStep = LargestStep(x);
    EXPECT_LT(largestStep, 2 * std::numbers::pi * 80 / kRate * 1.01);

    // The second slot plays the component's values, and the first is off: one sine of the same level.
    c.Set(u"SinusNumber", QStringLiteral("2"));
    Wait(1000);
    const Measured m = Measure(Newest(id, 1), kRate);
    EXPECT_NEAR(m.frequency, 80, 1e-2);
    EXPECT_NEAR(m.level, 1, 1e-3);
}

TEST_F(GeneratorSignal, SwitchedOffOrStoppedTheOutputIsSilent) {
    rig::Instance& c = Make();
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    const std::int32_t id = Announced(c);
    Wait(200);
    const auto silent = [&] {
        const std::vector<float> x = Newest(id, 0.1);
        return !x.empty() && std::all_of(x.begin(), x.end(), [](float v) { return v == 0; });
    };
    EXPECT_FALSE(silent());
    c.SendInt(5, 0);
    Wait(200);
    EXPECT_TRUE(silent());
    c.SendInt(5, 1);
    Wait(200);
    EXPECT_FALSE(silent());
    rig_.Run(false);
    Wait(200);
    EXPECT_TRUE(silent()) << "a stopped unit plays nothing";
}

TEST_F(GeneratorSignal, BadSettingsLeaveTheChannelFiniteAndInRange) {
    rig::Instance& c = Make();
    c.Set(u"Frequency", 40.0f);
    c.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    const std::int32_t id = Announced(c);
    ASSERT_NE(id, 0);
    c.Set(u"Frequency", std::numeric_limits<float>::quiet_NaN());
    c.Set(u"Shift", std::numeric_limits<float>::infinity());
    Wait(1000);
    std::vector<float> x = Newest(id, 0.9);
    ASSERT_TRUE(AllFinite(x));
    EXPECT_NEAR(Measure(x, kRate).frequency, 40, 1e-2) << "a value that is not a number keeps the last good one";

    c.Set(u"Shift", 0.0f);
    c.Set(u"Level", 1e30f);
    Wait(200);
    x = Newest(id, 0.1);
    EXPECT_FLOAT_EQ(*std::max_element(x.begin(), x.end()), 10.0f) << "the output saturates at its range";
    EXPECT_FLOAT_EQ(*std::min_element(x.begin(), x.end()), -10.0f);
    rig_.Run(false);

    // An output that does not exist, or a device that is not there: nothing is played and nothing announced.
    for (const auto& [number, serial] : {std::pair{7, 0}, std::pair{0, 321}}) {
        rig::Instance& d = Make();
        d.Set(u"Number", number);
        d.Set(u"SerialNumber", serial);
        d.Set(u"DeviceType", QStringLiteral("JOV 230"));
        d.Set(u"Activate", tv::VBool(true));
        rig_.Run(true);
        Wait(500);
        EXPECT_TRUE(d.SentOn(1).empty());
        rig_.Run(false);
    }
}

}  // namespace
