// The fractional-octave bank: which bands it builds at which rate, and what a band gives for a tone.
#include "components/detectors/common/octave_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace jov::detectors {
namespace {

struct Layout {
    double fs;
    int fraction;
    int bands;
    double first, last;
    int decimated;  // the lowest this many bands
};

TEST(OctaveBank, BuildsTheNominalBandsThatFitEachRate) {
    for (const Layout c : {
             Layout{5000, 1, 26, 6.3, 2000, 10},  // 6.3 .. 50 Hz at 500 Hz, 63 Hz on at the full rate
             Layout{25000, 0, 9, 31.5, 8000, 4},  // 31.5 .. 250 Hz decimated; 16000 Hz is not below 12500
             Layout{8000, 1, 26, 10, 3150, 10},   // the first cycle fails even at 800 Hz: the next one begins
             Layout{25000, 4, 0, 0, 0, 0},        // filled in below: only the shape is checked
         }) {
        CFOFT bank;
        bank.Configure(c.fs, 1.25);
        ASSERT_TRUE(bank.Usable());
        ASSERT_TRUE(bank.SetFraction(c.fraction)) << c.fs;
        if (c.bands == 0) {
            // Every band is a nominal centre, in ascending order, and the full-rate ones come last.
            bool fullRate = false;
            for (int i = 0; i < bank.BandCount(); ++i) {
                if (i > 0) {
                    EXPECT_GT(bank.Band(i).filter->Frequency(), bank.Band(i - 1).filter->Frequency());
                }
                if (!bank.Band(i).decimated) fullRate = true;
                EXPECT_FALSE(fullRate && bank.Band(i).decimated) << i;
            }
            continue;
        }
        EXPECT_EQ(bank.BandCount(), c.bands) << c.fs;
        EXPECT_DOUBLE_EQ(bank.LowestFrequency(), c.first) << c.fs;
        EXPECT_DOUBLE_EQ(bank.UpperLimit(), c.last) << c.fs;
        for (int i = 0; i < bank.BandCount(); ++i)
            EXPECT_EQ(bank.Band(i).decimated, i < c.decimated) << c.fs << " Hz, band " << i;
        EXPECT_EQ(bank.BandValues().size(), static_cast<std::size_t>(c.bands));
    }
}

TEST(OctaveBank, RefusesWhatItCannotBuild) {
    CFOFT bank;
    EXPECT_FALSE(bank.SetFraction(1));  // not configured
    bank.Configure(5000, 2500);
    EXPECT_FALSE(bank.Usable());
    EXPECT_FALSE(bank.SetFraction(1));
    const float x[4] = {};
    EXPECT_FALSE(bank.ProcessBlock(4, x, 1.0));

    bank.Configure(5000, 1.25);
    EXPECT_FALSE(bank.SetFraction(5));
    ASSERT_TRUE(bank.SetFraction(1));
    const CIirOctaveDouble* first = bank.Band(0).filter.get();
    ASSERT_TRUE(bank.SetFraction(1));
    EXPECT_EQ(bank.Band(0).filter.get(), first);  // the same fraction keeps its bands
    EXPECT_FALSE(bank.ProcessBlock(0, x, 1.0));
    EXPECT_FALSE(bank.ProcessBlock(4, nullptr, 1.0));
}

TEST(OctaveBank, BandValuesAreTheRmsOfTheBandsOfATone) {
    // Contiguous one-second blocks at 25 kHz ending at whole seconds; a tone at 1000 Hz (a full-rate band) and one
    // at 63 Hz (a decimated band). Each band of a tone gives its RMS, A / sqrt 2, within the 0.1 dB ripple; the
    // neighbouring octaves stay far below.
    constexpr double fs = 25000;
    CFOFT bank;
    bank.Configure(fs, 1.25);
    ASSERT_TRUE(bank.SetFraction(0));
    ASSERT_EQ(bank.BandCount(), 9);
    const auto index = [&](double f) {
        for (int i = 0; i < bank.BandCount(); ++i)
            if (bank.Band(i).filter->Frequency() == f) return i;
        return -1;
    };
    std::vector<float> block(25000);
    for (int second = 1; second <= 6; ++second) {
        const double end = 1000.0 + second;
        for (int i = 0; i < 25000; ++i) {
            const double t = end - 1 + (i + 1) / fs;
            block[i] = static_cast<float>(2.0 * std::sin(2 * std::numbers::pi * 1000 * t) +
                                          0.5 * std::sin(2 * std::numbers::pi * 63 * t));
        }
        ASSERT_TRUE(bank.ProcessBlock(25000, block.data(), end));
        const auto values = bank.BandValues();
        if (second == 1) {
            // The decimated list has only just begun: no result for the low bands yet, and the fillers that stand
            // for the missing samples must not spoil the bands' filters for the blocks that follow.
            EXPECT_TRUE(std::isnan(values[index(63)]));
            continue;
        }
        if (second < 4) continue;
        const double tolerance = 0.012;  // 0.1 dB
        EXPECT_NEAR(values[index(1000)] / (2.0 / std::numbers::sqrt2), 1.0, tolerance) << second;
        EXPECT_NEAR(values[index(63)] / (0.5 / std::numbers::sqrt2), 1.0, tolerance) << second;
        EXPECT_LT(values[index(4000)], 0.01 * values[index(1000)]);
        EXPECT_LT(values[index(250)], 0.02 * values[index(63)]);
    }
}

}  // namespace
}  // namespace jov::detectors
