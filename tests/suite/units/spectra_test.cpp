// The spectrum estimators on signals with a known answer: the power of noise and of a sine kept by every window, the
// standard band centres and edges, band powers that add up, the weighting curves at the tabled frequencies, and the
// cross spectrum of a channel and its scaled, delayed copy.
#include "suite/units/estimators/spectra.h"

#include "suite/server/source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

namespace est = tv::estimators;
constexpr double kPi = std::numbers::pi;

std::vector<float> Noise(std::uint64_t seed, std::size_t n, double sigma) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(sigma * tv::server::NoiseSample(seed, static_cast<std::int64_t>(i)));
    return x;
}

std::vector<float> Sine(std::size_t n, double rate, double f, double amplitude, double phase = 0) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * f * static_cast<double>(i) / rate + phase));
    return x;
}

double MeanSquare(const std::vector<float>& x) {
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    double s = 0;
    for (float v : x)
        s += (v - mean) * (v - mean);
    return s / static_cast<double>(x.size());
}

double Sum(std::span<const double> v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

const est::Window kWindows[] = {est::Window::Rectangular, est::Window::Hann,     est::Window::Hamming,
                                est::Window::Blackman,    est::Window::Bartlett, est::Window::BlackmanStandard};

TEST(Spectra, EveryWindowKeepsThePowerOfNoiseAndOfASine) {
    constexpr std::size_t n = 4096;
    for (est::Window w : kWindows) {
        SCOPED_TRACE(static_cast<int>(w));
        const std::vector<float> window = est::MakeWindow(w, n);
        // Averaged over many segments, the noise's spectrum sums to its variance.
        est::AveragedSpectrum averaged(n, w, 200);
        const std::vector<float> noise = Noise(7, n * 101, 0.5);
        averaged.Push(noise);
        EXPECT_EQ(averaged.Segments(), 200u);
        EXPECT_NEAR(Sum(averaged.Average()), 0.25, 0.25 * 0.01);
        // A sine between bins: its power A²/2 is spread by the window, not lost.
        std::vector<double> powers(n / 2 + 1);
        est::SegmentPowers(Sine(n, 25000, 1003.7, 2.0, 0.4), window, powers);
        EXPECT_NEAR(Sum(powers), 2.0, 2.0 * 0.01);
    }
}

TEST(Spectra, TheHannWindowsPowerAndARectangularBinHoldTheirClosedForms) {
    constexpr std::size_t n = 1024;
    const std::vector<float> hann = est::MakeWindow(est::Window::Hann, n);
    double power = 0;
    for (float v : hann)
        power += static_cast<double>(v) * v;
    EXPECT_NEAR(power, 3.0 * n / 8, 1e-3);
    EXPECT_FLOAT_EQ(hann[n / 2], 1.0f);
    EXPECT_FLOAT_EQ(hann[0], 0.0f);

    // A sine on bin 64 with a rectangular window: all of A²/2 in that bin, a constant offset nowhere.
    std::vector<float> x = Sine(n, 1024, 64, 3.0);
    for (float& v : x)
        v += 5;
    std::vector<double> powers(n / 2 + 1);
    est::SegmentPowers(x, est::MakeWindow(est::Window::Rectangular, n), powers);
    EXPECT_NEAR(powers[64], 4.5, 1e-4);
    EXPECT_NEAR(Sum(powers) - powers[64], 0, 1e-6);
    EXPECT_NEAR(powers[0], 0, 1e-9);
}

TEST(Spectra, BandsHaveTheStandardCentresAndEdges) {
    const auto thirds = est::FractionalOctaveBands(3, 19.5, 20500, 1000);
    ASSERT_EQ(thirds.size(), 31u);  // 20 Hz to 20 kHz by their exact centres, 19.95 Hz and 19.95 kHz
    const double nominal[] = {20,   25,   31.5, 40,   50,   63,    80,    100,   125,  160,  200,
                              250,  315,  400,  500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                              3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    for (std::size_t i = 0; i < thirds.size(); ++i) {
        EXPECT_NEAR(thirds[i].nominal, nominal[i], 1e-9 * nominal[i]) << i;
        EXPECT_NEAR(thirds[i].centre, nominal[i], 0.03 * nominal[i]) << i;
        EXPECT_NEAR(thirds[i].upper, thirds[i].lower * std::pow(10.0, 0.1), 1e-9 * thirds[i].upper);
    }
    EXPECT_NEAR(thirds[17].lower, 891.25, 0.01);
    EXPECT_NEAR(thirds[17].upper, 1122.02, 0.01);

    const auto octaves = est::FractionalOctaveBands(1, 31, 16500, 1000);
    ASSERT_EQ(octaves.size(), 10u);
    EXPECT_DOUBLE_EQ(octaves.front().nominal, 31.5);
    EXPECT_DOUBLE_EQ(octaves.back().nominal, 16000);
    EXPECT_NEAR(octaves[5].lower, 707.95, 0.01);
    EXPECT_NEAR(octaves[5].upper, 1412.54, 0.01);

    // Even fractions straddle 1 kHz: the nearest centres lie half a band either side.
    const double g = std::pow(10.0, 0.3);
    for (int fraction : {12, 24}) {
        const auto bands = est::FractionalOctaveBands(fraction, 900, 1100, 1000);
        const auto above = std::find_if(bands.begin(), bands.end(), [](const est::Band& b) { return b.centre > 1000; });
        ASSERT_NE(above, bands.end());
        EXPECT_NEAR(above->centre, 1000 * std::pow(g, 1.0 / (2 * fraction)), 1e-6) << fraction;
        EXPECT_NEAR(above->lower, 1000, 1e-6) << fraction;
    }

    // Too many bands: the lowest go.
    const auto capped = est::FractionalOctaveBands(24, 1, 12500, 100);
    ASSERT_EQ(capped.size(), 100u);
    EXPECT_LE(capped.back().centre, 12500);
    EXPECT_GT(capped.back().upper, 12500 * 0.99);
}

TEST(Spectra, BandPowersShareTheBinsTheirEdgesCut) {
    // A flat spectrum of 1 per bin of 2 Hz: a band holds its width in bins, and neighbours add up exactly.
    const std::vector<double> bins(1001, 1.0);
    const auto bands = est::FractionalOctaveBands(3, 50, 1500, 100);
    const std::vector<double> powers = est::BandPowers(bins, 2.0, bands);
    for (std::size_t i = 0; i < bands.size(); ++i)
        EXPECT_NEAR(powers[i], (bands[i].upper - bands[i].lower) / 2, 1e-9) << i;
    EXPECT_NEAR(Sum(powers), (bands.back().upper - bands.front().lower) / 2, 1e-9);
    // A band beyond the spectrum holds nothing; one over its last bin only that bin's share.
    const est::Band beyond{.centre = 5000, .lower = 4000, .upper = 6000};
    const est::Band last{.centre = 2000, .lower = 1999, .upper = 2100};
    const std::vector<double> edge = est::BandPowers(bins, 2.0, std::vector{beyond, last});
    EXPECT_EQ(edge[0], 0);
    EXPECT_NEAR(edge[1], 1.0, 1e-9);
}

TEST(Spectra, WeightingsMatchTheirTables) {
    const struct {
        est::Weighting weighting;
        double f, db;
    } table[] = {
        {est::Weighting::A, 31.5, -39.4}, {est::Weighting::A, 100, -19.1},  {est::Weighting::A, 1000, 0},
        {est::Weighting::A, 4000, 1.0},   {est::Weighting::A, 16000, -6.6}, {est::Weighting::B, 31.5, -17.1},
        {est::Weighting::B, 125, -4.2},   {est::Weighting::B, 1000, 0},     {est::Weighting::C, 31.5, -3.0},
        {est::Weighting::C, 1000, 0},     {est::Weighting::C, 8000, -3.0},  {est::Weighting::D, 1000, 0},
        {est::Weighting::None, 50, 0},
    };
    for (const auto& row : table) {
        // The tables give the curves at the exact base-ten centres, to a tenth of a decibel.
        const double exact = 1000 * std::pow(10.0, std::round(10 * std::log10(row.f / 1000)) / 10);
        EXPECT_NEAR(est::WeightingDb(row.weighting, exact), row.db, 0.1)
            << static_cast<int>(row.weighting) << " at " << row.f;
    }
    EXPECT_NEAR(est::WeightingPowerGain(est::Weighting::A, 100), std::pow(10.0, -1.91), 0.001);
}

TEST(Spectra, TheCrossSpectrumOfAScaledDelayedCopyGivesItsGainAndPhase) {
    constexpr std::size_t n = 1024;
    constexpr int delay = 3;
    const std::vector<float> x = Noise(11, n * 40 + delay, 1.0);
    std::vector<float> first(x.begin() + delay, x.end()), second(x.size() - delay), other = Noise(12, x.size(), 1.0);
    // second[i] = 2 x[i + delay - 3] = 2 first[i - 3]: the second channel lags by three samples.
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = 2 * x[i];
    est::AveragedCrossSpectrum cross(n, est::Window::Hann, 64);
    cross.Push(first, second);
    const auto h = cross.Transfer();
    const auto coherence = cross.Coherence();
    for (std::size_t k : {10u, 100u, 200u}) {
        EXPECT_NEAR(std::abs(h[k]), 2.0, 0.05) << k;
        EXPECT_NEAR(std::arg(h[k] * std::polar(1.0, 2 * kPi * static_cast<double>(k * delay) / n)), 0, 0.03) << k;
        EXPECT_GT(coherence[k], 0.95) << k;
    }
    // The auto spectra are the channels' own.
    EXPECT_NEAR(Sum(cross.First()), MeanSquare(first), 0.03);
    EXPECT_NEAR(Sum(cross.Second()), 4 * MeanSquare(first), 0.12);

    // Independent channels are hardly coherent.
    est::AveragedCrossSpectrum apart(n, est::Window::Hann, 64);
    apart.Push(first, other);
    const auto c = apart.Coherence();
    EXPECT_LT(std::accumulate(c.begin() + 1, c.end() - 1, 0.0) / static_cast<double>(c.size() - 2), 0.1);
}

}  // namespace
