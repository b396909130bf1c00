// Fractional-octave bands: the half-band factors, the snapped centres, the elliptic functions and prototypes, the
// bilinear transform and the polynomials' text.
#include "components/detectors/common/iir_octave.h"
#include "components/detectors/common/elliptic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace jov::detectors {
namespace {

using Complex = std::complex<double>;

TEST(IirOctave, HalfBandFactorsAreFractionsOfAnOctave) {
    const double expected[] = {std::numbers::sqrt2, 1.122462048, 1.059463094, 1.029302237, 1.014545335};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(HalfBandFactor[i], expected[i], 1e-9) << i;
}

TEST(IirOctave, CentresSnapToTheNominalValuesThatFitTheRate) {
    struct Case {
        double fs;
        int fraction;
        double request, centre;
    };
    for (const Case c : {
             Case{8000, 1, 1000, 1000},  // a nominal value stays
             Case{8000, 1, 1100, 1000},  // the largest nominal value not above the request
             Case{8000, 1, 50, 100},     // raised to fs / 90 = 88.9 Hz: the first candidate, 100 Hz
             Case{8000, 0, 4000, 2000},  // an octave's upper edge must stay below fs / 2
             Case{5000, 1, 2500, 2000},  // 2500 Hz is not below the half rate
             Case{800, 1, 8, 10},        // the decimated rate has no 8 Hz band
             Case{25000, 0, 31.5, 500},  // 31.5 Hz lies below fs / 90 at the full rate
             Case{2500, 0, 31.5, 31.5},  // and fits at the decimated one
             Case{8000, 4, 0, 0},        // no request, no centre
         }) {
        double fs = c.fs;
        CIirOctaveDouble band;
        band.SetSampleRate(&fs);
        EXPECT_DOUBLE_EQ(band.SnapCentre(c.request, c.fraction), c.centre)
            << c.fs << " Hz, fraction " << c.fraction << ", " << c.request << " Hz";
    }
}

TEST(IirOctave, AThirdOctaveBandIsTwoEighthOrderHalves) {
    double fs = 8000;
    CIirOctaveDouble band;
    band.SetSampleRate(&fs);
    ASSERT_TRUE(band.SetOctave(1, 1000));
    EXPECT_EQ(band.Kind(), kOctaveBandKind);
    EXPECT_DOUBLE_EQ(band.Frequency(), 1000);
    EXPECT_EQ(band.LowPassTaps().size(), 18u);
    EXPECT_EQ(band.HighPassTaps().size(), 18u);

    // The centre passes; an octave away, both sides are at least 70 dB down.
    const auto gainAt = [&](double f) {
        CIirOctaveDouble probe;
        probe.SetSampleRate(&fs);
        probe.SetOctave(1, 1000);
        std::vector<double> x(16000);
        for (std::size_t n = 0; n < x.size(); ++n)
            x[n] = std::sin(2 * std::numbers::pi * f * static_cast<double>(n) / fs);
        probe.Filtration(x.data(), static_cast<int>(x.size()));
        // The amplitude from the RMS of the last second, a whole number of periods of each probe.
        double squares = 0;
        for (std::size_t n = 8000; n < x.size(); ++n)
            squares += x[n] * x[n];
        return std::sqrt(2 * squares / 8000);
    };
    // Both halves ripple by at most 0.1 dB.
    EXPECT_NEAR(gainAt(1000), 1, 0.024);
    EXPECT_LT(gainAt(500), std::pow(10.0, -70.0 / 20));
    EXPECT_LT(gainAt(2000), std::pow(10.0, -70.0 / 20));
}

TEST(IirOctave, ABandWithoutRateOrKindIsNotUsable) {
    double none = 0;
    CIirOctaveDouble band;
    band.SetSampleRate(&none);
    EXPECT_FALSE(band.SetOctave(1, 1000));
    std::vector<double> data{1, 2};
    EXPECT_FALSE(band.Filtration(data.data(), 2));
    EXPECT_EQ(data, (std::vector<double>{1, 2}));

    // Kind 20 through the base, then Reset: the band is no octave band any more.
    double fs = 8000;
    CIirOctaveDouble renamed;
    renamed.SetSampleRate(&fs);
    ASSERT_TRUE(renamed.SetOctave(2, 1000));
    EXPECT_TRUE(renamed.SetFilter(iir::kNone, 0));
    EXPECT_FALSE(renamed.Reset());
    EXPECT_FALSE(renamed.Filtration(data.data(), 2));
}

TEST(IirOctave, ResetRedesignsWithEmptyDelayLines) {
    double fs = 8000;
    CIirOctaveDouble used, fresh;
    used.SetSampleRate(&fs);
    fresh.SetSampleRate(&fs);
    ASSERT_TRUE(used.SetOctave(3, 1190));
    ASSERT_TRUE(fresh.SetOctave(3, 1190));
    std::vector<double> a(500, 1.0), b(500, 1.0);
    used.Filtration(a.data(), 500);
    std::ranges::fill(a, 1.0);
    ASSERT_TRUE(used.Reset());
    ASSERT_TRUE(used.Filtration(a.data(), 500));
    ASSERT_TRUE(fresh.Filtration(b.data(), 500));
    EXPECT_EQ(a, b);
}

TEST(Elliptic, FunctionsMeetTheirClosedForms) {
    const double k = 1 / std::numbers::sqrt2;
    EXPECT_NEAR(EllipK(k), 1.854074677, 1e-9);
    EXPECT_NEAR(EllipK(0), std::numbers::pi / 2, 1e-15);
    // sn(K) = 1, sn(0) = 0, and cd is sn a quarter period on; Asne undoes Sne, also off the real axis.
    EXPECT_NEAR(Sne(1.0, k), 1, 1e-12);
    EXPECT_NEAR(Cde(0.0, k), 1, 1e-12);
    EXPECT_NEAR(Sne(0.0, k), 0, 1e-15);
    EXPECT_NEAR(Cde(0.3, k), Sne(1.3, k), 1e-12);
    const Complex u{0.4, 0.7};
    const Complex back = Asne(Sne(u, 0.3), 0.3);
    EXPECT_NEAR(back.real(), u.real(), 1e-9);
    EXPECT_NEAR(back.imag(), u.imag(), 1e-9);
}

TEST(Elliptic, PrototypesMeetRippleAndAttenuationAtTheirEdges) {
    const double ep2 = std::pow(10.0, 0.1 / 10) - 1;
    for (const double as : {70.0, 80.0}) {
        Polynom b, a;
        ASSERT_TRUE(EllipticPrototype(0, b, a, 1, std::numbers::sqrt2, 0.1, as));
        EXPECT_EQ(a.Degree(), 8) << as;
        const auto gain2 = [&](double w) { return std::norm(b(Complex{0, w}) / a(Complex{0, w})); };
        // Even order: the ripple's bottom at DC and at the pass-band edge, the attenuation from the stop edge on.
        EXPECT_NEAR(gain2(0), 1 / (1 + ep2), 1e-12);
        EXPECT_NEAR(gain2(1), 1 / (1 + ep2), 1e-9);
        for (const double w : {std::numbers::sqrt2, 1.6, 3.0, 30.0})
            EXPECT_LE(10 * std::log10(gain2(w)), -as + 1e-6) << as << " dB at " << w;

        // The high-pass is the low-pass at 1 / w.
        Polynom hb, ha;
        ASSERT_TRUE(EllipticPrototype(1, hb, ha, 1, std::numbers::sqrt2, 0.1, as));
        for (const double w : {0.2, 0.7, 1.0, 2.5}) {
            const double high = std::norm(hb(Complex{0, w}) / ha(Complex{0, w}));
            EXPECT_NEAR(high, gain2(1 / w), 1e-9 * (1 + gain2(1 / w))) << w;
        }
    }
    Polynom b, a;
    EXPECT_FALSE(EllipticPrototype(0, b, a, 1, 1.001, 0.01, 200)) << "orders above 20 are refused";
    EXPECT_FALSE(EllipticPrototype(0, b, a, 1, 0.5, 0.1, 70));
}

TEST(Elliptic, TheBilinearTransformMapsTheEdgeToItsRelativeFrequency) {
    // 1 / (s + 1) at e = 1/4, where tan(pi e) = 1: H(z) = (1 + z^-1) / 2.
    Polynom b(1.0), a(1.0, 1.0);
    ASSERT_TRUE(BilinearTransform(b, a, 0.25));
    EXPECT_NEAR(b[0].real(), 0.5, 1e-15);
    EXPECT_NEAR(b[1].real(), 0.5, 1e-15);
    EXPECT_NEAR(a[0].real(), 1, 1e-15);
    EXPECT_NEAR(a[1].real(), 0, 1e-15);
    for (const double e : {0.0, 0.5, -0.1}) {
        Polynom nb(1.0), na(1.0, 1.0);
        EXPECT_FALSE(BilinearTransform(nb, na, e)) << e;
    }
}

TEST(Polynom, TextShowsEachTermWithItsOwnPower) {
    Polynom line(1.0, 2.0);
    line.Resize(5);
    EXPECT_EQ(line.ToString(), "Polynom { +2.000000x^1+1.000000x^0 }");
    EXPECT_EQ(Polynom(0.0, 1.0).ToString(), "Polynom { +1.000000x^10.000000jx^0 }");
    EXPECT_EQ(Polynom(Complex{1, -2}, Complex{0, -0.5}, -3.0).ToString(),
              "Polynom { -3.000000x^2-0.500000jx^1+(1.000000 - 2.000000j)x^0 }");

    // Products, powers, division and reversal.
    const Polynom square = Polynom(1.0, 1.0).Power(2);
    EXPECT_EQ(square.Degree(), 2);
    EXPECT_EQ(square[1], Complex(2.0));
    Polynom reversed(0.0, 1.0, 3.0);
    reversed.Reverse();
    EXPECT_EQ(reversed[0], Complex(3.0));
    EXPECT_EQ(reversed[1], Complex(1.0));
    EXPECT_EQ(reversed[2], Complex(0.0));
    Polynom zeroed(2.0, 4.0);
    zeroed /= 0.0;
    EXPECT_EQ(zeroed.Degree(), -1);
    EXPECT_EQ(Polynom(1.0).Power(0).Degree(), 0);
}

}  // namespace
}  // namespace jov::detectors
