// IIR designs against the closed-form magnitude responses, and filtering that keeps its state between blocks.
#include "suite/ipp/jov_ipp.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

enum class Band { kLow, kHigh };

struct Design {
    Band band;
    IppsIIRFilterType type;
    int order;
    double cutoff;  // relative to the sampling rate
    double ripple;  // dB, Chebyshev only
};

// Odd and even Chebyshev orders differ at the far end of the pass band: order 5 has a gain of 1
// there, while order 4 sits at the bottom of its ripple, 1 dB down.
constexpr Design kDesigns[] = {
    {Band::kLow, ippButterworth, 1, 0.1, 0},   {Band::kLow, ippButterworth, 4, 0.2, 0},
    {Band::kLow, ippButterworth, 8, 0.25, 0},  {Band::kHigh, ippButterworth, 2, 0.05, 0},
    {Band::kHigh, ippButterworth, 6, 0.3, 0},  {Band::kLow, ippChebyshev1, 5, 0.1, 0.5},
    {Band::kHigh, ippChebyshev1, 4, 0.2, 1.0},
};

// The result holds order + 1 feedforward taps followed by order + 1 feedback taps, so order 4
// gives 10 values. Gain relies on this layout.
std::vector<double> Taps(const Design& d) {
    std::vector<double> taps(std::size_t{2} * (d.order + 1));
    const auto generate = d.band == Band::kLow ? ippsIIRGenLowpass_64f : ippsIIRGenHighpass_64f;
    EXPECT_EQ(generate(d.cutoff, d.ripple, d.order, taps.data(), d.type), ippStsNoErr);
    return taps;
}

// |B(z) / A(z)| on the unit circle at relative frequency f.
double Gain(const std::vector<double>& taps, double f) {
    // Undoes the size used by Taps: 10 values give 10 / 2 - 1 = order 4.
    const int order = static_cast<int>(taps.size()) / 2 - 1;
    const Complex zInverse = std::polar(1.0, -2 * kPi * f);
    Complex b = 0, a = 0, power = 1;
    // power is z^-i at step i, so both polynomials are summed in one pass.
    for (int i = 0; i <= order; ++i, power *= zInverse) {
        b += taps[i] * power;
        a += taps[order + 1 + i] * power;
    }
    return std::abs(b / a);
}

// The Chebyshev polynomial of degree n. acos is undefined above 1, so the equivalent cosh form
// takes over there; both give 1 at x = 1. x must not be below -1, and the callers pass positive
// values.
double Chebyshev(int n, double x) {
    return x <= 1 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(x));
}

// The analogue prototype's response at the frequency that the bilinear transform maps onto f.
double ExpectedGain(const Design& d, double f) {
    // Scaled so that the cut-off maps to 1, where a Butterworth filter of any order has the gain 1
    // / sqrt(2).
    const double warped = std::tan(kPi * f) / std::tan(kPi * d.cutoff);
    // A high-pass is the low-pass with its frequency axis inverted. At f = 0 this would divide by
    // zero, so callers start above it.
    const double x = d.band == Band::kLow ? warped : 1 / warped;
    if (d.type == ippButterworth) return 1 / std::sqrt(1 + std::pow(x, 2 * d.order));
    // Turns the ripple from dB into the polynomial's weight: 1 dB gives 10^0.1 - 1 = 0.259, and so
    // a gain of 0.891 at the cut-off.
    const double epsilonSquared = std::pow(10, d.ripple / 10) - 1;
    return 1 / std::sqrt(1 + epsilonSquared * std::pow(Chebyshev(d.order, x), 2));
}

TEST(IirDesign, FollowsTheClosedFormResponse) {
    for (const Design& d : kDesigns) {
        const auto taps = Taps(d);
        // The first feedback tap comes right after the order + 1 feedforward taps; the generators
        // deliver it normalised to 1.
        EXPECT_EQ(taps[d.order + 1], 1);
        for (double f = 0.005; f < 0.5; f += 0.005)
            ASSERT_NEAR(Gain(taps, f), ExpectedGain(d, f), 1e-6) << "order " << d.order << " at " << f;
    }
}

TEST(IirDesign, ButterworthIsThreeDecibelsDownAtTheCutOffAndFlatAtTheFarEnd) {
    for (const Design& d : kDesigns) {
        if (d.type != ippButterworth) continue;
        const auto taps = Taps(d);
        // -3.0103 dB is 20 log10(1 / sqrt(2)).
        EXPECT_NEAR(20 * std::log10(Gain(taps, d.cutoff)), -3.0103, 1e-3) << d.order;
        EXPECT_NEAR(Gain(taps, d.band == Band::kLow ? 0 : 0.5), 1, 1e-9) << d.order;
        // A decade beyond the cut-off in the warped frequency, order N falls by 20 N dB.
        const double beyond = d.band == Band::kLow ? 10 * std::tan(kPi * d.cutoff) : std::tan(kPi * d.cutoff) / 10;
        // atan(beyond) / pi turns the warped frequency back into a relative one. The tolerance
        // covers the 1 under the root: order 1 really falls by 10 log10(101) = 20.04 dB.
        EXPECT_NEAR(20 * std::log10(Gain(taps, std::atan(beyond) / kPi)), -20.0 * d.order, 0.05) << d.order;
    }
}

TEST(IirDesign, RefusesWhatCannotBeBuilt) {
    // 26 values are room for order 12, one below the refused 13. The fill of 7 shows at the end
    // that refused designs wrote nothing.
    std::vector<double> taps(26, 7);
    EXPECT_EQ(ippsIIRGenLowpass_64f(0.5, 0, 2, taps.data(), ippButterworth), ippStsFilterFrequencyErr);
    EXPECT_EQ(ippsIIRGenHighpass_64f(0, 0, 2, taps.data(), ippButterworth), ippStsFilterFrequencyErr);
    EXPECT_EQ(ippsIIRGenLowpass_64f(0.1, 0, 0, taps.data(), ippButterworth), ippStsIIROrderErr);
    EXPECT_EQ(ippsIIRGenLowpass_64f(0.1, 0, 13, taps.data(), ippButterworth), ippStsIIROrderErr);
    EXPECT_EQ(ippsIIRGenLowpass_64f(0.1, 0, 2, nullptr, ippButterworth), ippStsNullPtrErr);
    EXPECT_EQ(taps, std::vector<double>(26, 7));
}

TEST(IirFilter, ATonePassesWithTheDesignedGain) {
    const Design d = {Band::kLow, ippButterworth, 4, 0.1, 0};
    const auto taps = Taps(d);
    IppsIIRState_64f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc_64f(&state, taps.data(), d.order, nullptr), ippStsNoErr);
    for (const double f : {0.02, 0.1, 0.2}) {
        std::vector<double> x(4000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2 * kPi * f * i);
        // The three tones run through one state, so the first 2000 samples must also outlast what
        // the previous tone left behind.
        ASSERT_EQ(ippsIIR_64f_I(x.data(), 4000, state), ippStsNoErr);
        // Over whole periods, once the start has died away, a sampled sine's mean square is half its amplitude's.
        double squares = 0;
        for (std::size_t i = 2000; i < x.size(); ++i)
            squares += x[i] * x[i];
        // The 2000 samples measured hold 40, 200 and 400 whole periods. Twice the mean square is
        // the squared amplitude, and the input's amplitude is 1, so the root is the gain.
        EXPECT_NEAR(std::sqrt(2 * squares / 2000), ExpectedGain(d, f), 1e-4) << f;
    }
    EXPECT_EQ(ippsIIRFree_64f(state), ippStsNoErr);
}

TEST(IirFilter, KeepsItsStateBetweenBlocks) {
    std::vector<float> taps;
    for (const double tap : Taps({Band::kHigh, ippButterworth, 3, 0.15, 0}))
        taps.push_back(static_cast<float>(tap));
    std::vector<float> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01f * i * i);

    // Each run needs a state of its own, because a state carries the filter's history on to the
    // next call.
    IppsIIRState_32f* whole = nullptr;
    IppsIIRState_32f* halves = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc_32f(&whole, taps.data(), 3, nullptr), ippStsNoErr);
    ASSERT_EQ(ippsIIRInitAlloc_32f(&halves, taps.data(), 3, nullptr), ippStsNoErr);
    std::vector<float> once(1000), twice = x;
    EXPECT_EQ(ippsIIR_32f(x.data(), once.data(), 1000, whole), ippStsNoErr);
    // 371 and 629 make up the 1000 samples, with an uneven split that doesn't fall on a multiple
    // of four. The results are compared exactly, so splitting the signal or working in place may
    // not change even the rounding.
    EXPECT_EQ(ippsIIR_32f_I(twice.data(), 371, halves), ippStsNoErr);
    EXPECT_EQ(ippsIIR_32f_I(twice.data() + 371, 629, halves), ippStsNoErr);
    EXPECT_EQ(once, twice);
    EXPECT_EQ(ippsIIRFree_32f(whole), ippStsNoErr);
    EXPECT_EQ(ippsIIRFree_32f(halves), ippStsNoErr);
}

TEST(IirFilter, NormalisesByTheFirstFeedbackTap) {
    // 2 y[n] - y[n-1] = 2 x[n]: the impulse response halves at every step.
    const double taps[] = {2, 0, 2, -1};
    IppsIIRState_64f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc_64f(&state, taps, 1, nullptr), ippStsNoErr);
    // The second block is all zeros, so whatever comes out of it stems from the state kept after
    // the first. The outputs are powers of two and therefore exact.
    std::vector<double> first = {1, 0}, second = {0, 0};
    EXPECT_EQ(ippsIIR_64f_I(first.data(), 2, state), ippStsNoErr);
    EXPECT_EQ(ippsIIR_64f_I(second.data(), 2, state), ippStsNoErr);
    EXPECT_EQ(first, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(second, (std::vector<double>{0.25, 0.125}));
    EXPECT_EQ(ippsIIRFree_64f(state), ippStsNoErr);

    // The first feedback tap is 0 here, and normalising would divide by it.
    const double noFeedback[] = {1, 0, 0, 1};
    EXPECT_EQ(ippsIIRInitAlloc_64f(&state, noFeedback, 1, nullptr), ippStsDivByZeroErr);
}

}  // namespace
