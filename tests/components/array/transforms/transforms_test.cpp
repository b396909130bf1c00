// Fourier transforms, the envelope and the coordinate conversions: the mathematics against closed forms, then the
// components through the real libraries.
#include "components/array/common/transforms_math.h"
#include "tests/components/array/array_fixture.h"

#include <cmath>
#include <complex>
#include <numbers>

using namespace array_test;
namespace ja = jov::array;

namespace {

// Shared by the direct sum and the closed forms below, so expected values are worked out in double
// precision.
constexpr double kPi = std::numbers::pi;

// Calls f with the sample index itself, not with a time, so a frequency in the lambda is per
// sample. Values are computed in double and then narrowed to float, which is one reason the
// comparisons below carry tolerances.
std::vector<float> Sampled(std::size_t n, const auto& f) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(f(static_cast<double>(i)));
    return x;
}

// The direct sum X[k] = sum x[j] exp(-2 pi i j k / N) over x zero-padded to N.
std::complex<double> Dft(const std::vector<float>& x, std::size_t length, std::size_t k) {
    std::complex<double> sum = 0;
    // The loop stops at x.size() because the padding zeros would add nothing to the sum; the
    // padding shows up only through length in the divisor. The product j * k is formed as an
    // integer and converted before the division, so no fraction is lost.
    for (std::size_t j = 0; j < x.size(); ++j)
        sum += static_cast<double>(x[j]) * std::polar(1.0, -2 * kPi * static_cast<double>(j * k) / length);
    return sum;
}

TEST(ForwardFourier, SendsTheLowerHalfOfThePaddedSpectrum) {
    struct Case {
        std::size_t n, half;
    };
    // The length is padded up to a power of two and half of that is returned: 5 samples become 8
    // and give 4, 8 stay 8 and give 4, 9 become 16 and give 8, 1000 become 1024 and give 512. A
    // single sample gives 0.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{8, 4}, Case{9, 8}, Case{1000, 512}}) {
        SCOPED_TRACE(c.n);
        // The fill of -7 marks elements the transform has not written. For n = 1 the loop below
        // does not run, and the check after it then shows that even re[0] was left alone.
        std::vector<float> re(1024, -7.0f), im(1024, -7.0f);
        const std::vector<float> x = Sampled(c.n, [](double i) { return std::sin(i) + 0.25 * i; });
        ASSERT_EQ(ja::ForwardFourier(x, re, im), c.half);
        for (std::size_t k = 0; k < c.half; ++k) {
            const std::complex<double> expected = Dft(x, 2 * c.half, k);
            // The tolerance grows with the size of the coefficient, as the rounding error of a
            // float transform does; the added 1 keeps it usable where the coefficient is close to
            // zero.
            EXPECT_NEAR(re[k], expected.real(), 1e-3 * (1 + std::abs(expected)));
            EXPECT_NEAR(im[k], expected.imag(), 1e-3 * (1 + std::abs(expected)));
        }
        EXPECT_EQ(re[c.half], -7.0f);  // nothing beyond the half
    }
}

TEST(ForwardFourier, ToneAndConstantAreUnscaled) {
    // 3 cos(2 pi 5 k / 64) + 2 sin(2 pi 12 k / 64): Re[5] = 3 N / 2, Im[12] = -2 N / 2, all else 0.
    const std::vector<float> x =
        Sampled(64, [](double k) { return 3 * std::cos(2 * kPi * 5 * k / 64) + 2 * std::sin(2 * kPi * 12 * k / 64); });
    std::vector<float> re(32), im(32);
    ASSERT_EQ(ja::ForwardFourier(x, re, im), 32u);
    for (std::size_t k = 0; k < 32; ++k) {
        // With N = 64 the cosine gives 3 * 64 / 2 = 96 in the real part and the sine gives -2 * 64
        // / 2 = -64 in the imaginary part. The negative sign fixes the exponent's sign convention,
        // and the size shows that nothing is divided by N.
        EXPECT_NEAR(re[k], k == 5 ? 96.0f : 0.0f, 1e-3f) << k;
        EXPECT_NEAR(im[k], k == 12 ? -64.0f : 0.0f, 1e-3f) << k;
    }
    const std::vector<float> constant(8, 1.5f);
    // Eight samples of 1.5 sum to 12 at k = 0 and cancel elsewhere. The buffers still hold the
    // tone's results from index 4 on, so the checks stop at the returned count.
    ASSERT_EQ(ja::ForwardFourier(constant, re, im), 4u);
    EXPECT_FLOAT_EQ(re[0], 12.0f);
    for (std::size_t k = 1; k < 4; ++k)
        EXPECT_NEAR(std::abs(re[k]) + std::abs(im[k]), 0.0f, 1e-6f);
}

TEST(InverseFourier, TakesAPowerOfTwoOfCoefficientsAndDoublesIt) {
    // Re[1] = 1 and Im[2] = 1 over K = 4: x[j] = cos(2 pi j / 8) - sin(2 pi 2 j / 8), unscaled.
    std::vector<float> out(16, -7.0f);
    // The inputs have 5 and 6 elements; the usable count is rounded down to the power of two 4,
    // which makes 8 samples. The 5s lie past that count and would disturb the sum if they were
    // read. At j = 1 the expected value is cos(pi / 4) - sin(pi / 2), about -0.293.
    ASSERT_EQ(ja::InverseFourier(std::vector<float>{0, 1, 0, 0, 5}, std::vector<float>{0, 0, 1, 0, 5, 5}, out), 8u);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(out[j], std::cos(2 * kPi * j / 8) - std::sin(2 * kPi * 2 * j / 8), 1e-5) << j;
    EXPECT_EQ(out[8], -7.0f);

    struct Case {
        std::size_t m, length;
    };
    // Unlike the forward transform, which pads up, the count is rounded down here: 65 and 100
    // coefficients both use 64 and give 128 samples. No coefficients give length 0.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{64, 128}, Case{65, 128}, Case{100, 128}}) {
        SCOPED_TRACE(c.m);
        const std::vector<float> ones(c.m, 1.0f);
        std::vector<float> result(256);
        EXPECT_EQ(ja::InverseFourier(ones, ones, result), c.length);
    }
}

TEST(InverseFourier, LongInputStaysInsideTheOutput) {
    // 262144 coefficients make 524288 samples; a constant Re[0] = 1 gives 1 everywhere, the output keeps 500000.
    std::vector<float> re(300000, 0.0f), im(300000, 0.0f);
    re[0] = 1.0f;
    std::vector<float> out(jov::kArrayCapacity, 0.0f);
    // The returned value is the full transform length, even though the output span is shorter. A
    // caller must limit it to its buffer before using it as an element count.
    EXPECT_EQ(ja::InverseFourier(re, im, out), 524288u);
    EXPECT_FLOAT_EQ(out.front(), 1.0f);
    EXPECT_FLOAT_EQ(out.back(), 1.0f);
}

TEST(Envelope, RecoversTheModulationOfAnAmSignal) {
    // (1 + 0.5 cos(2 pi k / 250)) cos(2 pi k / 8): the envelope is the modulation, away from the ends where the
    // zero padding cuts the signal.
    const auto modulation = [](double k) { return 1 + 0.5 * std::cos(2 * kPi * k / 250); };
    const std::vector<float> x = Sampled(1000, [&](double k) { return modulation(k) * std::cos(2 * kPi * k / 8); });
    std::vector<float> out(1024, -7.0f);
    // The returned count is that of the input, not of a padded length, and the element after it
    // must keep its fill value.
    ASSERT_EQ(ja::Envelope(x, out), 1000u);
    // The modulation runs between 0.5 and 1.5, so 0.02 is a tight bound. ASSERT stops at the first
    // sample that is off instead of reporting hundreds.
    for (std::size_t k = 100; k < 900; ++k)
        ASSERT_NEAR(out[k], modulation(static_cast<double>(k)), 0.02) << k;
    EXPECT_EQ(out[1000], -7.0f);

    // A sine of constant amplitude 2.
    const std::vector<float> sine = Sampled(1000, [](double k) { return 2 * std::sin(0.3 * k); });
    // At 0.3 radians per sample, 1000 samples hold about 47.7 periods, so this also covers a
    // signal that does not end on a whole period.
    ASSERT_EQ(ja::Envelope(sine, out), 1000u);
    for (std::size_t k = 100; k < 900; ++k)
        ASSERT_NEAR(out[k], 2.0f, 0.05f) << k;

    // The two sides of the length limit: ten samples yield nothing, eleven yield eleven.
    EXPECT_EQ(ja::Envelope(std::vector<float>(10, 1.0f), out), 0u);
    EXPECT_EQ(ja::Envelope(std::vector<float>(11, 1.0f), out), 11u);
}

TEST(Coordinates, PolarAndCartesianFormsAgree) {
    // The inputs have 5 and 4 elements, so the shorter one sets the count to 4. The points are (0,
    // 1), (2, 0), (-1, 0) and (3, -4), which cover both axes and a negative angle; the last has
    // magnitude 5 and a phase of about -0.927 radians.
    const std::vector<float> re{0, 2, -1, 3, 1}, im{1, 0, 0, -4};
    std::vector<float> magnitude(8, -7), phase(8, -7);
    ASSERT_EQ(ja::CartesianToPolar(re, im, magnitude, phase), 4u);
    const float expectedMagnitude[] = {1, 2, 1, 5};
    const float expectedPhase[] = {std::numbers::pi_v<float> / 2, 0, std::numbers::pi_v<float>,
                                   std::atan2(-4.0f, 3.0f)};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(magnitude[i], expectedMagnitude[i]) << i;
        EXPECT_FLOAT_EQ(phase[i], expectedPhase[i]) << i;
    }
    EXPECT_EQ(magnitude[4], -7.0f);

    std::vector<float> backRe(8), backIm(8);
    // Here magnitude is passed with all 8 elements and phase is cut to 4, so the shorter input
    // decides again and the fill values take no part.
    ASSERT_EQ(ja::PolarToCartesian(magnitude, std::span<const float>(phase).first(4), backRe, backIm), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // An absolute tolerance is needed because the cosine of a float pi / 2 is tiny but not
        // exactly zero, and a comparison in units of the last place would fail against 0.
        EXPECT_NEAR(backRe[i], re[i], 1e-6f) << i;
        EXPECT_NEAR(backIm[i], im[i], 1e-6f) << i;
    }
}

class TransformComponentTest : public ArrayTest {};

TEST_F(TransformComponentTest, PinsOfEachLibrary) {
    using enum jov::PinSide;
    struct Case {
        const char* progId;
        // number, side, flags A and B, short name of each pin before the property-manager pin
        std::vector<std::tuple<int, jov::PinSide, bool, bool, const char*>> pins;
    };
    const Case cases[] = {
        {"JOV.ArrayAnalyzerFourier.1",
         {{1, Left, false, false, "{ Y }"},
          {2, Right, true, true, "Re(F{ Y })"},
          {3, Right, true, true, "Im(F{ Y })"}}},
        {"JOV.ArrayAnalyzerIFourier.1",
         {{1, Left, false, false, "Re(F{ Y })"},
          {2, Left, false, false, "Im(F{ Y })"},
          {3, Right, true, true, "{ Y }"}}},
        {"JOV.ArrayAnalyzerEnvelope.1", {{1, Left, true, false, "{ Y }"}, {2, Right, true, true, "{ Y }"}}},
        {"JOV.ArrayAnalyzerCartToPolar.1",
         {{1, Left, false, false, "Re(F{ Y })"},
          {2, Left, false, false, "Im(F{ Y })"},
          {3, Right, true, true, "Ampl{ Y }"},
          {4, Right, true, true, "Phase{ Y }"}}},
        {"JOV.ArrayAnalyzerPolarToCart.1",
         {{1, Left, false, false, "Ampl{ Y })"},
          {2, Left, false, false, "Phase{ Y }"},
          {3, Right, true, true, "Re(F{ Y }"},
          {4, Right, true, true, "Im(F{ Y })"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        const std::vector<rig::PublishedPin>& pins = component.Pins();
        // The extra one is the property-manager pin. This is an ASSERT because the loop below
        // indexes pins by the table's size.
        ASSERT_EQ(pins.size(), c.pins.size() + 1);
        for (std::size_t i = 0; i < c.pins.size(); ++i) {
            const auto& [number, side, flagA, flagB, name] = c.pins[i];
            EXPECT_EQ(pins[i].number, number);
            EXPECT_EQ(pins[i].side, side);
            // Type and x position follow from the side: inputs sit on the left at 0, outputs on
            // the right at 1.
            EXPECT_EQ(pins[i].type, side == Left ? jov::PinType::IN_PARRAY : jov::PinType::OUT_PARRAY);
            EXPECT_EQ(pins[i].kind, jov::kind::kFloatArray);
            EXPECT_EQ(pins[i].x, side == Left ? 0.0f : 1.0f);
            EXPECT_EQ(pins[i].flagA, flagA);
            EXPECT_EQ(pins[i].flagB, flagB);
            EXPECT_EQ(pins[i].shortName, QString::fromUtf8(name));
        }
        EXPECT_EQ(pins.back().type, jov::PinType::IN_MANAGE);  // the property-manager pin, last
    }
}

TEST_F(TransformComponentTest, ForwardSendsHalfTheCoefficientsOnBothOutputs) {
    rig::Instance& fourier = Make("JOV.ArrayAnalyzerFourier.1");
    fourier.SetReportMode(true);
    fourier.SendFloats(1, {2, 2, 2, 2, 2});
    ASSERT_EQ(fourier.SentOn(2).size(), 1u);
    ASSERT_EQ(fourier.SentOn(3).size(), 1u);
    EXPECT_EQ(fourier.Last(2)->count, 4);
    EXPECT_EQ(fourier.Last(3)->count, 4);
    EXPECT_EQ(fourier.Last(2)->kind, jov::kind::kFloatArray);
    EXPECT_FLOAT_EQ(fourier.Last(2)->Floats()[0], 10.0f);
    EXPECT_FLOAT_EQ(fourier.Last(2)->Floats()[2], 2.0f);  // 2 (1 - 1 + 1 - 1 + 1) at k = N/4 of N = 8

    // One sample, or a count of 0 taken as one, is too short; the report carries the taken count.
    fourier.ClearSent();
    const tv::ArrayView buffer = tv::ArrayView::FromFloats(std::vector<float>{4, 5, 6});
    // The buffer holds three elements, but the count passed along decides how many are taken.
    fourier.SendArray(1, buffer, 1, jov::kind::kFloatArray);
    fourier.SendArray(1, buffer, 0, jov::kind::kFloatArray);
    fourier.SendTexts(1, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(fourier.SentOn(2).empty());
    const std::vector<std::int32_t> reported = ReportedCounts(fourier);
    ASSERT_GE(reported.size(), 2u);
    // Only the last two reports are compared, since the first send reported too. The text array
    // comes last and has two elements, so a count of 2 from it would show up here.
    EXPECT_EQ(std::vector<std::int32_t>(reported.end() - 2, reported.end()), (std::vector<std::int32_t>{1, 1}));
}

TEST_F(TransformComponentTest, TwoInputComponentsWaitForBothAndUseTheShorter) {
    rig::Instance& polar = Make("JOV.ArrayAnalyzerCartToPolar.1");
    polar.SendFloats(1, {0, 2, 3, 4, 5});
    EXPECT_TRUE(polar.SentOn(3).empty());
    // The second input triggers the one computation. Three pairs are used, (0, 1), (2, 0) and (3,
    // 4), giving 1, 2 and 5; the 4 and 5 left on the first input have no partner.
    polar.SendFloats(2, {1, 0, 4});
    ASSERT_EQ(polar.SentOn(3).size(), 1u);
    EXPECT_EQ(polar.Last(3)->Floats(), (std::vector<float>{1, 2, 5}));
    ASSERT_EQ(polar.Last(4)->count, 3);
    EXPECT_FLOAT_EQ(polar.Last(4)->Floats()[0], std::numbers::pi_v<float> / 2);

    rig::Instance& cartesian = Make("JOV.ArrayAnalyzerPolarToCart.1");
    cartesian.SendFloats(1, {2});
    cartesian.SendFloats(2, {0});
    // Exact equality holds because cos 0 = 1 and sin 0 = 0 without rounding.
    EXPECT_EQ(cartesian.Last(3)->Floats(), std::vector<float>{2});
    EXPECT_EQ(cartesian.Last(4)->Floats(), std::vector<float>{0});

    // Every run-mode change forgets the kept arrays: a lone phase array computes nothing.
    rig_.Run(true);
    cartesian.ClearSent();
    cartesian.SendFloats(2, {0});
    EXPECT_TRUE(cartesian.SentOn(3).empty());

    // The kept array outlives its sender's own handle on it.
    rig::Instance& inverse = Make("JOV.ArrayAnalyzerIFourier.1");
    {
        const tv::ArrayView held = tv::ArrayView::FromFloats(std::vector<float>(100, 0.0f));
        held.WritableFloats()[0] = 1.0f;
        // The view goes out of scope before the second input arrives, so the component must keep
        // the data alive itself. Of 100 coefficients 64 are used, and Re[0] = 1 alone makes 128
        // samples of 1.
        inverse.SendArray(1, held, 100, jov::kind::kFloatArray);
    }
    inverse.SendFloats(2, std::vector<float>(100, 0.0f));
    ASSERT_EQ(inverse.Last(3)->count, 128);
    EXPECT_EQ(inverse.Last(3)->Floats(), std::vector<float>(128, 1.0f));
}

TEST_F(TransformComponentTest, InverseOfManyCoefficientsSendsTheFirst500000) {
    rig::Instance& inverse = Make("JOV.ArrayAnalyzerIFourier.1");
    std::vector<float> re(jov::kArrayCapacity, 0.0f);
    re[0] = 2.0f;
    inverse.SendFloats(1, re);
    inverse.SendFloats(2, std::vector<float>(jov::kArrayCapacity, 0.0f));
    // The transform length of 524288 exceeds the array capacity, so the count sent is cut to the
    // capacity. The constant 2 at both ends shows that the output is filled up to its last
    // element.
    ASSERT_EQ(inverse.Last(3)->count, jov::kArrayCapacity);
    const std::vector<float> out = inverse.Last(3)->Floats();
    EXPECT_FLOAT_EQ(out.front(), 2.0f);
    EXPECT_FLOAT_EQ(out.back(), 2.0f);
}

TEST_F(TransformComponentTest, EnvelopeNeedsMoreThanTenSamples) {
    rig::Instance& envelope = Make("JOV.ArrayAnalyzerEnvelope.1");
    envelope.SendFloats(1, std::vector<float>(10, 1.0f));
    EXPECT_TRUE(envelope.SentOn(2).empty());
    envelope.SendFloats(1, Sampled(1000, [](double k) { return 3 * std::cos(0.2 * k); }));
    ASSERT_EQ(envelope.Last(2)->count, 1000);
    // Sample 500 is in the middle, far from the ends where the envelope is distorted.
    EXPECT_NEAR(envelope.Last(2)->Floats()[500], 3.0f, 0.05f);
}

}  // namespace
