// The ÷10 stage alone: its filter's response, and what a tone below and above the new Nyquist frequency becomes.
#include "suite/server/decimator.h"
#include "suite/server/history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace tv::server {
namespace {

// The size of the filter's response at one frequency, by the direct sum over its taps. Frequencies
// are in cycles per input sample: 0.5 is the input's Nyquist frequency and 0.05 that of the
// output. At 0 the result is the plain sum of the taps.
double Gain(const std::vector<float>& taps, double cyclesPerSample) {
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += static_cast<double>(taps[n]) * std::polar(1.0, -2 * std::numbers::pi * cyclesPerSample * n);
    return std::abs(sum);
}

TEST(Decimator, FilterPassesBelowAndStopsFromTheNewNyquist) {
    const auto& taps = DecimationTaps();
    // Odd length and mirror symmetry together give one delay of (size - 1) / 2 whole input samples
    // at every frequency. The tone test below relies on such a constant delay.
    ASSERT_EQ(taps.size() % 2, 1u);
    for (std::size_t n = 0; n < taps.size(); ++n)
        EXPECT_FLOAT_EQ(taps[n], taps[taps.size() - 1 - n]);
    for (double f = 0; f <= 0.04; f += 0.002)
        EXPECT_NEAR(Gain(taps, f), 1.0, 2e-4) << f;
    // Starts at the new Nyquist frequency itself, because whatever passes above it folds back into
    // the output. 2e-4 is about -74 dB.
    for (double f = 0.05; f <= 0.5; f += 0.0013)
        EXPECT_LT(Gain(taps, f), 2e-4) << f;
}

// Decimates a tone of `cycles` per input sample and gives the largest error against `expected(m)`.
template <class F>
double WorstError(double cycles, F expected) {
    Decimator stage;
    std::vector<float> input(20000), output;
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = static_cast<float>(std::sin(2 * std::numbers::pi * cycles * static_cast<double>(n)));
    // In uneven pieces, as production hands them over.
    std::size_t at = 0;
    // The sizes run 1, 4, 13, 40, 121, 364, 96 and so on; the + 1 keeps them above zero, so the
    // loop ends. Push has to carry its state across the cuts and append to output.
    for (std::size_t piece = 1; at < input.size(); piece = piece * 3 % 997 + 1) {
        const std::size_t n = std::min(piece, input.size() - at);
        stage.Push(std::span<const float>(input).subspan(at, n), output);
        at += n;
    }
    EXPECT_EQ(output.size(), 2000u);
    double worst = 0;
    // Past the start, where the stage still holds its first input.
    for (std::size_t m = 100; m < output.size(); ++m)
        worst = std::max(worst, std::fabs(output[m] - expected(m)));
    return worst;
}

TEST(Decimator, ToneBelowTheNewNyquistComesThroughDelayed) {
    const double cycles = 0.013;  // 26 % of the new Nyquist frequency
    const int delay = DecimationDelay();
    const double worst = WorstError(cycles, [&](std::size_t m) {
        // Output m belongs to input 10 m, and the filter shows there what came in `delay` samples
        // earlier.
        return std::sin(2 * std::numbers::pi * cycles * (10.0 * static_cast<double>(m) - delay));
    });
    EXPECT_LT(worst, 1e-3);
}

TEST(Decimator, ToneAboveTheNewNyquistIsStoppedInsteadOfFolded) {
    // 0.06 cycles would fold onto 0.04 cycles of the output without the filter.
    EXPECT_LT(WorstError(0.06, [](std::size_t) { return 0.0; }), 1e-3);
    // Just above the edge, this would fold to 0.1 - 0.052 = 0.048 cycles.
    EXPECT_LT(WorstError(0.052, [](std::size_t) { return 0.0; }), 1e-3);
    // Folds around a higher multiple of the output rate: 0.31 - 0.3 = 0.01 cycles, deep in the
    // passband.
    EXPECT_LT(WorstError(0.31, [](std::size_t) { return 0.0; }), 1e-3);
}

// Checked from output 0: a stage that began with zeros in its filter would ramp up to 3.5 instead.
TEST(Decimator, SteadyInputIsSteadyFromTheStart) {
    Decimator stage;
    std::vector<float> input(1000, 3.5f), output;
    stage.Push(input, output);
    ASSERT_EQ(output.size(), 100u);
    for (float y : output)
        EXPECT_NEAR(y, 3.5f, 1e-5f);
}

TEST(History, RingKeepsTheNewestAndRefusesWhatItDoesNotHold) {
    Ring ring;
    std::vector<float> block(50000);
    // Each value equals its index, exact in a float. The copy across the wrap needs kHistoryLength
    // between 125003 and 249995; outside that range, change the amount appended here too.
    for (std::size_t round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(round * 50000 + i);
        ring.Append(block);
    }
    EXPECT_EQ(ring.End(), 250000);
    EXPECT_EQ(ring.Begin(), 250000 - kHistoryLength);
    std::vector<float> out(10, -1.0f);
    EXPECT_FALSE(ring.Copy(ring.Begin() - 1, out));
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    // Ten samples from End() - 9 would need index 250000, one past the newest.
    EXPECT_FALSE(ring.Copy(ring.End() - 9, out));
    ASSERT_TRUE(ring.Copy(ring.End() - 10, out));
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 249990.0f + i);
    // Across the wrap of the storage.
    ASSERT_TRUE(ring.Copy(kHistoryLength - 5, out));
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(kHistoryLength - 5));
    EXPECT_FLOAT_EQ(out[9], static_cast<float>(kHistoryLength + 4));
}

TEST(History, LevelsHoldTheDecimatedSamplesStampedByTheirNewestInput) {
    History history;
    std::vector<float> block(12345, 1.0f);
    for (int i = 0; i < 10; ++i)
        history.Append(block);
    // A level has a sample for each input index divisible by its factor, index 0 included. For a
    // factor of 100 that is 123449 / 100 + 1 = 1235.
    const std::int64_t n = 123450;
    EXPECT_EQ(history.Level(0).End(), n);
    for (int k = 1; k < kLevels; ++k)
        EXPECT_EQ(history.Level(k).End(), (n - 1) / DecimationOf(k) + 1) << k;
}

}  // namespace
}  // namespace tv::server
