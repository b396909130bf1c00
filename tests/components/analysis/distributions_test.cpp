// The distribution estimators alone: the chi-square law against its closed forms, columns that do not fit, and the
// entropy of a law whose columns are known.
#include "suite/units/estimators/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace est = tv::estimators;

// For an even k: 1 - exp(-x/2) sum_{i < k/2} (x/2)^i / i!.
double EvenChiSquare(double x, int k) {
    double term = 1, sum = 0;
    for (int i = 0; i < k / 2; ++i) {
        sum += term;
        term *= x / 2 / (i + 1);
    }
    return 1 - std::exp(-x / 2) * sum;
}

TEST(Distributions, ChiSquareFollowsItsClosedForms) {
    for (double x : {0.01, 0.5, 3.0, 10.0, 40.0, 150.0}) {
        SCOPED_TRACE(x);
        for (int k : {2, 4, 10, 60})
            EXPECT_NEAR(est::ChiSquareCdf(x, k), EvenChiSquare(x, k), 1e-12) << k;
        EXPECT_NEAR(est::ChiSquareCdf(x, 1), std::erf(std::sqrt(x / 2)), 1e-12);
        EXPECT_NEAR(est::ChiSquareCdf(x, 3),
                    std::erf(std::sqrt(x / 2)) - std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2), 1e-12);
    }
    EXPECT_EQ(est::ChiSquareCdf(-1, 3), 0);
    EXPECT_EQ(est::ChiSquareCdf(0, 3), 0);
}

TEST(Distributions, ColumnsGrowByAWholeFactorUntilTheyFit) {
    const std::vector<double> x = {-0.04, 0, 0.04, 9.96};
    const auto m = est::MomentsOf(x);
    ASSERT_TRUE(m);
    // 0.1 wide, 101 columns from 0 to 10 are asked for; 20 fit: the width becomes six times as large.
    const auto h = est::MakeHistogram(x, *m, 0.1, 20);
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->width, 0.6);
    EXPECT_EQ(h->first, 0);
    ASSERT_EQ(h->counts.size(), 18u);
    EXPECT_EQ(h->counts.front(), 3);
    EXPECT_EQ(h->counts.back(), 1);
    for (double width : {0.0, -1.0, std::nan(""), 1e-30})
        EXPECT_FALSE(est::MakeHistogram(x, *m, width, 20)) << width;
    EXPECT_FALSE(est::MomentsOf(std::vector<double>{1, std::nan("")}));
}

// Four values in each of four columns of width 0.5 is a uniform law on 2 units: entropy ln 2, and with the
// deviation of those values the coefficient exp(ln 2) / (2 sigma).
TEST(Distributions, TheEntropyOfEvenColumnsIsThatOfTheUniformLaw) {
    std::vector<double> x;
    for (double v : {0.0, 0.5, 1.0, 1.5})
        x.insert(x.end(), 4, v);
    const auto m = est::MomentsOf(x);
    const auto h = est::MakeHistogram(x, *m, 0.5, 100);
    ASSERT_TRUE(h);
    EXPECT_NEAR(est::Entropy(*h), std::log(2.0), 1e-12);
    EXPECT_NEAR(est::EntropyCoefficient(est::Entropy(*h), m->deviation), 1 / m->deviation, 1e-12);
    EXPECT_EQ(est::EntropyCoefficient(1, 0), 0);
}

}  // namespace
