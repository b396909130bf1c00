// The shock response spectrum: its frequency series, the spectrum of a half-sine pulse against the closed form of
// the undamped oscillator, and the component.
#include "components/array/common/shock_spectrum.h"
#include "tests/components/array/filters/dsp_fixture.h"

#include <algorithm>

using namespace dsp_test;
using jov::array::OctaveFrequencies;
using jov::array::Srs;

namespace {

constexpr const char* kProgId = "JOV.ArrayAnalyzerSRS.1";

TEST(ShockSpectrum, FrequencySeries) {
    // 10 to 5000 Hz, 16 a octave: 9 octave starts (10 ... 2560) of 15 frequencies each.
    const std::vector<double> f = OctaveFrequencies(10, 5000, 16);
    ASSERT_EQ(f.size(), 135u);
    for (std::size_t octave = 0; octave < 9; ++octave)
        EXPECT_NEAR(f[15 * octave], 10.0 * (1 << octave), 1e-9) << octave;
    EXPECT_NEAR(f[1], 10 * std::pow(2.0, 1.0 / 15), 1e-9);
    EXPECT_NEAR(f.back(), 2560 * std::pow(2.0, 14.0 / 15), 1e-6);
    // Two points or one a octave give the starts alone.
    for (int m : {1, 2})
        EXPECT_EQ(OctaveFrequencies(10, 5000, m), (std::vector<double>{10, 20, 40, 80, 160, 320, 640, 1280, 2560}));
}

// The peak absolute acceleration of an undamped oscillator under a half-sine of amplitude 1, with r the ratio of
// its natural frequency to the pulse's (2 fn T): the larger of the peak during the pulse,
// r^2 / (r^2 - 1) (sin q - sin(r q) / r) for q in [0, pi], and the residual amplitude 2 r |cos(pi r / 2)| / |r^2 - 1|.
double HalfSineSpectrum(double r) {
    double primary = 0;
    for (int i = 0; i <= 100000; ++i) {
        const double q = std::numbers::pi * i / 100000;
        primary = std::max(primary, std::abs(r * r / (r * r - 1) * (std::sin(q) - std::sin(r * q) / r)));
    }
    const double residual = 2 * r * std::abs(std::cos(std::numbers::pi * r / 2)) / std::abs(r * r - 1);
    return std::max(primary, residual);
}

TEST(ShockSpectrum, HalfSineFollowsTheClosedForm) {
    // A 10 ms half-sine sampled at 100 kHz, then rest for long enough to hold a whole period of the slowest system.
    constexpr double kFs = 100000, kPulse = 0.01;
    std::vector<double> x(30000, 0.0);
    for (int i = 0; i <= 1000; ++i)
        x[static_cast<std::size_t>(i)] = std::sin(std::numbers::pi * i / 1000);
    for (double r : {0.2, 0.5, 0.8, 1.5, 2.4, 3.0, 6.0}) {
        const double fn = r / (2 * kPulse);
        // One point a octave from fn: the series is fn alone.
        Srs srs(x, 1, kFs, fn, fn * 1.5, 1e-4);
        srs.Compute(Srs::kAbsolute);
        ASSERT_EQ(srs.Frequencies().size(), 1u);
        const double expected = HalfSineSpectrum(r);
        EXPECT_NEAR(srs.Spectrum()[0], expected, 5e-3 * expected) << "r = " << r;
        // The absolute peak is the larger of the two one-sided ones.
        Srs low(x, 1, kFs, fn, fn * 1.5, 1e-4), high(x, 1, kFs, fn, fn * 1.5, 1e-4);
        low.Compute(Srs::kNegative);
        high.Compute(Srs::kPositive);
        EXPECT_EQ(srs.Spectrum()[0], std::max(low.Spectrum()[0], high.Spectrum()[0]));
    }
}

TEST(ShockSpectrum, ASystemAboveHalfTheRateStillGivesAValueAndSaysSo) {
    const std::vector<double> x{1, 0, 0, 0};
    Srs srs(x, 1, 100, 80, 100, 0.05);
    ::testing::internal::CaptureStdout();
    srs.Compute(Srs::kAbsolute);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning: mass-spring-damper system eigenfrequency is not small\n"
                       "  compared to sampling frequency! Response may get wrong!\n"
                       "    mass-spring-damper system eigenfrequency: 80\n"
                       "    sampling frequency:                       100\n"),
              std::string::npos)
        << out;
    EXPECT_GT(srs.Spectrum()[0], 0);

    const Srs empty;
    EXPECT_EQ(empty.Spectrum().size(), 1u);
    EXPECT_EQ(empty.Response().size(), 1u);
}

class ShockSpectrumComponentTest : public DspTest {};

TEST_F(ShockSpectrumComponentTest, PinsAndTheDefaultSeries) {
    rig::Instance& srs = Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = srs.Pins();
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("{ Y }"));
    EXPECT_FALSE(pins[0].flagA);
    EXPECT_EQ(pins[1].shortName, QStringLiteral("SRS"));
    EXPECT_EQ(pins[1].description, QStringLiteral("Спектр ударного отклика"));
    EXPECT_EQ(pins[2].shortName, QStringLiteral("Freqs"));
    EXPECT_FLOAT_EQ(pins[2].y, 2.0f / 3);
    EXPECT_TRUE(HelpString(srs).startsWith(QStringLiteral("Ударный спектр_")));

    // One element is too few; a count of 0 raised to one as well.
    srs.SendFloats(1, {1});
    srs.SendArray(1, tv::ArrayView::FromFloats(std::vector<float>{1, 2}), 0, jov::kind::kFloatArray);
    EXPECT_TRUE(srs.SentOn(2).empty());

    // At rest the spectrum is 0 at every one of the 135 frequencies.
    srs.SendFloats(1, std::vector<float>(100, 0.0f));
    const std::vector<float> spectrum = LastFloats(srs, 2);
    const std::vector<float> frequencies = LastFloats(srs, 3);
    ASSERT_EQ(spectrum.size(), 135u);
    ASSERT_EQ(frequencies.size(), 135u);
    EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](float v) { return v == 0; }));
    EXPECT_FLOAT_EQ(frequencies.front(), 10.0f);
    EXPECT_NEAR(frequencies.back(), 4889.0f, 1.0f);
    EXPECT_EQ(srs.Last(3)->label, HelpString(srs));
}

TEST_F(ShockSpectrumComponentTest, AHalfSineThroughTheComponent) {
    rig::Instance& srs = Make(kProgId);
    srs.Set(u"SamplingRate", 100000.0f);
    srs.Set(u"FirstFrequency", 10.0f);
    srs.Set(u"LastFrequency", 15.0f);
    srs.Set(u"FreqsInOctave", 1);
    srs.Set(u"DampingKoef", 0.0001f);
    std::vector<float> x(30000, 0.0f);
    for (int i = 0; i <= 1000; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(2 * std::sin(std::numbers::pi * i / 1000));
    srs.SendFloats(1, x);
    ASSERT_EQ(LastFloats(srs, 2).size(), 1u);
    EXPECT_NEAR(LastFloats(srs, 2)[0], 2 * HalfSineSpectrum(0.2), 1e-2 * HalfSineSpectrum(0.2));
}

TEST_F(ShockSpectrumComponentTest, TrailingValuesThatOverflowAreNotSent) {
    // At 100 Hz the recurrence is stable for 10 and 20 Hz (its roots lie inside the unit circle) and not from 40 Hz
    // on, where 2000 samples take it beyond what a float holds.
    rig::Instance& srs = Make(kProgId);
    srs.Set(u"SamplingRate", 100.0f);
    srs.Set(u"LastFrequency", 3000000.0f);
    srs.Set(u"FreqsInOctave", 2);
    ::testing::internal::CaptureStdout();
    srs.SendFloats(1, std::vector<float>(2000, 1.0f));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Response may get wrong!"), std::string::npos);
    const std::vector<float> spectrum = LastFloats(srs, 2);
    ASSERT_FALSE(spectrum.empty());
    ASSERT_EQ(spectrum.size(), 2u);  // of 10, 20, ... 2621440 Hz
    EXPECT_TRUE(std::isfinite(spectrum.back()));
    EXPECT_EQ(LastFloats(srs, 3), (std::vector<float>{10, 20}));
}

TEST_F(ShockSpectrumComponentTest, WritesOutsideTheirRangeAreIgnored) {
    rig::Instance& srs = Make(kProgId);
    const struct {
        const char16_t* name;
        tv::Variant value;
        tv::Variant kept;
    } writes[] = {
        {u"SamplingRate", 0.0f, 25000.0f},
        {u"SamplingRate", 4000000.0f, 25000.0f},
        {u"SamplingRate", 3999999.0f, 3999999.0f},
        {u"FirstFrequency", 5000.0f, 10.0f},
        {u"FirstFrequency", 4999.0f, 4999.0f},
        {u"LastFrequency", 4999.0f, 5000.0f},
        {u"LastFrequency", -1.0f, 5000.0f},
        {u"FirstFrequency", 0.0f, 4999.0f},
        {u"LastFrequency", 6000.0f, 6000.0f},
        {u"DampingKoef", 1.0f, 0.05f},
        {u"DampingKoef", 0.0f, 0.05f},
        {u"DampingKoef", 0.5f, 0.5f},
        {u"FreqsInOctave", 0, 16},
        {u"FreqsInOctave", 512, 16},
        {u"FreqsInOctave", -1, 16},
        {u"FreqsInOctave", 511, 511},
    };
    for (const auto& w : writes) {
        const QString name = QString::fromUtf16(w.name);
        srs.Set(name, w.value);
        EXPECT_EQ(srs.Get(name)->ToText(), w.kept.ToText())
            << name.toStdString() << " " << w.value.ToText()->toStdString();
    }
    // No write computes.
    EXPECT_TRUE(srs.SentOn(2).empty());
}

TEST_F(ShockSpectrumComponentTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& srs = Make(kProgId);
    srs.Set(u"SamplingRate", 50000.0f);
    srs.Set(u"FirstFrequency", 20.0f);
    srs.Set(u"LastFrequency", 2000.0f);
    srs.Set(u"DampingKoef", 0.1f);
    srs.Set(u"FreqsInOctave", 8);
    rig::Instance& loaded = Reopen(srs);
    EXPECT_EQ(loaded.Get(u"SamplingRate")->ToFloat(), 50000.0f);
    EXPECT_EQ(loaded.Get(u"FirstFrequency")->ToFloat(), 20.0f);
    EXPECT_EQ(loaded.Get(u"LastFrequency")->ToFloat(), 2000.0f);
    EXPECT_EQ(loaded.Get(u"DampingKoef")->ToFloat(), 0.1f);
    EXPECT_EQ(loaded.Get(u"FreqsInOctave")->ToInt32(), 8);
}

}  // namespace
