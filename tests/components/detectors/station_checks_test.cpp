// The false-event frame and its five checks: parameters and their limits, the configuration structure's round
// trip, and each check's verdict on signals whose statistics are known in closed form.
#include "components/detectors/common/seismo/false_checks.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace jov::detectors::seismo {
namespace {

namespace schema = jov::configuration::schema;

// Copies the four bytes out with memcpy, so the offset needs no float alignment and no aliasing
// rule is broken. There is no bounds check: the caller must keep offset + 4 within the span.
float F32(std::span<const std::uint8_t> s, std::size_t offset) {
    float v;
    std::memcpy(&v, s.data() + offset, 4);
    return v;
}

// Covers both kinds of parameter: one limited only by a range, and one that must also land on a
// value from a list. Every expected value here is what the parameter holds after clamping or
// snapping, not what was put in.
TEST(AlgorithmParameter, LimitsDefaultsAndAllowedValues) {
    AlgorithmParameter ranged("r", 10, {}, 5, 99);
    EXPECT_EQ(ranged.value, 10);
    ranged.SetParameterValue(120);
    EXPECT_EQ(ranged.value, 99);
    ranged.SetParameterValue(1);
    EXPECT_EQ(ranged.value, 5);
    // NaN has no nearer limit to clamp to, so the parameter goes back to its default of 10 instead
    // of keeping the 5 set just before.
    ranged.SetParameterValue(NAN);
    EXPECT_EQ(ranged.value, 10);

    AlgorithmParameter set("s", AlgorithmParameter::kNoDefault, {4, 6}, 0, 10);
    EXPECT_EQ(set.value, 4);  // no default: the smallest allowed
    // The nearest allowed value wins, and a tie goes up: 5 lies as far from 4 as from 6 and gives
    // 6, while 4.9 gives 4. Input beyond the list ends at its nearest end, so -3 gives 4 and 8
    // gives 6.
    for (const auto& [put, expected] : std::vector<std::pair<float, float>>{{5, 6}, {4.9f, 4}, {-3, 4}, {8, 6}}) {
        set.SetParameterValue(put);
        EXPECT_EQ(set.value, expected) << put;
    }
    EXPECT_EQ(AlgorithmParameter("", AlgorithmParameter::kNoDefault, {}, 1, 100).value, 1);
    // With neither a default nor a list, both results agree with 0 clamped into the range: 1 for
    // the range 1 to 100, and 0 for the range -1 to 1, which contains it.
    EXPECT_EQ(AlgorithmParameter("", AlgorithmParameter::kNoDefault, {}, -1, 1).value, 0);
    EXPECT_EQ(AlgorithmParameter("", 500, {}, -1, 1).value, 1);  // a default outside: the nearer limit
    // A default is snapped to the list like any later value: 5.2 is 0.8 from 6 and 1.2 from 4.
    EXPECT_EQ(AlgorithmParameter("", 5.2f, {4, 6}, 0, 10).value, 6);
    try {
        AlgorithmParameter("", 0, {}, 2, 1);
        // Reached only if the constructor accepts a maximum of 1 below a minimum of 2. The message
        // is compared character for character, so its spelling has to stay as thrown.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid parameters! Maximum value less than mimimum");
    }
}

// A new check must already hold a valid result structure before any calculation has run: its size
// of 128 in the first word, its type in the second.
TEST(FalseEvent, ResultStructureStartsOpened) {
    CAmplRatio check;
    const auto r = check.ResultStructure();
    EXPECT_TRUE(schema::IsStructureValid(r));
    EXPECT_EQ(ReadU32(r, 0), 128u);
    EXPECT_EQ(ReadU32(r, 4), 0x00010045u);
    EXPECT_FLOAT_EQ(check.ValueMin(), 0.01f);
    EXPECT_FLOAT_EQ(check.ValueThreshold(), 0.03f);
    EXPECT_TRUE(check.enabled);
    EXPECT_FALSE(check.useRawSignals);
    EXPECT_EQ(check.weight, 1.0f);
    check.SetName("AmplRatio");
    EXPECT_EQ(check.Name(), "AmplRatio");
    // The base class has no calculation of its own and answers kNotSupported, as does the overload
    // of CAmplRatio that takes a single pointer. Both are called with null data, so the answer
    // must come before any sample is read.
    EXPECT_EQ(CCustomFalseEvent().Calculate(nullptr, nullptr, nullptr, 4), kNotSupported);
    EXPECT_EQ(check.Calculate(nullptr, 4), kNotSupported);
}

// A configuration structure of a type with two f32 values.
std::vector<std::uint8_t> Configuration(std::uint16_t id, float a, float b) {
    // Layout used by these tests: 56 bytes in all, identity in bytes 8 to 23, the two values at 40
    // and 44. CloseStructure comes last because it seals the contents; a byte changed afterwards
    // makes the structure invalid, which the damaged case below relies on.
    std::vector<std::uint8_t> s(56);
    schema::OpenStructure(s, TypeWord(id), 56);
    std::memcpy(s.data() + 40, &a, 4);
    std::memcpy(s.data() + 44, &b, 4);
    // Each identity byte holds its own index, so a byte that is lost or shifted on loading shows
    // up as a wrong number.
    for (std::size_t i = 8; i < 24; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    schema::CloseStructure(s);
    return s;
}

// Goes through writing, loading, a structure of another type and a damaged one in that order on
// one object. The later steps depend on the 20 loaded earlier still being there.
TEST(FalseEvent, ConfigurationRoundTripAndWrongStructures) {
    CAmplRatio check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    const auto before = check.ConfigStructure();
    ASSERT_TRUE(schema::IsStructureValid(before));
    EXPECT_EQ(ReadU32(before, 4), 0x00010022u);
    EXPECT_EQ(F32(before, 40), 10.0f);
    EXPECT_EQ(F32(before, 44), 10.0f);

    ASSERT_EQ(check.LoadConfiguration(Configuration(0x22, 20, 30)), kDone);
    EXPECT_EQ(check.Parameter(CAmplRatio::kThresholdAmpl).value, 20);
    EXPECT_EQ(check.Parameter(CAmplRatio::kThresholdEnergy).value, 30);
    const auto loaded = check.ConfigStructure();
    EXPECT_EQ(F32(loaded, 40), 20.0f);
    EXPECT_EQ(loaded[8], 8);  // the identity came along
    EXPECT_EQ(loaded[23], 23);

    // Another type: the values stay, the structure is written again.
    EXPECT_EQ(check.LoadConfiguration(Configuration(0x20, 7, 7)), kWrongConfiguration);
    EXPECT_EQ(check.Parameter(0).value, 20);
    EXPECT_TRUE(schema::IsStructureValid(check.ConfigStructure()));
    EXPECT_EQ(F32(check.ConfigStructure(), 40), 20.0f);

    auto damaged = Configuration(0x22, 1, 1);
    // Flips one bit inside the first value, which occupies bytes 40 to 43, after the structure was
    // closed. Damage and an empty span both give -1, distinct from the kWrongConfiguration of an
    // intact structure of another type.
    damaged[41] ^= 1;
    EXPECT_EQ(check.LoadConfiguration(damaged), -1);
    EXPECT_EQ(check.LoadConfiguration(std::span<const std::uint8_t>()), -1);
}

TEST(AmplRatio, OneStrongAxisIsFalseAndAZeroAxisLeavesThePair) {
    CAmplRatio check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    // Constant axes make the ratios exact. The strongest amplitude over the weakest is 0.5 / 0.04
    // = 12.5, with the sign of y ignored, and the energy ratio is its square, 156.25. Both exceed
    // the thresholds of 10, so the verdict is 1.
    const std::vector<float> x(100, 0.5f), y(100, -0.04f), z(100, 0.05f);
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), 100), kDone);
    EXPECT_FLOAT_EQ(check.Diagnostic(CAmplRatio::kRatioAmpl), 12.5f);
    EXPECT_FLOAT_EQ(check.Diagnostic(CAmplRatio::kRatioEnergy), 156.25f);
    EXPECT_EQ(check.Result(), 1u);
    // The value is the mean of the two ratios, each divided by its threshold, scaled by 0.03:
    // (15.625 + 1.25) / 2 * 0.03 = 0.253.
    EXPECT_NEAR(check.Value(), (156.25f / 10 + 12.5f / 10) * 0.03f * 0.5f, 1e-5f);

    const std::vector<float> zero(100, 0.0f), same(100, 0.3f);
    // A silent axis is left out rather than used as a divisor. The remaining two are equal, so
    // their ratio is 1 and the event is not called false.
    ASSERT_EQ(check.Calculate(zero.data(), same.data(), same.data(), 100), kDone);
    EXPECT_FLOAT_EQ(check.Diagnostic(CAmplRatio::kRatioAmpl), 1.0f);
    EXPECT_EQ(check.Result(), 0u);
    // A null axis, unlike a silent one, is an error, and it also clears the value left by the
    // previous calculation.
    EXPECT_EQ(check.Calculate(x.data(), nullptr, z.data(), 100), kNoInput);
    EXPECT_EQ(check.Value(), 0.0f);
}

// The phase is computed in double and only the result is narrowed to float, which keeps long
// signals accurate. The signal holds n * frequency / rate cycles; the callers choose whole numbers
// where they need orthogonality or an unbiased energy.
std::vector<float> Sine(int n, double frequency, double rate, double amplitude = 1) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return s;
}

// Uses one tone well above the boundary, one well below it and silence, with the same check object
// for all three. Prepare must succeed before the first calculation, which it can do only once a
// sample rate is set, and it is called again ahead of each new signal.
TEST(BroadBandNoise, EnergyAboveTheBoundaryDecides) {
    CBroadBandNoise check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    EXPECT_EQ(check.Prepare(), -1);  // no rate yet
    check.SetSampleRate(100);
    ASSERT_EQ(check.Prepare(), kDone);
    const auto high = Sine(2000, 40, 100), low = Sine(2000, 1, 100), zero = std::vector<float>(2000, 0.0f);
    ASSERT_EQ(check.Calculate(high.data(), high.data(), high.data(), 2000), kDone);
    EXPECT_GT(check.Diagnostic(CBroadBandNoise::kRatio), 0.9f);
    EXPECT_EQ(check.Result(), 1u);
    ASSERT_EQ(check.Prepare(), kDone);
    ASSERT_EQ(check.Calculate(low.data(), low.data(), low.data(), 2000), kDone);
    EXPECT_LT(check.Diagnostic(CBroadBandNoise::kRatio), 0.05f);
    EXPECT_EQ(check.Result(), 0u);
    // The value grows in proportion to the ratio and reaches 0.03 exactly at the deciding ratio of
    // 0.5; a ratio of 0.04, for instance, gives 0.0024.
    EXPECT_NEAR(check.Value(), 0.03f * check.Diagnostic(CBroadBandNoise::kRatio) / 0.5f, 1e-6f);
    ASSERT_EQ(check.Prepare(), kDone);
    // Silence has no energy to divide by; the ratio must come out as 0, not as NaN.
    ASSERT_EQ(check.Calculate(zero.data(), zero.data(), zero.data(), 2000), kDone);
    EXPECT_EQ(check.Diagnostic(CBroadBandNoise::kRatio), 0.0f);
    EXPECT_EQ(check.Result(), 0u);
}

// The high part of a steady sine is the power response of the designed high-pass: a Butterworth of the order that
// the double-precision filters take for the cut-off relative to the rate (10 at 10 / 100, 8 at 10 / 250, 6 at
// 10 / 1000), bilinear with the cut-off prewarped, |H(f)|^2 = 1 / (1 + (tan(pi fc / fs) / tan(pi f / fs))^(2 order)).
// 200 s of whole periods leave the filter's start a few thousandths of the ratio.
TEST(BroadBandNoise, TheRatioIsThePowerResponseOfTheDesignedHighPass) {
    const struct {
        double rate;
        int order;
    } designs[] = {{100, 10}, {250, 8}, {1000, 6}};
    for (const auto& d : designs) {
        // The frequencies lie on both sides of the 10 Hz cut-off but not on it, where the response
        // is 0.5 and rounding could tip the verdict. At 100 Hz, 8 Hz gives q = 1.265 and a
        // response of about 0.009, while 11 Hz gives q = 0.902 and about 0.89.
        for (const double f : {8.0, 11.0, 12.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << f << " Hz at " << d.rate << " Hz");
            CBroadBandNoise check;
            ASSERT_EQ(check.WriteConfiguration(), kDone);
            check.SetSampleRate(d.rate);
            ASSERT_EQ(check.Prepare(), kDone);
            const int n = static_cast<int>(200 * d.rate);
            const auto x = Sine(n, f, d.rate);
            ASSERT_EQ(check.Calculate(x.data(), x.data(), x.data(), static_cast<std::uint32_t>(n)), kDone);
            const double q = std::tan(std::numbers::pi * 10 / d.rate) / std::tan(std::numbers::pi * f / d.rate);
            const double response = 1 / (1 + std::pow(q, 2 * d.order));
            EXPECT_NEAR(check.Diagnostic(CBroadBandNoise::kRatio), response, 5e-3);
            EXPECT_EQ(check.Result(), response >= 0.5 ? 1u : 0u);
        }
    }
}

TEST(Correlation, IdenticalAxesAreFalseAConstantOneLeavesItSeismic) {
    CFalseEventCorrelation check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    // Four seconds of signal hold 12, 8 and 20 whole cycles, which is what makes the three sines
    // uncorrelated with each other.
    const auto s = Sine(400, 3, 100), c = Sine(400, 2, 100), t = Sine(400, 5, 100);
    ASSERT_EQ(check.Calculate(s.data(), s.data(), s.data(), 400), kDone);
    EXPECT_NEAR(check.Diagnostic(CFalseEventCorrelation::kCorrelationMax), 1.0f, 1e-5f);
    EXPECT_EQ(check.Result(), 1u);
    // The maximum correlation of 1 is divided by the threshold of 0.95 and scaled by 0.03, so a
    // value above 0.03 goes with a false verdict.
    EXPECT_NEAR(check.Value(), 0.03f / 0.95f, 1e-5f);
    // Sines of different whole numbers of cycles are orthogonal.
    ASSERT_EQ(check.Calculate(s.data(), c.data(), t.data(), 400), kDone);
    EXPECT_LT(check.Diagnostic(CFalseEventCorrelation::kCorrelationMax), 1e-4f);
    EXPECT_EQ(check.Result(), 0u);
    const std::vector<float> flat(400, 2.0f);
    // The constant axis has no variance, so it has no correlation. Although x and z are identical
    // here, the verdict stays 0 and the value is 0.
    ASSERT_EQ(check.Calculate(s.data(), flat.data(), s.data(), 400), kDone);
    EXPECT_EQ(check.Result(), 0u);
    EXPECT_EQ(check.Value(), 0.0f);
}

TEST(UnipolarClick, HistogramBins) {
    Histogram h;
    std::vector<float> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[std::size_t(i)] = float(i);
    ASSERT_TRUE(CEliminateUnipolarClicks_2::CalcHistogram(hundred.data(), 100, &h));
    // The bin count is 2 floor(n^0.4) + 1: 100^0.4 is 6.3, hence 13. The first and last bins are
    // centred on the minimum and the maximum, so the width is the range over one bin less, 99 /
    // 12.
    EXPECT_EQ(h.counts.size(), 13u);
    EXPECT_FLOAT_EQ(h.width, 99.0f / 12);
    const float two[] = {1, 2};
    ASSERT_TRUE(CEliminateUnipolarClicks_2::CalcHistogram(two, 2, &h));
    EXPECT_EQ(h.counts.size(), 3u);
    EXPECT_EQ(h.counts, (std::vector<int>{1, 0, 1}));
    // Equal values have no range to divide, so they share a single bin, and the NaN is not
    // counted. Such a histogram is valid, yet ModeStatistics refuses it.
    const float flat[] = {3, 3, 3, NAN};
    ASSERT_TRUE(CEliminateUnipolarClicks_2::CalcHistogram(flat, 4, &h));
    EXPECT_EQ(h.counts, (std::vector<int>{3}));
    ModeStats m;
    EXPECT_FALSE(CEliminateUnipolarClicks_2::ModeStatistics(flat, 4, &m));
    const float one[] = {1, NAN};
    EXPECT_FALSE(CEliminateUnipolarClicks_2::CalcHistogram(one, 2, &h));
    EXPECT_FALSE(CEliminateUnipolarClicks_2::CalcHistogram(hundred.data(), -1, &h));
}

// Raw samples re-read from the server may hold infinities or span more than a float can: those values take no bin
// (as NaN takes none) and the width stays finite, so every count lands in its histogram.
TEST(UnipolarClick, HistogramTakesOnlyFiniteValuesAndAnyRange) {
    Histogram h;
    const float inf = INFINITY;
    const float mixed[] = {0, inf, 1, -inf, 2, NAN, 3};
    ASSERT_TRUE(CEliminateUnipolarClicks_2::CalcHistogram(mixed, 7, &h));
    // Four numbers: 2 floor(4^0.4) + 1 = 3 bins of (3 - 0) / 2 around 0, 1.5 and 3.
    EXPECT_EQ(h.counts, (std::vector<int>{1, 2, 1}));
    EXPECT_FLOAT_EQ(h.width, 1.5f);
    // The range of 6e38 is beyond the largest float, while half of it, the width of the three
    // bins, still fits. The difference therefore must not be formed in float.
    const float wide[] = {-3e38f, 3e38f};
    ASSERT_TRUE(CEliminateUnipolarClicks_2::CalcHistogram(wide, 2, &h));
    EXPECT_EQ(h.counts, (std::vector<int>{1, 0, 1}));
    EXPECT_FLOAT_EQ(h.width, 3e38f);
    const float lone[] = {inf, 5, -inf};
    EXPECT_FALSE(CEliminateUnipolarClicks_2::CalcHistogram(lone, 3, &h)) << "one number is no histogram";

    CEliminateUnipolarClicks_2 check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    std::vector<float> spiked(400, 0.0f);
    for (std::size_t i = 0; i < spiked.size(); ++i)
        spiked[i] = std::sin(0.1f * static_cast<float>(i));
    spiked[100] = inf;
    spiked[300] = -inf;
    // The infinities sit inside otherwise ordinary data on every axis; the calculation must finish
    // normally with a finite ratio instead of passing them on.
    ASSERT_EQ(check.Calculate(spiked.data(), spiked.data(), spiked.data(), 400), kDone);
    EXPECT_TRUE(std::isfinite(check.Diagnostic(CEliminateUnipolarClicks_2::kRatio)));
}

// Noise of a sum of four uniform numbers: bell-shaped about 0.
std::vector<float> Bell(int n, float scale, unsigned seed) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (auto& v : s) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            // A linear congruential step in wrapping unsigned arithmetic, so a seed yields the
            // same noise on each run. The 15 bits taken from bit 16 up give a number in [-0.5,
            // 0.5); four of them sum to [-2, 2), so a scale of 0.5 keeps samples within [-1, 1).
            seed = seed * 1103515245u + 12345u;
            sum += float((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f;
        }
        v = scale * sum;
    }
    return s;
}

TEST(UnipolarClick, OneSidedSpikeVotesFalseSymmetricNoiseDoesNot) {
    CEliminateUnipolarClicks_2 check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    auto click = Bell(400, 0.5f, 7);
    // Ten times the bound of the noise, and on the upper side only, so the spread above the mode
    // far exceeds the one below it.
    click[200] = 10;
    ASSERT_EQ(check.Calculate(nullptr, nullptr, click.data(), 400), kDone);
    // Diagnostics are stored axis by axis with the same number of fields each, so the Z fields
    // begin after two such groups and an X field needs no offset.
    const std::size_t z = 2 * CEliminateUnipolarClicks_2::kFieldsPerAxis;
    const float ratio = check.Diagnostic(z + CEliminateUnipolarClicks_2::kRatio);
    EXPECT_GT(ratio, 2.0f);
    EXPECT_LT(check.Diagnostic(z + CEliminateUnipolarClicks_2::kValueDown),
              check.Diagnostic(z + CEliminateUnipolarClicks_2::kValueUp));
    EXPECT_EQ(check.Diagnostic(CEliminateUnipolarClicks_2::kRatio), 0.0f);  // X absent
    EXPECT_EQ(check.Result(), 1u);
    EXPECT_NEAR(check.Value(), 2.0f * ratio * 0.03f, 1e-6f);

    const auto noise = Bell(400, 0.5f, 11);
    ASSERT_EQ(check.Calculate(noise.data(), noise.data(), noise.data(), 400), kDone);
    EXPECT_LT(check.Diagnostic(CEliminateUnipolarClicks_2::kRatio), 2.0f);
    EXPECT_EQ(check.Result(), 0u);

    // One sample of 1 among zeros: the mode is the lowest bin, so the ratio is 0 and the axis does not vote.
    std::vector<float> single(50, 0.0f);
    single[10] = 1;
    // The 50 samples give 9 bins of width 0.125, and the 49 zeros fill the first. Nothing lies
    // below that mode, so the downward value is 0 and cannot serve as a divisor.
    ASSERT_EQ(check.Calculate(single.data(), nullptr, nullptr, 50), kDone);
    EXPECT_EQ(check.Diagnostic(CEliminateUnipolarClicks_2::kValueDown), 0.0f);
    EXPECT_EQ(check.Result(), 0u);
    EXPECT_EQ(check.Calculate(nullptr, nullptr, nullptr, 50), kNoInput);
    // An axis without samples is told apart from having no axis at all: a count of 0 gives
    // kNoSamples, three null pointers give kNoInput.
    EXPECT_EQ(check.Calculate(single.data(), nullptr, nullptr, 0), kNoSamples);
}

// Three mutually orthogonal patterns of mean 0: the covariance is diagonal with the squared amplitudes.
TEST(Polarization, WindowEigenvalueAndItsFailures) {
    const float p[4] = {1, -1, 1, -1}, q[4] = {1, 1, -1, -1}, r[4] = {1, -1, -1, 1};
    std::vector<float> x, y, z;
    // Twenty samples are five whole periods, so the means and cross products vanish exactly. The
    // variances are 9, 4 and 1, and the largest eigenvalue is 180 / 20 = 9. Dividing by 19 would
    // give 9.47 and fail the tolerance.
    for (int i = 0; i < 20; ++i) {
        x.push_back(3 * p[i % 4]);
        y.push_back(2 * q[i % 4]);
        z.push_back(r[i % 4]);
    }
    double v = 0;
    ASSERT_TRUE(CFalseEventPolarization::WindowMaxEigen(x.data(), y.data(), z.data(), 20, &v));
    EXPECT_NEAR(v, 9.0, 1e-9);
    const std::vector<float> flat(20, 4.0f);
    EXPECT_FALSE(CFalseEventPolarization::WindowMaxEigen(flat.data(), flat.data(), flat.data(), 20, &v));
    // Rank one: two eigenvalues are 0, so no value.
    EXPECT_FALSE(CFalseEventPolarization::WindowMaxEigen(x.data(), x.data(), x.data(), 20, &v));
}

// The verdict runs opposite to a plain detector: 1 means no rise above the level before the event,
// 0 means a seismic rise. The same noise is used first as it is and then with a burst added, so
// only the burst can change the outcome.
TEST(Polarization, RiseAboveThePreEventLevelIsSeismic) {
    CFalseEventPolarization check;
    const int n = 4000;
    auto x = Bell(n, 0.01f, 1), y = Bell(n, 0.01f, 2), z = Bell(n, 0.01f, 3);
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), n), kDone);
    EXPECT_EQ(check.Result(), 1u);  // stationary noise: no rise
    for (int i = 3000; i < 3400; ++i) {
        x[std::size_t(i)] += float(std::sin(0.3 * i));
        y[std::size_t(i)] += float(0.5 * std::sin(0.3 * i + 1));
    }
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), n), kDone);
    EXPECT_EQ(check.Result(), 0u);
    EXPECT_GT(check.Diagnostic(CFalseEventPolarization::kMaxAxis),
              check.Diagnostic(CFalseEventPolarization::kMaxAxisPre));
    // The level to exceed is the maximum before the event plus two standard deviations. The value
    // is 0.03 times level over maximum, so it drops below 0.03 as the event rises: a level of 0.2
    // against a maximum of 0.8 gives 0.0075.
    const float level = check.Diagnostic(CFalseEventPolarization::kMaxAxisPre) +
                        2 * check.Diagnostic(CFalseEventPolarization::kStdAxisPre);
    EXPECT_NEAR(check.Value(), 0.03f * level / check.Diagnostic(CFalseEventPolarization::kMaxAxis), 1e-6f);
    EXPECT_EQ(check.AxisMax().Size(), std::uint32_t(n));
    // There is one output per input sample, but no full window fits at the very end, so those
    // positions carry the earlier value on.
    EXPECT_EQ(check.AxisMax()[n - 1], check.AxisMax()[n - 21]);

    // A window shorter than the pre-event part is read only as far as it goes; one of 20 samples has no value.
    ASSERT_EQ(check.Calculate(x.data() + 3000, y.data() + 3000, z.data() + 3000, 500), kDone);
    EXPECT_GT(check.Diagnostic(CFalseEventPolarization::kMaxAxis), 0.0f);
    // Too few samples for a value is still a completed calculation, with verdict 0 and zeros in
    // the output; only a length of 0 is reported as kNoWindow.
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), 20), kDone);
    EXPECT_EQ(check.Result(), 0u);
    EXPECT_EQ(check.AxisMax()[0], 0.0f);
    EXPECT_EQ(check.Calculate(x.data(), y.data(), z.data(), 0), kNoWindow);
}

// The calculation rewrites the configuration structure from the parameters first, unless its owner does that itself.
TEST(Polarization, CalculationRewritesTheConfigurationUnlessItsOwnerDoes) {
    CFalseEventPolarization check;
    ASSERT_EQ(check.WriteConfiguration(), kDone);
    const auto x = Bell(100, 0.01f, 1), y = Bell(100, 0.01f, 2), z = Bell(100, 0.01f, 3);
    // Reads the structure afresh on each call, so it shows what the latest calculation left at
    // offset 40, the place of kTimeAverArray.
    const auto held = [&check] { return F32(check.ConfigStructure(), 40); };
    // Changes the parameter only; the structure still holds the 0.2 written above. That difference
    // is what tells whether Calculate rewrote it.
    check.Parameter(CFalseEventPolarization::kTimeAverArray).SetParameterValue(0.5f);
    check.rewritesConfiguration = false;
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), 100), kDone);
    EXPECT_FLOAT_EQ(held(), 0.2f);
    check.rewritesConfiguration = true;
    ASSERT_EQ(check.Calculate(x.data(), y.data(), z.data(), 100), kDone);
    EXPECT_FLOAT_EQ(held(), 0.5f);
}

TEST(Polarization, SmoothEnvelopeOnlyRaises) {
    // The steps 3, 2, 1, -1, -2, -3 keep falling, so no point lies below a line between two others
    // and nothing needs raising. The copy is taken first because the smoothing works in place.
    std::vector<float> concave{0, 3, 5, 6, 5, 3, 0};
    const auto before = concave;
    CFalseEventPolarization::SmoothEnvelope(concave);
    EXPECT_EQ(concave, before);
    // The single 0 lies below the line joining its neighbours and is lifted onto it, while the
    // points already on the line keep their value.
    std::vector<float> dip{2, 2, 2, 0, 2, 2, 2};
    CFalseEventPolarization::SmoothEnvelope(dip);
    EXPECT_EQ(dip, std::vector<float>(7, 2.0f));
}

}  // namespace
}  // namespace jov::detectors::seismo
