// The fractional-octave series and the damping of a resonance, through the real libraries on the rig.
#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

class SeriesDamping : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }
    static std::vector<float> Series(rig::Instance& c) {
        const rig::Sent* sent = c.Last(2);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }

    rig::Rig rig_;
};

// ---- Fractional-octave series ----

TEST_F(SeriesDamping, SeriesGivesTheNominalCentreFrequencies) {
    struct Case {
        float start, end;
        const char* part;
        std::vector<float> expected;  // nominal band centres of the standard octave and third-octave series
    };
    const Case cases[] = {
        {125, 2000, "1/1", {125, 250, 500, 1000, 2000}},
        {10, 20000, "1/1", {16, 31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}},
        {125, 2000, "1/3", {125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000}},
        {0.1f, 1, "1/3", {0.1f, 0.125f, 0.16f, 0.2f, 0.25f, 0.315f, 0.4f, 0.5f, 0.63f, 0.8f, 1}},
        {20000,
         1000000,
         "1/3",
         {20000, 25000, 31500, 40000, 50000, 63000, 80000, 100000, 125000, 160000, 200000, 250000, 315000, 400000,
          500000, 630000, 800000, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.part);
        rig::Instance& series = Make("JOV.OctaveArray.1");
        series.Set(u"StartFrequency", c.start);
        series.Set(u"EndFrequency", c.end);
        series.Set(u"OctavePart", QString::fromUtf8(c.part));
        series.SendInt(1, 1);
        ASSERT_EQ(series.SentOn(2).size(), 1u);
        EXPECT_EQ(series.Last(2)->kind, jov::kind::kFloatArray);
        const std::vector<float> got = Series(series);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
    }
}

TEST_F(SeriesDamping, SeriesDefaultsPinsAndPulse) {
    rig::Instance& series = Make("JOV.OctaveArray.1");
    ASSERT_EQ(series.Pins().size(), 3u);
    EXPECT_EQ(series.Pins()[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(series.Pins()[0].shortName, u"Импульс");
    EXPECT_EQ(series.Pins()[1].type, jov::PinType::OUT_PARRAY);
    EXPECT_EQ(series.Pins()[1].kind, jov::kind::kFloatArray);
    // Only the value 1 on the pulse pin sends; a float 1 counts as well.
    series.SendInt(1, 0);
    series.SendInt(1, 2);
    EXPECT_TRUE(series.SentOn(2).empty());
    series.Send(1, 1.0f);
    EXPECT_EQ(Series(series), (std::vector<float>{125, 250, 500, 1000, 2000}));
}

TEST_F(SeriesDamping, SeriesPropertiesClampAndParse) {
    rig::Instance& series = Make("JOV.OctaveArray.1");
    series.Set(u"StartFrequency", 0.0f);
    EXPECT_FLOAT_EQ(series.Get(u"StartFrequency")->ToFloat().value_or(-1), 0.1f);
    series.Set(u"EndFrequency", 2000000.0f);
    EXPECT_FLOAT_EQ(series.Get(u"EndFrequency")->ToFloat().value_or(-1), 1000000.0f);
    EXPECT_EQ(series.Get(u"OctavePart")->ToText().value_or(QString()), u"1/1");
    series.Set(u"OctavePart", QStringLiteral("1/3"));
    EXPECT_EQ(series.Get(u"OctavePart")->ToText().value_or(QString()), u"1/3");
    series.Set(u"OctavePart", QStringLiteral("треть"));
    EXPECT_EQ(series.Get(u"OctavePart")->ToText().value_or(QString()), u"1/3");

    // A part other than 1 and 3, or bounds holding no nominal frequency (start above end), send nothing.
    series.Set(u"OctavePart", QStringLiteral("1/2"));
    series.SendInt(1, 1);
    EXPECT_TRUE(series.SentOn(2).empty());
    series.Set(u"OctavePart", QStringLiteral("1/1"));
    series.Set(u"StartFrequency", 3000.0f);
    series.Set(u"EndFrequency", 125.0f);
    series.SendInt(1, 1);
    EXPECT_TRUE(series.SentOn(2).empty());
}

// ---- Damping ----

enum DampingPin { kSpectrum = 1, kSeries, kDecrement, kFrequency, kPeriod, kQuality };

float Last(rig::Instance& c, std::int32_t pin) {
    const rig::Sent* sent = c.Last(pin);
    return sent != nullptr ? sent->AsFloat() : std::nanf("");
}

TEST_F(SeriesDamping, DampingOfAWorkedPeak) {
    struct Case {
        std::vector<float> s, f;
        float f0, width;  // worked by hand: edges interpolated at half the peak's height
    };
    const Case cases[] = {
        // Half height 2: edges at 2 + 1/3 and 4 - 1/3.
        {{0, 1, 4, 1, 0}, {1, 2, 3, 4, 5}, 3, 4.0f / 3},
        // Two equal maxima: the first one counts.
        {{0, 4, 0, 4, 0}, {1, 2, 3, 4, 5}, 2, 1},
        // No crossing on the right: the line through the last two points reaches 2 at 5; the left edge lies at 2.
        {{0, 2, 4, 3}, {1, 2, 3, 4}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f0);
        rig::Instance& damping = Make("JOV.Damping.1");
        damping.SendFloats(kSpectrum, c.s);
        EXPECT_TRUE(damping.SentOn(kQuality).empty());
        damping.SendFloats(kSeries, c.f);
        const double delta = c.width * std::numbers::pi / c.f0;
        EXPECT_FLOAT_EQ(Last(damping, kFrequency), c.f0);
        EXPECT_FLOAT_EQ(Last(damping, kPeriod), 1.0f / c.f0);
        EXPECT_NEAR(Last(damping, kDecrement), delta, 1e-5);
        EXPECT_NEAR(Last(damping, kQuality), std::numbers::pi / delta, 1e-4);
    }
}

TEST_F(SeriesDamping, DampingOfAResonanceCurveMatchesItsHalfPowerBandwidth) {
    // Power response of a single-degree-of-freedom oscillator, |H|^2 = 1 / ((1 - r^2)^2 + (2 zeta r)^2): its peak
    // lies at r = sqrt(1 - 2 zeta^2) and its half-power points at r^2 = 1 - 2 zeta^2 +/- 2 zeta sqrt(1 - zeta^2).
    const double fn = 100.0, zeta = 0.02;
    std::vector<float> s, f;
    for (double x = 80.0; x <= 120.0; x += 0.005) {
        const double r = x / fn;
        f.push_back(static_cast<float>(x));
        s.push_back(static_cast<float>(1.0 / (std::pow(1 - r * r, 2) + std::pow(2 * zeta * r, 2))));
    }
    const double peak = fn * std::sqrt(1 - 2 * zeta * zeta);
    const double spread = 2 * zeta * std::sqrt(1 - zeta * zeta);
    const double width = fn * (std::sqrt(1 - 2 * zeta * zeta + spread) - std::sqrt(1 - 2 * zeta * zeta - spread));
    const double delta = width * std::numbers::pi / peak;

    rig::Instance& damping = Make("JOV.Damping.1");
    damping.SendFloats(kSeries, f);
    damping.SendFloats(kSpectrum, s);
    EXPECT_NEAR(Last(damping, kFrequency), peak, 0.005);
    EXPECT_NEAR(Last(damping, kDecrement), delta, delta * 1e-3);
    EXPECT_NEAR(Last(damping, kQuality), std::numbers::pi / delta, std::numbers::pi / delta * 1e-3);
}

TEST_F(SeriesDamping, DampingNeedsBothArraysAgainAfterEachComputation) {
    rig::Instance& damping = Make("JOV.Damping.1");
    const std::vector<float> s{0, 1, 4, 1, 0}, f{1, 2, 3, 4, 5};
    // Unequal lengths: nothing, and both stay; a series of the right length then computes.
    damping.SendFloats(kSpectrum, s);
    damping.SendFloats(kSeries, {1, 2, 3});
    EXPECT_TRUE(damping.SentOn(kFrequency).empty());
    damping.SendFloats(kSeries, f);
    ASSERT_EQ(damping.SentOn(kFrequency).size(), 1u);
    // Both were emptied: a second spectrum alone sends nothing.
    damping.SendFloats(kSpectrum, s);
    EXPECT_EQ(damping.SentOn(kFrequency).size(), 1u);
}

TEST_F(SeriesDamping, DampingSkipsPeaksItCannotMeasureAndEmptiesBoth) {
    struct Case {
        std::vector<float> s, f;
    };
    const Case cases[] = {
        {{5}, {1}},                               // one value
        {{-1, -2, -3, -4, -5}, {1, 2, 3, 4, 5}},  // negative largest value first
        {{-5, -4, -3, -2, -1}, {1, 2, 3, 4, 5}},  // negative largest value last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.size());
        rig::Instance& damping = Make("JOV.Damping.1");
        damping.SendFloats(kSpectrum, c.s);
        damping.SendFloats(kSeries, c.f);
        for (int pin : {kDecrement, kFrequency, kPeriod, kQuality})
            EXPECT_TRUE(damping.SentOn(pin).empty());
        // The arrays were emptied: a good spectrum of the old series' length alone still sends nothing.
        damping.SendFloats(kSpectrum, std::vector<float>(c.f.size(), 1.0f));
        EXPECT_TRUE(damping.SentOn(kFrequency).empty());
    }
}

TEST_F(SeriesDamping, DampingPinsAndReportedCount) {
    rig::Instance& damping = Make("JOV.Damping.1");
    ASSERT_EQ(damping.Pins().size(), 7u);
    EXPECT_EQ(damping.Pins()[1].shortName, u"Ряд");
    EXPECT_EQ(damping.Pins()[5].shortName, u"Добротность");
    EXPECT_FLOAT_EQ(damping.Pins()[5].y, 0.8f);
    EXPECT_FALSE(damping.Pins()[5].flagA);
    // In report mode the arrival is reported with its own count, not one past its end.
    damping.SetReportMode(true);
    damping.SendFloats(kSpectrum, {1, 2, 3});
    const auto reports = damping.EventsOf(jov::event::kPinValueArray);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->args.at(2).ToInt32().value_or(-1), 3);
}

}  // namespace
