// The histogram, the median filter and sorting: the maths over spans, and the components that wire it.
#include "components/array/common/reorder_math.h"
#include "tests/components/array/array_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace array_test;
using jov::array::Histogram;
using jov::array::MedianFilter;

namespace {

// The median by its definition: each window gathered and sorted, the ends repeating the first and last element.
std::vector<float> MedianByDefinition(const std::vector<float>& x, int window) {
    const int half = (window % 2 == 0 ? window - 1 : window) / 2;
    const int n = static_cast<int>(x.size());
    std::vector<float> y(x.size());
    for (int i = 0; i < n; ++i) {
        std::vector<float> w;
        for (int j = i - half; j <= i + half; ++j)
            w.push_back(x[static_cast<std::size_t>(std::clamp(j, 0, n - 1))]);
        std::sort(w.begin(), w.end());
        y[static_cast<std::size_t>(i)] = w[static_cast<std::size_t>(half)];
    }
    return y;
}

TEST(MedianFilter, AgreesWithTheDefinition) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> small(0, 5);  // many equal elements
    std::normal_distribution<float> normal;
    for (const int n : {1, 2, 5, 40, 301}) {
        std::vector<float> ties(static_cast<std::size_t>(n)), spread(ties.size());
        for (std::size_t i = 0; i < ties.size(); ++i) {
            ties[i] = static_cast<float>(small(random));
            spread[i] = normal(random);
        }
        for (const int window : {3, 4, 5, 9, 2 * n + 1}) {
            for (const auto* x : {&ties, &spread}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " window " << window);
                std::vector<float> y(x->size());
                MedianFilter(*x, y, window);
                EXPECT_EQ(y, MedianByDefinition(*x, window));
                // In place too.
                std::vector<float> z = *x;
                MedianFilter(z, z, window);
                EXPECT_EQ(z, y);
            }
        }
    }
    // Windows below 3 leave the array as it is; a NaN is ordered above every number, not undefined.
    const std::vector<float> x{3, 1, 2};
    for (const int window : {-1, 0, 1, 2}) {
        std::vector<float> y(3);
        MedianFilter(x, y, window);
        EXPECT_EQ(y, x);
    }
    std::vector<float> withNaN{1, kNaN, 2, 3}, y(4);
    MedianFilter(withNaN, y, 3);
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], 2.0f);
    EXPECT_EQ(y[2], 3.0f);
    EXPECT_EQ(y[3], 3.0f);
}

TEST(Histogram, BandsStayWithinTheirBuffers) {
    // An element just below the end can round onto the band past the last: it counts in the last.
    bool rounded = false;
    const float x = std::nextafter(10.0f, 0.0f);
    for (int q = 1; q <= 64; ++q) {
        std::vector<float> counts(static_cast<std::size_t>(q)), centres(counts.size());
        ASSERT_EQ(Histogram(std::vector<float>{x}, 0, 10, q, false, counts, centres), counts.size());
        EXPECT_EQ(counts.back(), 1.0f) << q;
        rounded = rounded || x / (10.0f / static_cast<float>(q)) >= static_cast<float>(q);
    }
    EXPECT_TRUE(rounded) << "no quantity exercised the rounding";

    // More bands than a buffer holds are cut to the buffer: the bands are those of 500000.
    std::vector<float> counts(jov::array::kMaxHistogramBands), centres(counts.size());
    EXPECT_EQ(Histogram(std::vector<float>{std::nextafter(1.0f, 0.0f)}, 0, 1, 600000, false, counts, centres),
              counts.size());
    EXPECT_FLOAT_EQ(centres[0], 0.5f / 500000);
    EXPECT_EQ(counts.back(), 1.0f);
}

class ReorderTest : public ArrayTest {
protected:
    static std::vector<float> LastArray(rig::Instance& c, std::int32_t pin = 2) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
};

TEST_F(ReorderTest, HistogramCountsStrictlyInsideTheRange) {
    rig::Instance& hist = Make("JOV.ArrayAnalyzerHist.1");
    ASSERT_EQ(hist.Pins().size(), 4u);
    EXPECT_EQ(hist.Pins()[2].shortName, QStringLiteral("{ X }"));
    EXPECT_EQ(hist.Pins()[3].type, jov::PinType::IN_MANAGE);
    const std::vector<float> x{0, 0.5f, 9.99f, 10, 11, -1};
    hist.SendFloats(1, x);
    std::vector<float> counts(10, 0.0f), centres(10);
    counts[0] = counts[9] = 1;
    for (std::size_t k = 0; k < centres.size(); ++k)
        centres[k] = 0.5f + static_cast<float>(k);
    EXPECT_EQ(LastArray(hist, 2), counts);
    EXPECT_EQ(LastArray(hist, 3), centres);
    // Normalised by every element received, those outside the range included.
    rig_.Run(true);
    hist.SendFloats(1, x);
    hist.Set(u"Norm", tv::VBool(true));
    EXPECT_NEAR(LastArray(hist, 2)[0], 1.0f / 6, 1e-7f);
    EXPECT_EQ(hist.Get(u"Norm")->ToBool(), true);

    // An empty range or no bands sends nothing.
    hist.ClearSent();
    hist.Set(u"Finish", 0.0f);
    hist.Set(u"Finish", 10.0f);
    hist.Set(u"Quantity", std::int32_t{0});
    EXPECT_EQ(hist.SentOn(2).size(), 1u);  // only while Finish was back at 10 with 10 bands
    // More bands than a buffer holds: both outputs are cut to the buffer.
    hist.Set(u"Quantity", std::int32_t{600000});
    EXPECT_EQ(hist.Last(2)->count, 500000);
    EXPECT_EQ(hist.Last(3)->count, 500000);
}

TEST_F(ReorderTest, MedianFilterNeedsAWindowShorterThanTheArray) {
    rig::Instance& median = Make("JOV.ArrayAnalyzerMedian.1");
    EXPECT_EQ(median.Pins()[1].shortName, QStringLiteral("A{ Y }"));
    median.SendFloats(1, {1, 5, 2});
    EXPECT_TRUE(median.SentOn(2).empty());
    // Worked by hand: the ends repeat, so the windows are (1 1 5) (1 5 2) (5 2 8) (2 8 8).
    median.SendFloats(1, {1, 5, 2, 8});
    EXPECT_EQ(LastArray(median), (std::vector<float>{1, 2, 5, 8}));
    rig_.Run(true);
    median.SendFloats(1, {1, 5, 2, 8});
    median.Set(u"WindowLength", std::int32_t{0});
    EXPECT_EQ(LastArray(median), (std::vector<float>{1, 5, 2, 8}));
    median.Set(u"WindowLen", std::int32_t{-5});
    EXPECT_EQ(median.Get(u"WindowLength")->ToInt32(), 0);
    median.Set(u"WindowLength", std::int32_t{600000});
    EXPECT_EQ(median.Get(u"WindowLen")->ToInt32(), 500000);
    // Run and stop forget the array: a new window computes nothing until one arrives.
    rig_.Run(false);
    rig_.Run(true);
    median.ClearSent();
    median.Set(u"WindowLength", std::int32_t{2});
    EXPECT_TRUE(median.SentOn(2).empty());

    rig::Instance& loaded = rig_.SaveAndOpen(median);
    EXPECT_EQ(loaded.Get(u"WindowLength")->ToInt32(), 2);
}

TEST_F(ReorderTest, SortingOrderAndItsWord) {
    rig::Instance& sort = Make("JOV.ArrayAnalyzerSort.1");
    EXPECT_EQ(sort.Get(u"SortType")->ToText(), QStringLiteral("Descending"));
    const std::vector<float> x{3, -1, 2, 2};
    sort.SendFloats(1, x);
    EXPECT_EQ(LastArray(sort), (std::vector<float>{3, 2, 2, -1}));
    // Only the exact word selects descending order; the change waits for the next array.
    sort.Set(u"SortType", QStringLiteral("descending"));
    EXPECT_EQ(sort.SentOn(2).size(), 1u);
    sort.SendFloats(1, x);
    EXPECT_EQ(LastArray(sort), (std::vector<float>{-1, 2, 2, 3}));
    EXPECT_EQ(sort.Get(u"SortType")->ToText(), QStringLiteral("Ascending"));
    // NaN elements are ordered above every number, so the sort stays within the array.
    sort.SendFloats(1, {kNaN, 1, kNaN, 0});
    const std::vector<float> y = LastArray(sort);
    ASSERT_EQ(y.size(), 4u);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(y[1], 1.0f);
    EXPECT_TRUE(std::isnan(y[2]) && std::isnan(y[3]));

    rig::Instance& loaded = rig_.SaveAndOpen(sort);
    EXPECT_EQ(loaded.Get(u"SortType")->ToText(), QStringLiteral("Ascending"));
}

TEST_F(ReorderTest, HistogramSettingsSurviveSavingAndOpening) {
    rig::Instance& hist = Make("JOV.ArrayAnalyzerHist.1");
    hist.Set(u"Start", -2.5f);
    hist.Set(u"Finish", 7.0f);
    hist.Set(u"Quantity", std::int32_t{33});
    hist.Set(u"Norm", tv::VBool(true));
    rig::Instance& loaded = rig_.SaveAndOpen(hist);
    EXPECT_EQ(loaded.Get(u"Start")->ToFloat(), -2.5f);
    EXPECT_EQ(loaded.Get(u"Finish")->ToFloat(), 7.0f);
    EXPECT_EQ(loaded.Get(u"Quantity")->ToInt32(), 33);
    EXPECT_EQ(loaded.Get(u"Norm")->ToBool(), true);
}

}  // namespace
