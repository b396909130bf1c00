// Wavelet packets: the bookkeeping of Setup, perfect reconstruction for every wavelet, the delay lines, the
// thresholds and the onset finder, with short, odd and damaged input.
#include "components/detectors/common/wavelet_packets.h"
#include "components/detectors/common/wavelets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jov::detectors {
namespace {

// The output is the same on each run: the generator's unsigned arithmetic wraps by definition, and
// the top 24 bits of the seed over 2^24 give noise from -0.5 up to but not including 0.5 on top of
// a slow sine.
std::vector<float> Signal(int n, unsigned seed = 3) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<float>(std::sin(0.05 * i) + static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
    }
    return x;
}

// Setup repairs unusable arguments and returns flags for what it changed, so the getters
// afterwards must give the repaired values, not the ones passed in.
TEST(WaveletPackets, SetupReportsWhatItChanged) {
    using F = CCustomFDWT;
    struct Case {
        int wavelet, level, length;
        int flags, wavelet2, level2, transformLength;
    };
    for (const Case c : {
             // The transform length is a multiple of 2^level: 1000 at level 4 becomes 63 * 16 =
             // 1008, and 8 at level 13 grows to 8192. Level 20 comes down to 13 for 2^14 samples,
             // and a length of 0 leaves level 0 and no samples.
             Case{2, 4, 1024, 0, 2, 4, 1024},
             Case{23, 4, 1024, F::kWaveletReplaced, 0, 4, 1024},
             Case{-1, 4, 1024, F::kWaveletReplaced, 0, 4, 1024},
             Case{2, 20, 1 << 14, F::kLevelChanged, 2, 13, 1 << 14},
             Case{2, 0, 64, F::kLevelChanged, 2, 1, 64},
             Case{2, 4, 1000, F::kLengthChanged, 2, 4, 1008},
             Case{2, 13, 8, F::kLengthChanged, 2, 13, 8192},
             Case{2, 4, 0, F::kLevelChanged, 2, 0, 0},
         }) {
        CCustomFDWT transform;
        EXPECT_EQ(transform.Setup(c.wavelet, c.level, false, c.length), c.flags)
            << c.wavelet << ", level " << c.level << ", " << c.length;
        EXPECT_EQ(transform.Wavelet(), c.wavelet2);
        EXPECT_EQ(transform.Level(), c.level2);
        EXPECT_EQ(transform.TransformLength(), c.transformLength);
        // Each level halves the band, so 1008 samples at level 4 leave bands of 1008 >> 4 = 63
        // coefficients.
        EXPECT_EQ(transform.BandLength(transform.Level()), c.transformLength >> c.level2);
    }
}

TEST(WaveletPackets, FiltersFollowTheTable) {
    CCustomFDWT transform;
    transform.SelectWavelet(11);
    ASSERT_EQ(transform.Taps(), 8);
    EXPECT_NEAR(transform.DecompositionLow()[0], 0.0322231f, 1e-7);
    // The position in this list is the wavelet number that SelectWavelet takes, so the order
    // matters: entry 10 has 20 taps and entry 11 the 8 checked above.
    const int taps[kWaveletCount] = {2,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 8,
                                     10, 12, 14, 16, 18, 20, 6,  12, 18, 24, 30};
    for (int i = 0; i < kWaveletCount; ++i) {
        transform.SelectWavelet(i);
        EXPECT_EQ(transform.Taps(), taps[i]) << kWaveletNames[i];
    }
}

TEST(WaveletPackets, EveryWaveletReconstructsTheBlock) {
    const std::vector<float> block = Signal(512);
    for (int wavelet = 0; wavelet < kWaveletCount; ++wavelet) {
        COncePacketFDWT transform;
        // Zero or positive flags mean that Setup succeeded, perhaps with changes; a negative
        // result is a failure.
        ASSERT_GE(transform.Setup(wavelet, 4, true, 512), 0) << kWaveletNames[wavelet];
        ASSERT_TRUE(transform.Forward(block)) << kWaveletNames[wavelet];
        std::vector<float> back(512);
        // Inverse takes no coefficients: it rebuilds the block from the bands that Forward left in
        // the same object, so Forward has to come first.
        ASSERT_TRUE(transform.Inverse(back)) << kWaveletNames[wavelet];
        float worst = 0;
        for (int i = 0; i < 512; ++i)
            worst = std::max(worst, std::fabs(back[i] - block[i]));
        EXPECT_LT(worst, 2e-5f) << kWaveletNames[wavelet];
    }
}

TEST(WaveletPackets, ForwardPadsAndRefusesWhatItCannotSplit) {
    COncePacketFDWT padded;
    // The length asked for stays 1000 while the transform works on 1008, so Forward fills the last
    // 8 places of level 0 with zeros.
    ASSERT_GE(padded.Setup(2, 4, false, 1000), 0);
    const std::vector<float> block = Signal(1000);
    ASSERT_TRUE(padded.Forward(block));
    for (int i = 1000; i < 1008; ++i)
        EXPECT_EQ(padded.Level0()[i], 0.0f) << i;
    EXPECT_FALSE(padded.Forward(std::span(block).first(999))) << "a block shorter than the length";

    // "db10" has 20 taps: a band of 4 samples at level 2 is too short for the periodic delay line of 18.
    COncePacketFDWT tooShort;
    // Setup accepts this combination; it is Forward that finds the bands too short for the filter
    // and refuses, leaving the deepest band at zero.
    ASSERT_GE(tooShort.Setup(10, 3, true, 16), 0);
    EXPECT_FALSE(tooShort.Forward(Signal(16)));
    EXPECT_EQ(tooShort.Band(3, 0)[0], 0.0f);

    COncePacketFDWT empty;
    // The result isn't asserted because Setup reports a changed level here; what counts is that
    // both directions then refuse to run.
    empty.Setup(2, 4, true, 0);
    EXPECT_FALSE(empty.Forward({}));
    std::vector<float> out(16);
    EXPECT_FALSE(empty.Inverse(out));
}

TEST(WaveletPackets, ASecondSetupKeepsTheOldTreeUntilRebuild) {
    COncePacketFDWT transform;
    ASSERT_GE(transform.Setup(3, 3, true, 256), 0);
    EXPECT_LT(transform.Setup(3, 4, true, 512), 0) << "the buffers exist already";
    const std::vector<float> block = Signal(512);
    EXPECT_FALSE(transform.Forward(block)) << "states and buffers are those of level 3";
    ASSERT_TRUE(transform.Rebuild());
    ASSERT_TRUE(transform.Forward(block));
    // Level 4 has 16 bands, so 15 is the last, and 512 >> 4 = 32 coefficients show that the
    // buffers now have the new shape.
    EXPECT_EQ(transform.Band(4, 15).size(), 32u);
    std::vector<float> back(512);
    ASSERT_TRUE(transform.Inverse(back));
    EXPECT_NEAR(back[100], block[100], 2e-5f);
}

TEST(WaveletPackets, WithoutPeriodicExtensionBlocksFormOneStream) {
    // Two blocks one after the other give the deepest bands of the two blocks as one; Restart forgets the first.
    const std::vector<float> stream = Signal(256);
    const std::span<const float> first = std::span(stream).first(128), second = std::span(stream).last(128);
    COncePacketFDWT pieces, whole, fresh;
    for (COncePacketFDWT* t : {&pieces, &whole, &fresh})
        t->SetPeriodicExtension(false);
    // At level 3, 128 samples give 16 coefficients a band and 256 give 32, so the second piece
    // must match places 16 to 31 of the whole.
    pieces.Setup(4, 3, false, 128);
    whole.Setup(4, 3, false, 256);
    fresh.Setup(4, 3, false, 128);
    // The order matters, since the delay lines carry the end of the first block into the second;
    // && evaluates from left to right and keeps it.
    ASSERT_TRUE(pieces.Forward(first) && pieces.Forward(second));
    ASSERT_TRUE(whole.Forward(stream));
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(pieces.Band(3, b)[i], whole.Band(3, b)[16 + i], 1e-5f) << "band " << b << ", " << i;

    // After Restart both objects do the same arithmetic from the same state, so the bands are
    // compared for exact equality.
    ASSERT_TRUE(pieces.Restart());
    ASSERT_TRUE(pieces.Forward(second) && fresh.Forward(second));
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(pieces.Band(3, b)[i], fresh.Band(3, b)[i]);
}

TEST(WaveletPackets, ThresholdsComeFromThePreEventCoefficients) {
    // "Haar" at level 1 halves sums and differences of pairs: 2, 0, 6, 0 give 1 and 3 in both bands, whose
    // magnitudes have the maximum 3 and the standard deviation sqrt 2.
    COncePacketFDWT transform;
    ASSERT_GE(transform.Setup(0, 1, true, 8), 0);
    const std::vector<float> block{2, 0, 6, 0, 40, 0, 0.5f, 0};
    ASSERT_TRUE(transform.Forward(block));
    // Four samples at level 1 are two coefficients, 1 and 3. With mean 2 and divisor n - 1 the
    // variance is 2, and the threshold is the maximum plus two deviations, about 5.83.
    ASSERT_TRUE(transform.CalcThresholds(4));
    ASSERT_EQ(transform.Thresholds().size(), 2u);
    for (const float t : transform.Thresholds())
        EXPECT_NEAR(t, 3 + 2 * std::numbers::sqrt2, 1e-6);
    ASSERT_TRUE(transform.ZeroBelowThresholds());
    // The pair 40, 0 gives 20, above 5.83 and kept; 0.5, 0 gives 0.25 and is set to zero.
    EXPECT_EQ(transform.Band(1, 0)[2], 20.0f);
    EXPECT_EQ(transform.Band(1, 0)[3], 0.0f);

    // Too few pre-event samples for one coefficient, or as many as the band holds: no thresholds at all.
    for (const int m : {0, 1, 8, 9}) {
        // The successful calculation above left thresholds behind; a failed one must not let
        // ZeroBelowThresholds go on with them.
        ASSERT_TRUE(transform.Forward(block));
        EXPECT_FALSE(transform.CalcThresholds(m)) << m;
        EXPECT_FALSE(transform.ZeroBelowThresholds()) << m;
    }
    COncePacketFDWT deep;
    deep.Setup(2, 4, true, 256);
    ASSERT_TRUE(deep.Forward(Signal(256)));
    EXPECT_FALSE(deep.CalcThresholds(15)) << "fewer than 2^level";
    EXPECT_TRUE(deep.CalcThresholds(16));

    // A NaN among the pre-event samples gives no threshold to trust.
    std::vector<float> damaged = Signal(256);
    // Sample 3 lies within the 64 pre-event samples, so it reaches the statistics from which the
    // thresholds come.
    damaged[3] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(deep.Forward(damaged));
    EXPECT_FALSE(deep.CalcThresholds(64));
    EXPECT_FALSE(deep.ZeroBelowThresholds());
}

TEST(WaveletPackets, TheOnsetIsWhereTheDenoisedBlockWakes) {
    int onset = -1;
    EXPECT_FALSE(FindWaveletOnset(std::vector<float>(512, 0.0f), 128, onset)) << "nothing but zeros";
    const std::vector<float> block = Signal(512);
    // The pre-event part must hold at least one sample and end before the block does, so none, all
    // 512, more than that and a negative count are refused.
    for (const int m : {0, 512, 600, -1})
        EXPECT_FALSE(FindWaveletOnset(block, m, onset)) << m;
    EXPECT_FALSE(FindWaveletOnset({}, 1, onset));

    // Weak noise, then a burst from sample 300: the burst's first coefficients reach back at most
    // (taps - 1) (2^4 - 1) = 45 samples.
    std::vector<float> event(512);
    unsigned seed = 11;
    for (int i = 0; i < 512; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = 0.01f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
        // The noise stays within 0.005 of zero, while the burst starts at 0.8, so the two can't be
        // confused at the thresholds.
        event[i] = noise + (i >= 300 ? static_cast<float>(std::sin(0.7 * (i - 300))) + 0.8f : 0.0f);
    }
    ASSERT_TRUE(FindWaveletOnset(event, 256, onset));
    // The lower bound is 300 - 45 = 255, one sample before the end of the pre-event part.
    EXPECT_GE(onset, 255);
    EXPECT_LE(onset, 300);

    // A NaN after the pre-event part is kept, and found.
    std::vector<float> damaged(512, 0.0f);
    // All other samples are zero, and an all-zero block has no onset, so only the NaN can be what
    // is found, at most 45 samples early: 400 - 45 = 355.
    damaged[400] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(FindWaveletOnset(damaged, 256, onset));
    EXPECT_LE(onset, 400);
    EXPECT_GE(onset, 355);
}

}  // namespace
}  // namespace jov::detectors
