// The hydrophone's analysers: the streaming wavelet tree, the windowed FFT, the time-stamped list and the decimator.
#include "components/detectors/common/hydro_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace jov::detectors {
namespace {

std::vector<float> Sine(int n, double f, double fs, double amplitude = 1.0, int start = 0) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * f * (start + i) / fs));
    return x;
}

TEST(TimePacketFdwt, LevelEightGivesOneValuePerBandForEveryBlockOf256) {
    CTimePacketFDWT tree;
    ASSERT_GE(tree.Setup(3, 8, true, 1), 0);
    EXPECT_EQ(tree.BlockLength(), 256);
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(tree.SamplesPerBlock(k), 256 >> k) << k;
    EXPECT_EQ(tree.BandValues().size(), 256u);
    EXPECT_FALSE(tree.InverseWanted());

    const float fs = 25000;
    EXPECT_NEAR(tree.BandFrequency(&fs, 0), 24.41f, 0.01f);
    EXPECT_NEAR(tree.BandFrequency(&fs, 255), 12475.6f, 0.1f);
    EXPECT_EQ(tree.BandFrequency(&fs, 256), -1.0f);
    EXPECT_EQ(tree.BandFrequency(&fs, -1), -1.0f);

    EXPECT_FALSE(tree.ProcessBlock(std::vector<float>(255, 1.0f)));  // short of a block
}

TEST(TimePacketFdwt, BlocksFormOneStreamAsOneLongTransformWould) {
    // Streaming block by block must give the deepest coefficients of the whole signal transformed at once.
    constexpr int level = 4, s = 2, blocks = 12;
    CTimePacketFDWT tree;
    ASSERT_GE(tree.Setup(5, level, false, s), 0);
    const int b = tree.BlockLength();
    const std::vector<float> signal = Sine(b * blocks, 37, 1000, 1.0, 3);

    COncePacketFDWT whole;
    whole.SetPeriodicExtension(false);
    ASSERT_GE(whole.Setup(5, level, false, b * blocks), 0);
    ASSERT_TRUE(whole.Forward(signal));
    for (int k = 0; k < blocks; ++k) {
        ASSERT_TRUE(tree.ProcessBlock(std::span(signal).subspan(k * b, b)));
        for (int j = 0; j < (1 << level); ++j)
            ASSERT_NEAR(tree.BandValues()[j], whole.Band(level, j)[k * s], 1e-5) << "block " << k << ", band " << j;
    }
}

TEST(TimePacketFdwt, ASineFallsIntoTheBandOfItsFrequency) {
    // fs = 256 Hz and level 3: eight bands of 16 Hz in order of frequency; a tone at a band's centre puts most of
    // the energy of the band values into that band, several times more than into any other.
    for (int band = 0; band < 8; ++band) {
        const double f = 16.0 * band + 8;
        CTimePacketFDWT tree;
        ASSERT_GE(tree.Setup(9, 3, false, 1), 0);
        tree.SetAbsoluteValues(true);
        std::vector<double> energy(8, 0.0);
        for (int k = 0; k < 400; ++k) {
            ASSERT_TRUE(tree.ProcessBlock(Sine(8, f, 256, 1.0, 8 * k)));
            for (int j = 0; j < 8; ++j) {
                EXPECT_GE(tree.BandValues()[j], 0.0f);
                if (k >= 50) energy[j] += tree.BandValues()[j] * tree.BandValues()[j];
            }
        }
        std::string text;
        for (const double x : energy)
            text += std::to_string(x) + " ";
        for (int j = 0; j < 8; ++j) {
            if (j != band) {
                EXPECT_LT(3 * energy[j], energy[band]) << f << " Hz, band " << j << ": " << text;
            }
        }
    }
}

TEST(RealFft, BinsMagnitudesAndWindows) {
    const float fs = 1024;
    CRealFFT fft;
    fft.Bind(&fs, 10, CRealFFT::kNone);
    ASSERT_TRUE(fft.Valid());
    EXPECT_EQ(fft.BinFrequency(0), 0.5f);
    EXPECT_EQ(fft.BinFrequency(511), 511.5f);
    EXPECT_EQ(fft.BinFrequency(512), 0.0f);

    // A sine of exactly 100 cycles in the block: N / 2 in bin 100 unwindowed, N / 4 under Hann.
    const std::vector<float> x = Sine(1024, 100, 1024);
    ASSERT_TRUE(fft.ProcessBlock(x.data()));
    EXPECT_NEAR(fft.Magnitudes()[100], 512.0f, 0.05f);
    EXPECT_NEAR(fft.Magnitudes()[37], 0.0f, 0.05f);
    EXPECT_EQ(fft.Magnitudes().size(), 512u);

    CRealFFT hann;
    hann.Bind(&fs, 10, CRealFFT::kHann);
    ASSERT_TRUE(hann.ProcessBlock(x.data()));
    EXPECT_NEAR(hann.Magnitudes()[100], 256.0f, 1.0f);
    EXPECT_NEAR(hann.Magnitudes()[99], 128.0f, 1.0f);

    for (const auto& [order, window] : {std::pair{10, 4}, std::pair{32, 1}}) {
        CRealFFT bad;
        bad.Bind(&fs, order, window);
        EXPECT_FALSE(bad.Valid()) << order << ", " << window;
        EXPECT_FALSE(bad.ProcessBlock(x.data()));
        EXPECT_EQ(bad.BinFrequency(0), 0.0f);
    }
    CRealFFT unbound;
    unbound.Bind(nullptr, 10, 1);
    EXPECT_FALSE(unbound.Valid());
}

TEST(SignalTolerance, TimesAndCentresMatchWithinFiveTenThousandthsOfTheirSum) {
    const struct {
        double a, b;
        bool within, beyond;
    } cases[] = {
        {1, 1, true, false},
        {1, 1.0002, true, false},       // beyond the system's 5e-5, inside the signal classes' 5e-4
        {1, 1.0011, false, true},       // bound 0.0005 · 2.0011 = 0.00100055
        {1000, 1000.9, true, false},    // bound 1.00045
        {1000, 1001.1, false, true},    // bound 1.00055
        {100000, 100099, true, false},  // at server times of a day, 99 s still joins two blocks
        {100000, 100101, false, true},
        {0, 0, true, false},
        {0, 1e-9, false, true},  // against zero only zero matches
        {1, -1, false, true},    // the sum is 0
        {std::nan(""), 1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithinSignalTolerance(c.a, c.b), c.within) << c.a << " " << c.b;
        EXPECT_EQ(WithinSignalTolerance(c.b, c.a), c.within) << c.b << " " << c.a;
        EXPECT_EQ(BeyondSignalTolerance(c.a, c.b), c.beyond) << c.a << " " << c.b;
    }
}

TEST(TimedBuffer, KeepsTheNewestCapacityAndFillsGaps) {
    CBufferForDataWithTime<double> list;
    EXPECT_FALSE(list.Init(10, 0));
    ASSERT_TRUE(list.Init(10, 3));
    for (int i = 1; i <= 4; ++i)
        list.Add({i * 0.1, 0, double(i)});
    ASSERT_EQ(list.Samples().size(), 3u);
    EXPECT_DOUBLE_EQ(list.Samples().front().value, 2.0);

    double out[3];
    ASSERT_EQ(list.GetValues(0.4, 2, out), 0);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], 4.0);
    // Errors: beyond the capacity, no destination, a negative time, before the oldest, after the newest.
    EXPECT_EQ(list.GetValues(0.4, 4, out), -8);
    EXPECT_EQ(list.GetValues(0.4, 2, nullptr), -13);
    EXPECT_EQ(list.GetValues(-1, 2, out), -12);
    EXPECT_EQ(list.GetValues(0.35, 2, out), -14);
    EXPECT_EQ(list.GetValues(0.5, 2, out), -11);

    // A gap of one sample gets a filler, which a late sample then replaces.
    ASSERT_TRUE(list.Init(10, 5));
    for (int i = 1; i <= 4; ++i)
        list.Add({i * 0.1, 0, double(i)});
    list.Add({0.6, 0, 6.0});
    ASSERT_EQ(list.GetValues(0.6, 2, out), 0);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[1], 6.0);
    EXPECT_EQ(list.Samples()[3].filled, 1);
    list.Add({0.5, 0, 5.0});
    ASSERT_EQ(list.GetValues(0.6, 2, out), 0);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(list.Samples()[3].filled, 0);
    // Earlier than the oldest: dropped.
    list.Add({0.1, 0, 9.0});
    EXPECT_EQ(list.Samples().front().value, 2.0);
}

TEST(TimedBuffer, AGapOfDaysAddsNoMoreThanOneCapacityOfFillers) {
    // The list starts at time 0, so the first sample of a server that has run for days is a gap of ~10^7 periods.
    CBufferForDataWithTime<double> list;
    ASSERT_TRUE(list.Init(500, 1000));
    list.Add({400000.0, 0, 1.5});
    ASSERT_EQ(list.Samples().size(), 1000u);
    EXPECT_EQ(list.Samples().back().value, 1.5);
    const auto& before = list.Samples()[998];
    EXPECT_EQ(before.filled, 1);
    EXPECT_NEAR(before.time, 400000.0 - 0.002, 1e-6);
    std::vector<double> out(10);
    ASSERT_EQ(list.GetValues(400000.0, 10, out.data()), 0);
    EXPECT_TRUE(std::isnan(out[8]));
    EXPECT_EQ(out[9], 1.5);
}

TEST(Decimation, TakesEveryTenthSampleInPhaseWithWholeSeconds) {
    CDecimation decimator;
    EXPECT_FALSE(decimator.Init(0));
    ASSERT_TRUE(decimator.Init(5000));
    EXPECT_DOUBLE_EQ(decimator.Output().Period(), 1.0 / 500);
    EXPECT_EQ(decimator.Output().Capacity(), 150000);

    // Blocks of 500 samples, 0.1 s, the first ending at a whole second: only its last sample starts the phase.
    const std::vector<float> ones(500, 1.0f);
    ASSERT_TRUE(decimator.ProcessBlock(500, ones.data(), 100.0));
    EXPECT_TRUE(decimator.Locked());
    const auto countAfter = [&](double t) {
        int n = 0;
        for (const auto& s : decimator.Output().Samples())
            n += s.filled == 0 && s.time > t - 1e-9 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countAfter(100.0), 1);
    for (int k = 1; k <= 20; ++k)
        ASSERT_TRUE(decimator.ProcessBlock(500, ones.data(), 100.0 + k * 0.1));
    EXPECT_EQ(countAfter(100.0), 1 + 20 * 50);
    // The low-pass passes a constant level once it has settled.
    EXPECT_NEAR(decimator.Output().Samples().back().value, 1.0, 1e-3);
    EXPECT_NEAR(decimator.Output().Samples().back().time, 102.0, 1e-9);

    // A block that goes back in time is refused; after a gap the phase waits for the next whole second.
    EXPECT_FALSE(decimator.ProcessBlock(500, ones.data(), 101.0));
    ASSERT_TRUE(decimator.ProcessBlock(500, ones.data(), 105.0501));
    EXPECT_FALSE(decimator.Locked());
    EXPECT_EQ(decimator.Output().Samples().back().time, 102.0);
    ASSERT_TRUE(decimator.ProcessBlock(500, ones.data(), 106.0));
    EXPECT_TRUE(decimator.Locked());
    EXPECT_EQ(decimator.Output().Samples().back().time, 106.0);
    EXPECT_FALSE(decimator.ProcessBlock(0, ones.data(), 106.0));
    EXPECT_FALSE(decimator.ProcessBlock(500, ones.data(), 0.0));
}

}  // namespace
}  // namespace jov::detectors
