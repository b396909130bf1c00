// Reductions against hand-computed values: sample deviation, first occurrences of extremes.
#include "suite/ipp/jov_ipp.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The sum and mean are whole numbers that a float holds exactly, so they are compared with plain
// equality.
TEST(Statistics, SumMeanAndSampleDeviation) {
    // Mean 5, squared deviations 9+1+1+1+0+0+4+16 = 32, sample variance 32 / 7.
    const std::vector<Ipp32f> src = {2, 4, 4, 4, 5, 5, 7, 9};
    Ipp32f sum = 0, mean = 0, deviation = 0;
    EXPECT_EQ(ippsSum_32f(src.data(), 8, &sum, ippAlgHintNone), ippStsNoErr);
    EXPECT_EQ(ippsMean_32f(src.data(), 8, &mean, ippAlgHintNone), ippStsNoErr);
    EXPECT_EQ(ippsStdDev_32f(src.data(), 8, &deviation, ippAlgHintNone), ippStsNoErr);
    EXPECT_EQ(sum, 40);
    EXPECT_EQ(mean, 5);
    // The divisor tells the two formulas apart: 32 / 7 gives about 2.138, while dividing by all 8
    // elements would give exactly 2. The root is rounded, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(deviation, std::sqrt(32.0f / 7));
}

TEST(Statistics, DotProductOfTwoVectors) {
    // 1*4 + 2*(-5) + 3*6 = 12.
    const std::vector<Ipp32f> a = {1, 2, 3}, b = {4, -5, 6};
    Ipp32f product = 0;
    EXPECT_EQ(ippsDotProd_32f(a.data(), b.data(), 3, &product), ippStsNoErr);
    EXPECT_EQ(product, 12);
}

TEST(Statistics, DeviationNeedsTwoElements) {
    const Ipp32f one = 3;
    // No deviation is negative, so a surviving -1 shows that the refused call left its output
    // alone. With one element the divisor n - 1 would be zero.
    Ipp32f deviation = -1;
    EXPECT_EQ(ippsStdDev_32f(&one, 1, &deviation, ippAlgHintNone), ippStsSizeErr);
    EXPECT_EQ(deviation, -1);
}

TEST(Statistics, ExtremesAndTheirFirstIndex) {
    const std::vector<Ipp32f> src = {3, -1, 7, 7, -1, 2};
    Ipp32f max = 0, min = 0;
    // The value 7 stands at 2 and 3, and -1 at 1 and 4, so a search that kept the last match would
    // report 3 and 4.
    int maxAt = -1, minAt = -1;
    EXPECT_EQ(ippsMaxIndx_32f(src.data(), 6, &max, &maxAt), ippStsNoErr);
    EXPECT_EQ(ippsMinIndx_32f(src.data(), 6, &min, &minAt), ippStsNoErr);
    EXPECT_EQ(max, 7);
    EXPECT_EQ(maxAt, 2);
    EXPECT_EQ(min, -1);
    EXPECT_EQ(minAt, 1);

    Ipp32f onlyMax = 0, onlyMin = 0, bothMin = 0, bothMax = 0;
    EXPECT_EQ(ippsMax_32f(src.data(), 6, &onlyMax), ippStsNoErr);
    EXPECT_EQ(ippsMin_32f(src.data(), 6, &onlyMin), ippStsNoErr);
    EXPECT_EQ(ippsMinMax_32f(src.data(), 6, &bothMin, &bothMax), ippStsNoErr);
    EXPECT_EQ(onlyMax, 7);
    EXPECT_EQ(onlyMin, -1);
    EXPECT_EQ(bothMin, -1);
    EXPECT_EQ(bothMax, 7);
}

}  // namespace
