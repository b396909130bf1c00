// The Butterworth, fixed and band designs of both precisions: clamps, orders, kinds and the band's halves.
#include "components/detectors/common/iir_designs.h"

#include <gtest/gtest.h>

#include <vector>

namespace jov::detectors {
namespace {

TEST(IirDesigns, DoubleCutoffsAreClampedToTheRateLimits) {
    struct Case {
        double fs, f, stored;
    };
    // The lower limit is the larger of fs / 500000 and 0.2 / fs; the upper one lies as far below fs / 2.
    for (const Case c :
         {Case{1000, 0.0001, 0.002}, Case{1000, 600, 499.998}, Case{10, 0.001, 0.02}, Case{1000, 0, 0}}) {
        double fs = c.fs;
        CIirFiltrInternalDouble filter;
        ASSERT_TRUE(filter.SetSampleRate(&fs));
        filter.SetFilter(iir::kLowPass, c.f);
        EXPECT_NEAR(filter.Frequency(), c.stored, 1e-9) << c.fs << " Hz, " << c.f << " Hz";
    }
}

TEST(IirDesigns, TheOrderFollowsTheRelativeCutoffInEachPrecision) {
    struct Case {
        double f;
        int doubleOrder, floatOrder;
    };
    // At 1000 Hz; r above 0.25 counts as 0.5 - r.
    for (const Case c : {Case{300, 12, 8}, Case{200, 12, 8}, Case{60, 10, 6}, Case{30, 8, 4}, Case{15, 6, 4},
                         Case{1, 4, 2}, Case{0.05, 2, 2}}) {
        double fs = 1000;
        float fsFloat = 1000;
        CIirFiltrInternalDouble wide;
        CIirFiltrInternal narrow;
        wide.SetSampleRate(&fs);
        narrow.SetSampleRate(&fsFloat);
        EXPECT_TRUE(wide.SetFilter(iir::kLowPass, c.f));
        EXPECT_TRUE(narrow.SetFilter(iir::kHighPass, static_cast<float>(c.f)));
        EXPECT_EQ(wide.Order(), c.doubleOrder) << c.f;
        EXPECT_EQ(narrow.Order(), c.floatOrder) << c.f;
    }
}

TEST(IirDesigns, FixedKindsComputeTheirClosedForms) {
    // A ramp x[n] = n at 10 Hz: its derivative is 10 per second, its second derivative 0. A unit step through
    // the double integrator: y[n] = b0 + (b0 + b1) n, with b0 = 0.875 / fs and b1 = 0.125 / fs.
    struct Case {
        int kind;
        bool ramp;
        double expected[4];  // samples 2..5
    };
    constexpr double fs = 10;
    for (const Case c :
         {Case{iir::kFirstDerivative, true, {10, 10, 10, 10}}, Case{iir::kSecondDerivative, true, {0, 0, 0, 0}},
          Case{iir::kIntegral, false, {0.2875, 0.3875, 0.4875, 0.5875}},
          Case{iir::kIntegral1000, false, {287.5, 387.5, 487.5, 587.5}},
          Case{iir::kPassThrough, false, {1, 1, 1, 1}}}) {
        double rate = fs;
        CIirFiltrSimpleDouble filter;
        filter.SetSampleRate(&rate);
        ASSERT_TRUE(filter.SetFilter(c.kind, 0)) << c.kind;
        std::vector<double> x(6);
        for (int n = 0; n < 6; ++n)
            x[n] = c.ramp ? n : 1;
        ASSERT_TRUE(filter.Filtration(x.data(), 6));
        for (int n = 2; n < 6; ++n)
            EXPECT_NEAR(x[n], c.expected[n - 2], 1e-9) << "kind " << c.kind << ", sample " << n;
    }
}

TEST(IirDesigns, UnknownKindsLeaveTheFilterUnusable) {
    double fs = 100;
    std::vector<double> data{1, 2, 3};
    CIirFiltrSimpleDouble simple;
    simple.SetSampleRate(&fs);
    for (const int kind : {1, 7, 13}) {
        EXPECT_FALSE(simple.SetFilter(kind, 0)) << kind;
        EXPECT_FALSE(simple.Filtration(data.data(), 3));
    }
    EXPECT_EQ(data, (std::vector<double>{1, 2, 3}));

    // Kind 20 is recorded, but designs nothing.
    CCustomIirFiltrDouble base;
    EXPECT_TRUE(base.SetFilter(iir::kNone, 0));
    EXPECT_FALSE(base.Valid());
    EXPECT_FALSE(base.Reset());

    // A rate that is not above 0 binds nothing that designs.
    double none = 0;
    CIirFiltrInternalDouble lowPass;
    EXPECT_FALSE(lowPass.SetSampleRate(&none));
    EXPECT_FALSE(lowPass.SetFilter(iir::kLowPass, 10));
}

std::vector<double> Noise(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    unsigned seed = 7;
    for (double& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    }
    return x;
}

TEST(IirDesigns, TheBandIsMadeOfTheHalvesItsFrequenciesSwitchOn) {
    double fs = 1000;
    const std::vector<double> input = Noise(300);

    // (0, 50): the low-pass alone.
    CIirFiltrBandDouble lowOnly;
    ASSERT_TRUE(lowOnly.SetSampleRate(&fs));
    ASSERT_TRUE(lowOnly.Init(0, 50));
    CIirFiltrInternalDouble reference;
    reference.SetSampleRate(&fs);
    reference.SetFilter(iir::kLowPass, 50);
    std::vector<double> band = input, alone = input;
    ASSERT_TRUE(lowOnly.Filtration(band.data(), 300));
    ASSERT_TRUE(reference.Filtration(alone.data(), 300));
    EXPECT_EQ(band, alone);

    // (-1, -1): ready, and the data pass unchanged.
    CIirFiltrBandDouble neither;
    neither.SetSampleRate(&fs);
    ASSERT_TRUE(neither.Init(-1, -1));
    band = input;
    ASSERT_TRUE(neither.Filtration(band.data(), 300));
    EXPECT_EQ(band, input);

    // (100, 20): still a band-pass, high-pass then low-pass, never the band-stop's sum of both.
    CIirFiltrBandDouble crossed;
    crossed.SetSampleRate(&fs);
    ASSERT_TRUE(crossed.Init(100, 20));
    EXPECT_EQ(crossed.Kind(), iir::kBandPass);
    CIirFiltrInternalDouble high, low;
    high.SetSampleRate(&fs);
    low.SetSampleRate(&fs);
    high.SetFilter(iir::kHighPass, 100);
    low.SetFilter(iir::kLowPass, 20);
    band = input;
    alone = input;
    ASSERT_TRUE(crossed.Filtration(band.data(), 300));
    ASSERT_TRUE(high.Filtration(alone.data(), 300) && low.Filtration(alone.data(), 300));
    EXPECT_EQ(band, alone);
}

TEST(IirDesigns, ResetStartsFromRestWithTheSameDesign) {
    double fs = 500;
    const std::vector<double> input = Noise(200);
    CIirFiltrInternalDouble used, fresh;
    used.SetSampleRate(&fs);
    fresh.SetSampleRate(&fs);
    ASSERT_TRUE(used.SetFilter(iir::kHighPass, 3));
    ASSERT_TRUE(fresh.SetFilter(iir::kHighPass, 3));
    std::vector<double> a = input, b = input;
    used.Filtration(a.data(), 200);
    a = input;
    ASSERT_TRUE(used.Reset());
    ASSERT_TRUE(used.Filtration(a.data(), 200));
    ASSERT_TRUE(fresh.Filtration(b.data(), 200));
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace jov::detectors
