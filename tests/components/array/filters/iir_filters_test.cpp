// The IIR filter family against closed forms: Butterworth responses, the fixed recurrences, the DC remover's
// sections and the integration chain; in single and double samples.
#include "components/array/common/iir_filters.h"
#include "tests/components/array/filters/dsp_fixture.h"

#include <gtest/gtest.h>

using namespace jov::array;
using namespace dsp_test;

namespace {

template <class T>
class IirFamily : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(IirFamily, SampleTypes);

// The steady-state gain of `filter` at f Hz, from a sine long enough for the start to have died away.
template <class Filter, class T>
double MeasuredGain(Filter& filter, double f, double fs, std::size_t n, std::size_t tail) {
    const std::vector<T> x = Sine<T>(n, f, fs);
    std::vector<T> y(n);
    EXPECT_TRUE(filter.Filtration(x.data(), y.data(), static_cast<int>(n)));
    return TailAmplitude(y, tail);
}

TYPED_TEST(IirFamily, ButterworthHalvesFollowTheirResponse) {
    using T = TypeParam;
    T fs = 1000;
    // Cut-off 100 Hz: relative 0.1, order 6. Gains at the cut-off, in the pass band and in the stop band.
    struct Case {
        int kind;
        double f;
    };
    const Case cases[] = {{iir::kLowPass, 100},  {iir::kLowPass, 50},   {iir::kLowPass, 200}, {iir::kLowPass, 250},
                          {iir::kHighPass, 100}, {iir::kHighPass, 200}, {iir::kHighPass, 50}, {iir::kHighPass, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.f << " Hz");
        CIirFiltrInternalT<T> filter;
        ASSERT_TRUE(filter.SetSampleRate(&fs));
        ASSERT_TRUE(filter.SetFilter(c.kind, 100));
        EXPECT_EQ(filter.Order(), 6);
        const double expected = ButterworthGain(c.kind == iir::kLowPass, 6, c.f / 1000, 0.1);
        const double gain = MeasuredGain<CIirFiltrInternalT<T>, T>(filter, c.f, 1000, 8000, 2000);
        EXPECT_NEAR(gain, expected, 2e-3 + 1e-2 * expected);
    }
}

TYPED_TEST(IirFamily, BlocksAreOneStream) {
    using T = TypeParam;
    T fs = 1000;
    const std::vector<T> x = Sine<T>(600, 37, 1000);
    CIirFiltrInternalT<T> whole, parts;
    for (auto* filter : {&whole, &parts}) {
        filter->SetSampleRate(&fs);
        filter->SetFilter(iir::kHighPass, 20);
    }
    std::vector<T> a(600), b(600);
    ASSERT_TRUE(whole.Filtration(x.data(), a.data(), 600));
    ASSERT_TRUE(parts.Filtration(x.data(), b.data(), 250));
    std::copy(x.begin() + 250, x.end(), b.begin() + 250);
    ASSERT_TRUE(parts.Filtration(b.data() + 250, 350));  // in place, the second block
    EXPECT_EQ(a, b);
    // Reset starts from rest: the same block gives the first output again.
    ASSERT_TRUE(parts.Reset());
    std::vector<T> c(600);
    parts.Filtration(x.data(), c.data(), 600);
    EXPECT_EQ(a, c);
}

TEST(IirFilters, CutOffClampsAndAutomaticOrder) {
    float fs = 1000;  // lowest cut-off max(1000 / 25000, 0.2 / 1000) = 0.04 Hz
    CIirFiltrInternal filter;
    filter.SetSampleRate(&fs);
    const struct { float asked, kept; } clamps[] = {{600, 499.96f}, {499.99f, 499.96f}, {0.01f, 0.04f}, {120, 120}};
    for (const auto& c : clamps) {
        EXPECT_TRUE(filter.SetFilter(iir::kLowPass, c.asked));
        EXPECT_FLOAT_EQ(filter.Frequency(), c.kept) << c.asked;
    }
    const struct {
        float relative;
        int order;
    } orders[] = {{0.35f, 8}, {0.22f, 10}, {0.08f, 6}, {0.03f, 4}, {0.005f, 2}};
    for (const auto& c : orders) {
        EXPECT_TRUE(filter.SetFilter(iir::kHighPass, c.relative * fs));
        EXPECT_EQ(filter.Order(), c.order) << c.relative;
    }
    filter.SetAutomaticOrder(false);
    filter.SetFilter(iir::kHighPass, 220);
    EXPECT_EQ(filter.Order(), 2);

    // A cut-off of 0 or below cannot be designed; the filter then refuses to filter and leaves the output alone.
    std::vector<float> out{7, 7};
    const std::vector<float> in{1, 2};
    EXPECT_FALSE(filter.SetFilter(iir::kLowPass, 0));
    EXPECT_FALSE(filter.Valid());
    EXPECT_FALSE(filter.Filtration(in.data(), out.data(), 2));
    EXPECT_EQ(out, (std::vector<float>{7, 7}));
    EXPECT_FALSE(filter.Reset());
    // Nor can any cut-off at a rate of 0 or below, nor another kind.
    for (float rate : {0.0f, -1000.0f}) {
        fs = rate;
        EXPECT_FALSE(filter.SetFilter(iir::kLowPass, 100)) << rate;
    }
    fs = 1000;
    EXPECT_FALSE(filter.SetFilter(iir::kBandPass, 100));
}

TEST(IirFilters, ARateChangeTakesEffectAtTheNextDesign) {
    float fs = 1000;
    CIirFiltrInternal filter, fresh;
    filter.SetSampleRate(&fs);
    filter.SetFilter(iir::kLowPass, 100);
    const std::vector<float> x = Sine(4000, 150, 1000);
    std::vector<float> before(4000), after(4000);
    filter.Filtration(x.data(), before.data(), 4000);
    filter.Reset();
    fs = 4000;  // without a design the taps stay those of 1000 Hz
    filter.Filtration(x.data(), after.data(), 4000);
    EXPECT_EQ(before, after);

    ASSERT_TRUE(filter.Reset());
    float other = 4000;
    fresh.SetSampleRate(&other);
    fresh.SetFilter(iir::kLowPass, 100);
    std::vector<float> expected(4000);
    filter.Filtration(x.data(), after.data(), 4000);
    fresh.Filtration(x.data(), expected.data(), 4000);
    EXPECT_EQ(after, expected);
}

TEST(IirFilters, FixedRecurrences) {
    float fs = 1;
    const std::vector<float> ramp{0, 1, 2, 3, 4};
    const std::vector<float> ones{1, 1, 1, 1};
    const std::vector<float> squares{0, 1, 4, 9, 16};
    const struct {
        int kind;
        const std::vector<float>& in;
        std::vector<float> out;
    } cases[] = {
        {iir::kPassThrough, ramp, {0, 1, 2, 3, 4}},
        {iir::kFirstDerivative, ramp, {0, 0.5f, 1, 1, 1}},
        {iir::kSecondDerivative, squares, {0, 1, 2, 2, 2}},
        {iir::kIntegral, ones, {0.5f, 1.5f, 2.5f, 3.5f}},
        {iir::kIntegral9807, ones, {4903.5f, 14710.5f, 24517.5f, 34324.5f}},
        {iir::kIntegral1000, ones, {500, 1500, 2500, 3500}},
    };
    for (const auto& c : cases) {
        CIirFiltrSimple filter;
        filter.SetSampleRate(&fs);
        ASSERT_TRUE(filter.SetFilter(c.kind, 123));
        std::vector<float> y(c.in.size());
        ASSERT_TRUE(filter.Filtration(c.in.data(), y.data(), static_cast<int>(y.size())));
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_FLOAT_EQ(y[i], c.out[i]) << "kind " << c.kind << " at " << i;
    }
    // The rate scales the derivatives and the integrals.
    fs = 10;
    CIirFiltrSimple integral;
    integral.SetSampleRate(&fs);
    integral.SetFilter(iir::kIntegral, 0);
    std::vector<float> y(4);
    integral.Filtration(ones.data(), y.data(), 4);
    EXPECT_FLOAT_EQ(y[3], 0.35f);

    for (int kind : {iir::kNoDc, 7, iir::kLowPass}) {
        CIirFiltrSimple refused;
        refused.SetSampleRate(&fs);
        EXPECT_FALSE(refused.SetFilter(kind, 0)) << kind;
        EXPECT_FALSE(refused.Valid()) << kind;
    }
}

TEST(IirFilters, TheBaseKnowsOnlyNoFilter) {
    float fs = 1000;
    CCustomIirFiltr base;
    EXPECT_TRUE(base.SetSampleRate(&fs));
    EXPECT_TRUE(base.SetFilter(iir::kNone, 0));
    EXPECT_EQ(base.Kind(), iir::kNone);
    EXPECT_FALSE(base.Valid());
    EXPECT_FALSE(base.Reset());
    EXPECT_FALSE(base.SetFilter(iir::kLowPass, 10));
    EXPECT_EQ(base.Kind(), iir::kNone);
    fs = 0;
    EXPECT_FALSE(base.SetSampleRate(&fs));
    EXPECT_FALSE(base.SetSampleRate(nullptr));
}

TYPED_TEST(IirFamily, DcRemoverIsTwoButterworthSectionsAtAFifthOfAHertz) {
    using T = TypeParam;
    T fs = 100;
    CIirFiltrNoDCT<T> remover;
    remover.SetSampleRate(&fs);
    EXPECT_FALSE(remover.SetFilter(iir::kNoDc, 0));  // designed only by Init
    EXPECT_FALSE(remover.Init(iir::kPassThrough));
    ASSERT_TRUE(remover.Init(iir::kNoDc));
    // Each section passes 1/sqrt 2 at 0.2 Hz, so the pair passes a half; at 5 Hz nearly all.
    EXPECT_NEAR((MeasuredGain<CIirFiltrNoDCT<T>, T>(remover, 0.2, 100, 30000, 5000)), 0.5, 5e-3);
    ASSERT_TRUE(remover.Reset());
    EXPECT_NEAR((MeasuredGain<CIirFiltrNoDCT<T>, T>(remover, 5, 100, 4000, 1000)), 1.0, 1e-3);
    // A constant dies away.
    ASSERT_TRUE(remover.Reset());
    std::vector<T> level(6000, T(3));
    ASSERT_TRUE(remover.Filtration(level.data(), 6000));
    EXPECT_NEAR(level.back(), 0, 1e-3);
    EXPECT_FALSE(remover.Filtration(level.data(), 0));
}

TEST(IirFilters, BandHalves) {
    float fs = 1000;
    const std::vector<float> x = Sine(8000, 30, 1000);
    const auto run = [&](CIirFiltrBand& band) {
        std::vector<float> y(x.size());
        EXPECT_TRUE(band.Filtration(x.data(), y.data(), static_cast<int>(x.size())));
        return y;
    };
    CIirFiltrBand band;
    ASSERT_TRUE(band.SetSampleRate(&fs));

    // Lower 0: a plain low-pass.
    ASSERT_TRUE(band.SetBand(0, 100));
    CIirFiltrInternal low;
    low.SetSampleRate(&fs);
    low.SetFilter(iir::kLowPass, 100);
    std::vector<float> plain(x.size());
    low.Filtration(x.data(), plain.data(), static_cast<int>(x.size()));
    EXPECT_EQ(run(band), plain);

    // Both 0: a copy, out of place; in place nothing changes.
    ASSERT_TRUE(band.SetBand(0, 0));
    EXPECT_EQ(run(band), x);
    std::vector<float> same = x;
    EXPECT_TRUE(band.Filtration(same.data(), static_cast<int>(same.size())));
    EXPECT_EQ(same, x);

    // Band-pass 10 to 100 Hz (orders 2 and 6): the product of the halves' gains.
    ASSERT_TRUE(band.SetBand(10, 100));
    EXPECT_EQ(band.Kind(), iir::kBandPass);
    ASSERT_EQ(band.HighPass()->Order(), 2);
    ASSERT_EQ(band.LowPass()->Order(), 6);
    const double passGain = ButterworthGain(false, 2, 0.03, 0.01) * ButterworthGain(true, 6, 0.03, 0.1);
    EXPECT_NEAR(TailAmplitude(run(band), 2000), passGain, 2e-3);

    // Band-stop, upper 20 below lower 60: what lies below 20 Hz plus what lies above 60 Hz.
    ASSERT_TRUE(band.SetBand(60, 20));
    EXPECT_EQ(band.Kind(), iir::kBandStop);
    ASSERT_EQ(band.LowPass()->Order(), 4);
    ASSERT_EQ(band.HighPass()->Order(), 6);
    const double stopGain = ButterworthGain(true, 4, 0.03, 0.02) + ButterworthGain(false, 6, 0.03, 0.06);
    const double measured = TailAmplitude(run(band), 2000);
    EXPECT_LT(measured, 0.5);
    // The two halves' outputs add with their phases, so the sum of the gains bounds the result.
    EXPECT_LE(measured, stopGain + 1e-3);
    std::vector<float> inPlace = x;
    ASSERT_TRUE(band.SetBand(60, 20));
    ASSERT_TRUE(band.Filtration(inPlace.data(), static_cast<int>(inPlace.size())));
    ASSERT_TRUE(band.SetBand(60, 20));
    EXPECT_EQ(run(band), inPlace);

    // Only the high-pass half on.
    ASSERT_TRUE(band.SetBand(10, 0));
    EXPECT_NEAR(TailAmplitude(run(band), 2000), ButterworthGain(false, 2, 0.03, 0.01), 2e-3);
}

TEST(IirFilters, ABandWithoutHalvesFails) {
    CIirFiltrBand unbound;
    EXPECT_FALSE(unbound.SetBand(10, 100));
    float zero = 0;
    CIirFiltrBand zeroRate;
    EXPECT_FALSE(zeroRate.SetSampleRate(&zero));
    EXPECT_EQ(zeroRate.LowPass(), nullptr);
    EXPECT_FALSE(zeroRate.SetBand(0, 0));
    std::vector<float> data{1, 2};
    EXPECT_FALSE(zeroRate.Filtration(data.data(), 2));
}

TEST(IirFilters, IntegrationChain) {
    float fs = 1000;
    CIirFiltrSmartInt chain;
    ASSERT_TRUE(chain.SetSampleRate(&fs));
    constexpr int kN = 20000;  // long enough for the removers to take away the integrals' offsets
    std::vector<float> y(kN);
    const std::vector<float> x = Sine(kN, 10, 1000);
    EXPECT_FALSE(chain.Filtration(x.data(), y.data(), kN));  // not built
    EXPECT_FALSE(chain.Reset());

    // Once: the trapezoid's gain cot(pi f / fs) / (2 fs) at 10 Hz; the DC removers pass 10 Hz whole.
    ASSERT_TRUE(chain.Build(2, 1));
    ASSERT_TRUE(chain.Filtration(x.data(), y.data(), kN));
    const double once = 1 / std::tan(std::numbers::pi * 10 / 1000) / 2000;
    EXPECT_NEAR(TailAmplitude(y, 1000), once, 1e-3 * once);

    // Twice: the square of that; a constant is driven towards 0.
    ASSERT_TRUE(chain.Build(3, 2));
    ASSERT_TRUE(chain.Filtration(x.data(), y.data(), kN));
    EXPECT_NEAR(TailAmplitude(y, 1000), once * once, 5e-3 * once * once);
    ASSERT_TRUE(chain.Reset());
    std::vector<float> level(60000, 1.0f);
    ASSERT_TRUE(chain.Filtration(level.data(), level.data(), 60000));
    EXPECT_NEAR(level.back(), 0, 1e-3);

    // Marked unusable, it refuses.
    chain.Invalidate();
    EXPECT_FALSE(chain.Filtration(x.data(), y.data(), kN));
    // Counts that do not alternate remover and integrator are refused, not walked past.
    EXPECT_FALSE(chain.Build(1, 1) && chain.Filtration(x.data(), y.data(), kN));
}

}  // namespace
