// Median filtering and cross-correlation on sequences whose answers are known by hand.
#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Floats = std::vector<Ipp32f>;

TEST(FilterMedian, RemovesSpikesAndRepeatsTheEnds) {
    // Beyond the ends, the window repeats the first or last value: with mask 3 the first output is
    // the median of 9, 9, 1. Windows must see the original samples although the filter works in
    // place: the fifth output is the median of 80, 3, 4, which is 4, but would be 3 if the 80 had
    // already been replaced.
    const std::tuple<int, Floats, IppStatus, Floats> cases[] = {
        {3, {9, 1, 2, 80, 3, 4, 0}, ippStsNoErr, {9, 2, 2, 3, 4, 3, 0}},
        {4, {9, 1, 2, 80, 3, 4, 0}, ippStsEvenMedianMaskSize, {9, 2, 2, 3, 4, 3, 0}},  // made 3
        {5, {5, 1, 9, 2, 8, 3}, ippStsNoErr, {5, 5, 5, 3, 3, 3}},
        {1, {4, 2, 6}, ippStsNoErr, {4, 2, 6}},
    };
    for (const auto& [mask, input, status, expected] : cases) {
        Floats values = input;
        EXPECT_EQ(ippsFilterMedian_32f_I(values.data(), static_cast<int>(values.size()), mask), status) << mask;
        EXPECT_EQ(values, expected) << mask;
    }
    Floats values = {1, 2};
    EXPECT_EQ(ippsFilterMedian_32f_I(values.data(), 2, 0), ippStsMaskSizeErr);
}

TEST(CrossCorr, SumsProductsAtEachLag) {
    // dst[n] = sum src1[i] * src2[i + n + lowLag]
    const Floats src1 = {1, 2};
    const Floats src2 = {3, 4, 5};
    Floats dst(5);
    EXPECT_EQ(ippsCrossCorr_32f(src1.data(), 2, src2.data(), 3, dst.data(), 5, -2), ippStsNoErr);
    // The lags run from -2 to 2: no overlap gives 0, then 2*3 = 6, 1*3 + 2*4 = 11, 1*4 + 2*5 = 14
    // and 1*5 = 5.
    EXPECT_EQ(dst, (Floats{0, 6, 11, 14, 5}));
}

TEST(CrossCorr, PeaksAtTheDelay) {
    for (const auto& [n, delay] : {std::pair{256, -37}, {256, 0}, {256, 100}, {4096, 5}, {4096, -1234}}) {
        Floats signal(n), delayed(n);
        for (int i = 0; i < n; ++i)
            signal[i] = std::sin(0.05f * i * i) + std::cos(0.3f * i);
        // Samples shifted in from outside are zeros; nothing wraps round.
        for (int i = 0; i < n; ++i)
            delayed[i] = i - delay >= 0 && i - delay < n ? signal[i - delay] : 0;
        Floats dst(std::size_t{2} * n);
        EXPECT_EQ(ippsCrossCorr_32f(signal.data(), n, delayed.data(), n, dst.data(), 2 * n, -n), ippStsNoErr);
        // Index 0 is lag -n, so a delay of -37 with n = 256 peaks at index 219.
        const auto peak = std::max_element(dst.begin(), dst.end()) - dst.begin();
        EXPECT_EQ(peak - n, delay);
    }
}

TEST(CrossCorr, OfTwoLongRunsOfOnesIsATriangle) {
    // Long enough to be computed through transforms: the overlap at lag m is n - |m| ones.
    constexpr int n = 3000;
    const Floats ones(n, 1);
    // Five extra lags on either side have no overlap and must come out as 0; the fill of -1 would
    // show any that were not written.
    Floats dst(2 * n + 10, -1);
    EXPECT_EQ(ippsCrossCorr_32f(ones.data(), n, ones.data(), n, dst.data(), 2 * n + 10, -n - 5), ippStsNoErr);
    for (int i = 0; i < 2 * n + 10; ++i) {
        const int lag = i - n - 5;
        ASSERT_NEAR(dst[i], std::max(0, n - std::abs(lag)), 2e-2) << lag;
    }
}

}  // namespace
