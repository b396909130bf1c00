// The fractional-octave band filters: the sections' response against its closed form over a table of bands, a tone
// at the centre of every band that the spectrum unit offers reading its level in every band width with its
// neighbours falling off as the filters' shape gives, a constant and silence reading nothing, and the averaging time.
#include "suite/units/estimators/band_filters.h"
#include "suite/units/programs/fractional_octave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace est = tv::estimators;
namespace octave = tv::units::octave;
constexpr double kPi = std::numbers::pi;
constexpr double kRate = 25000;

double Db(double powerRatio) {
    return 10 * std::log10(powerRatio);
}

TEST(BandFilters, TheSectionsHaveTheClosedFormResponse) {
    struct Case {
        double lower, upper, rate;
    } bands[] = {
        {707.9, 1412.5, 25000},  // an octave
        {891.3, 1122.0, 25000},  // a third
        {8913, 11220, 25000},    // a third close to half the rate
        {97.2, 100.1, 1000},     // a twenty-fourth
        {0.707, 1.413, 11.3},    // a low octave at a low rate
    };
    for (const Case& c : bands) {
        SCOPED_TRACE(c.lower);
        const auto sections = est::ButterworthBandPass(c.lower, c.upper, c.rate);
        EXPECT_NEAR(Db(est::SectionsPower(sections, c.lower, c.rate)), -3.0103, 1e-4);
        EXPECT_NEAR(Db(est::SectionsPower(sections, c.upper, c.rate)), -3.0103, 1e-4);
        for (double f = c.rate / 2000; f < c.rate / 2; f += c.rate / 997) {
            const double expected = est::ButterworthBandPassPower(f, c.lower, c.upper, c.rate);
            EXPECT_NEAR(est::SectionsPower(sections, f, c.rate), expected, 1e-9 + 1e-7 * expected) << f;
        }
    }
    const auto lowPass = est::ButterworthLowPass(est::kHalvingOrder, 5000, 25000);
    ASSERT_EQ(lowPass.size(), 4u);
    for (double f = 10; f < 12500; f += 97)
        EXPECT_NEAR(est::SectionsPower(lowPass, f, 25000), est::ButterworthLowPassPower(f, 8, 5000, 25000), 1e-9) << f;
    // A third lets through about 18 dB less at the next centre: W = (G^(2/3) - 1) / (G^(1/3) (G^(1/6) - G^(-1/6))).
    const double g = std::pow(10.0, 0.3);
    const double w =
        (std::pow(g, 2.0 / 3) - 1) / (std::pow(g, 1.0 / 3) * (std::pow(g, 1.0 / 6) - std::pow(g, -1.0 / 6)));
    EXPECT_NEAR(Db(1 + std::pow(w, 6)), 18.3, 0.05);
}

// Every band of every width at the unit's rate: tones at the centres of bands far enough apart to leave each other
// alone, a pass for each offset, so that every band holds a tone once.
TEST(BandFilters, AToneAtEachCentreReadsItsLevelAndItsNeighboursFallOff) {
    constexpr double kSettle = 3, kAverage = 4;
    for (const int fraction : {1, 3, 12, 24}) {
        SCOPED_TRACE(fraction);
        const std::vector<est::Band> bands = octave::FilterBandsFor(fraction, kRate);
        ASSERT_FALSE(bands.empty());
        EXPECT_GE(bands.front().upper - bands.front().lower, octave::kNarrowestBand);
        EXPECT_LT(bands.back().upper, kRate / 2);
        // Three octaves apart for octave bands, one octave apart for the finer ones.
        const std::size_t spacing = fraction == 1 ? 3 : static_cast<std::size_t>(fraction);
        for (std::size_t pass = 0; pass < spacing; ++pass) {
            std::vector<double> tones;
            for (std::size_t i = pass; i < bands.size(); i += spacing)
                tones.push_back(bands[i].centre);
            const auto n = static_cast<std::size_t>((kSettle + kAverage) * kRate);
            std::vector<float> x(n, 0.0f);
            for (std::size_t t = 0; t < tones.size(); ++t)
                for (std::size_t k = 0; k < n; ++k)
                    x[k] += static_cast<float>(std::sqrt(2.0) *
                                               std::sin(2 * kPi * tones[t] * static_cast<double>(k) / kRate + 0.7 * t));
            est::BandFilterBank bank(bands, kRate, kAverage);
            for (std::size_t k = 0; k < n; k += 625)
                bank.Push(std::span(x).subspan(k, std::min<std::size_t>(625, n - k)));
            const std::vector<double> powers = bank.Powers();
            for (std::size_t i = 0; i < bands.size(); ++i) {
                const bool holds = i % spacing == pass;
                const bool neighbour = (i + 1) % spacing == pass || (i + spacing - 1) % spacing == pass;
                if (!holds && !neighbour) continue;
                double expected = 0;
                for (double f : tones)
                    expected += est::BandResponsePower(bands[i], f, kRate);
                if (holds) {
                    EXPECT_NEAR(Db(powers[i]), 0, 0.1) << bands[i].nominal;
                } else if (expected > 1e-4) {
                    EXPECT_NEAR(Db(powers[i] / expected), 0, 0.1) << bands[i].nominal;
                }
            }
        }
    }
}

TEST(BandFilters, AConstantAndSilenceReadNothingAndATonePassesWithTheAveragingTime) {
    const std::vector<est::Band> bands = octave::FilterBandsFor(3, kRate);
    for (const float level : {0.0f, 3.0f}) {
        est::BandFilterBank bank(bands, kRate, 1);
        const std::vector<float> x(50000, level);
        bank.Push(x);
        for (double p : bank.Powers())
            EXPECT_EQ(p, 0.0);
    }
    // One second of 1 kHz, then silence: after a further averaging time the band has let it go.
    est::BandFilterBank bank(bands, kRate, 0.5);
    std::vector<float> tone(25000);
    for (std::size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<float>(std::sqrt(2.0) * std::sin(2 * kPi * 1000 * static_cast<double>(k) / kRate));
    bank.Push(tone);
    const auto at = [&] {
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].nominal == 1000) return i;
        return bands.size();
    }();
    ASSERT_LT(at, bands.size());
    EXPECT_NEAR(Db(bank.Powers()[at]), 0, 0.1);
    // The thirds either side hold the tone about 18 dB down (the analogue shape, bent a little by the transform).
    EXPECT_NEAR(Db(bank.Powers()[at - 1]), -18.3, 0.4);
    EXPECT_NEAR(Db(bank.Powers()[at + 1]), -18.3, 0.4);
    const std::vector<float> silence(2500, 0.0f);
    for (int i = 0; i < 6; ++i)
        bank.Push(silence);
    EXPECT_LT(bank.Powers()[at], 1e-6);
}

}  // namespace
