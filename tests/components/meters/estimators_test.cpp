// The level estimators on synthesised blocks, and the sensor curves against the published reference tables.
#include "suite/units/estimators/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

namespace est = tv::estimators;
constexpr double kPi = std::numbers::pi;

// Sample i lies at time i / rate, so n equal to rate gives one second of signal. The phase is in
// radians. The sum is formed in double and only the result is narrowed to float.
std::vector<float> Sine(std::size_t n, double rate, double f, double amplitude, double phase = 0, double offset = 0) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(offset + amplitude * std::sin(2 * kPi * f * static_cast<double>(i) / rate + phase));
    return x;
}

TEST(Levels, RmsFrequencyAndPhaseOfSines) {
    const struct {
        double f, rate, amplitude, offset;
    } cases[] = {{50, 5000, 1, 0}, {1000, 25000, 0.5, 0.2}, {123.4567, 10000, 3, -1}, {7777.7, 25000, 0.01, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        // As many samples as the rate make a one-second block, so it holds f periods: 50 in the
        // first case, but 123.4567 in the third, where the block ends partway through a period.
        const std::vector<float> x = Sine(static_cast<std::size_t>(c.rate), c.rate, c.f, c.amplitude, 0.3, c.offset);
        // The offset must not count here: amplitude 3 around -1 still gives 3 / sqrt(2), about
        // 2.121.
        EXPECT_NEAR(est::AcRms(x), c.amplitude / std::sqrt(2.0), c.amplitude * 1e-3);
        // Less than a whole number of periods leaves at most a period's share of the amplitude in the mean.
        EXPECT_NEAR(est::Mean(x), c.offset, c.amplitude / c.f);
        // One sample is 1e-4 of the 123.4567 Hz block, ten times this relative tolerance, so
        // crossings timed to whole samples would be too coarse.
        EXPECT_NEAR(*est::ZeroCrossingFrequency(x, c.rate), c.f, c.f * 1e-5);
        // The second block has twice the amplitude and its own offset, and neither may change the
        // phase. A positive shift means that y leads x. The plain comparison also fixes the sign
        // near the half turn: 179 must not come back as -181.
        for (double shift : {-170.0, -45.0, 0.0, 12.5, 179.0}) {
            const std::vector<float> y = Sine(x.size(), c.rate, c.f, 2 * c.amplitude, 0.3 + shift * kPi / 180, 1.0);
            EXPECT_NEAR(*est::PhaseDifference(x, y, c.rate) * 180 / kPi, shift, 0.05) << shift;
        }
    }
    // Unlike AcRms, Rms includes the offset: 1 squared plus a half, under the root.
    EXPECT_NEAR(est::Rms(Sine(5000, 5000, 50, 1, 0, 1)), std::sqrt(1.5), 1e-4);
}

TEST(Levels, BlocksWithoutAPeriodGiveNoFrequencyOrPhase) {
    // The tone holds 50 whole periods, so an empty phase result below comes from the block paired
    // with it.
    const std::vector<float> flat(1000, 2.5f), silence(1000, 0.0f), tone = Sine(1000, 1000, 50, 1);
    for (const std::vector<float>* x : {&flat, &silence}) {
        EXPECT_FALSE(est::ZeroCrossingFrequency(*x, 1000));
        EXPECT_FALSE(est::PhaseDifference(*x, tone, 1000));
        EXPECT_FALSE(est::PhaseDifference(tone, *x, 1000));
        EXPECT_FALSE(est::PeakFrequency(*x, 1000));
    }
    EXPECT_FALSE(est::ZeroCrossingFrequency({}, 1000));
    // Ten samples at 1000 per second last 10 ms, half of the 20 ms period.
    EXPECT_FALSE(est::LineAt(Sine(10, 1000, 50, 1), 1000, 50)) << "less than a period";
}

// Noise on a slow edge crosses the mean many times; the hysteresis counts each period once.
TEST(Levels, NoisyCrossingsCountOncePerPeriod) {
    // At its steepest the sine moves about 0.006 per sample, while the alternating noise swings by
    // 0.04, so neighbouring samples near the mean fall on opposite sides of it.
    std::vector<float> x = Sine(10000, 10000, 10, 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += (i % 2 == 0 ? 0.02f : -0.02f);
    EXPECT_EQ(est::RisingCrossings(x).size(), 10u);
    EXPECT_NEAR(*est::ZeroCrossingFrequency(x, 10000), 10, 1e-3);
}

TEST(Levels, BandLevelTakesOnlyItsLine) {
    const double rate = 25000;
    std::vector<float> x = Sine(25000, rate, 1000, 1);
    // The weaker line lies 0.7 Hz off the centre asked for below and does not fit the block in
    // whole periods, yet its level must come out within 0.1 %.
    const std::vector<float> second = Sine(x.size(), rate, 3150.7, 0.3, 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += second[i];
    EXPECT_NEAR(est::BandLevel(x, rate, 3150, 100), 0.3 / std::sqrt(2.0), 0.3e-3 / std::sqrt(2.0));
    EXPECT_NEAR(est::BandLevel(x, rate, 1000, 0), 1 / std::sqrt(2.0), 1e-3 / std::sqrt(2.0)) << "widened to the line";
    EXPECT_LT(est::BandLevel(x, rate, 2000, 100), 1e-3) << "no line there";
    EXPECT_NEAR(*est::PeakFrequency(x, rate), 1000, 1);
    // Powers add, not levels: 1 / 2 plus 0.09 / 2 is 0.545, whose root is about 0.738.
    EXPECT_NEAR(est::BandLevel(x, rate, 6000, 12000), std::sqrt(0.5 + 0.045), 1e-3) << "a band holding both";
}

// IEC 60751 Pt100 and the Ni100 and Cu100 tables (GOST 6651), ohms per 100 ohms at 0 °C.
TEST(SensorCurves, ResistanceThermometersFollowTheirTables) {
    const struct {
        est::Rtd type;
        double celsius, ohms;
    } cases[] = {
        {est::Rtd::Pt1385, -150, 39.72}, {est::Rtd::Pt1385, -100, 60.26}, {est::Rtd::Pt1385, 100, 138.51},
        {est::Rtd::Pt1385, 200, 175.86}, {est::Rtd::Pt1385, 850, 390.48}, {est::Rtd::Pt1391, 100, 139.11},
        {est::Rtd::Cu1428, 100, 142.80}, {est::Rtd::Cu1426, 200, 185.20}, {est::Rtd::Ni1617, 100, 161.72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.celsius);
        // The ratio is to the resistance at 0 °C. The tables give two decimals, so the tolerance
        // is just over their rounding of 0.005 ohms.
        EXPECT_NEAR(est::RtdRatio(c.type, c.celsius) * 100, c.ohms, 0.006);
        // An empty result becomes NAN, which fails the comparison for this case instead of
        // dereferencing an empty optional.
        EXPECT_NEAR(est::RtdTemperature(c.type, c.ohms / 100).value_or(NAN), c.celsius, 0.02);
    }
    // A ratio of 5 is 500 ohms, above the 390.48 listed at 850 °C.
    EXPECT_FALSE(est::RtdTemperature(est::Rtd::Pt1385, 5.0)) << "beyond 850 °C";
    EXPECT_FALSE(est::RtdTemperature(est::Rtd::Cu1426, 0.5)) << "below -50 °C";
}

// The thermocouple reference tables (EMF in mV, junction at 0 °C).
TEST(SensorCurves, ThermocouplesFollowTheReferenceTables) {
    using T = est::Thermocouple;
    const struct {
        T type;
        double celsius, millivolts;
    } cases[] = {
        {T::K, -100, -3.554}, {T::K, 25, 1.000},    {T::K, 100, 4.096},   {T::K, 500, 20.644}, {T::K, 1000, 41.276},
        {T::J, -100, -4.633}, {T::J, 100, 5.269},   {T::J, 1000, 57.953}, {T::T, 200, 9.288},  {T::T, 300, 14.862},
        {T::T, -200, -5.603}, {T::T, -50, -1.819},  {T::E, -100, -5.237}, {T::E, 500, 37.005}, {T::N, -100, -2.407},
        {T::N, 1000, 36.256}, {T::R, 100, 0.647},   {T::R, 1000, 10.506}, {T::S, 100, 0.646},  {T::S, 1000, 9.587},
        {T::B, 1000, 4.834},  {T::B, 1800, 13.591},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_NEAR(est::ThermocoupleEmf(c.type, c.celsius).value_or(NAN), c.millivolts, 0.0006);
        // The inverse needs a wide tolerance where the curve is flat: type R gives 0.647 mV over
        // the first 100 °C, so a rounding of 0.0005 mV is already almost 0.08 °C.
        EXPECT_NEAR(est::ThermocoupleTemperature(c.type, c.millivolts).value_or(NAN), c.celsius, 0.1);
    }
    // Types A and L yield an empty result even for ordinary values, so callers must check before
    // they dereference.
    EXPECT_FALSE(est::ThermocoupleEmf(T::A, 100));
    EXPECT_FALSE(est::ThermocoupleTemperature(T::L, 5));
    EXPECT_FALSE(est::ThermocoupleTemperature(T::K, 80)) << "beyond the range";
}

}  // namespace
