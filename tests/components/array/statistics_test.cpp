// The statistics of one array, through the real libraries.
#include "components/array/common/statistics_math.h"
#include "tests/components/array/array_fixture.h"

#include <cmath>
#include <numbers>

using namespace array_test;
using jov::array::RmsOverHalfPeriods;

namespace {

struct Case {
    const char* progId;
    float expected;  // over {1, 5, 5, 2}, worked by hand
};

class StatisticsTest : public ArrayTest {};

TEST_F(StatisticsTest, EachMemberComputesItsStatistic) {
    const std::vector<float> x{1, 5, 5, 2};
    const Case cases[] = {
        {"JOV.ArrayAnalyzerCtrlSum.1", 13.0f},
        // Mid level 3: the only window would be one element, not more than a third, so the whole array counts.
        {"JOV.ArrayAnalyzerCtrlRMS.1", std::sqrt(55.0f / 4)},
        {"JOV.ArrayAnalyzerCtrlAverage.1", 3.25f},
        {"JOV.ArrayAnalyzerCtrlStdDev.1", std::sqrt(12.75f / 3)},
        {"JOV.ArrayAnalyzerCtrlSweep.1", 4.0f},
        {"JOV.ArrayAnalyzerCtrlMax.1", 5.0f},
        {"JOV.ArrayAnalyzerCtrlMin.1", 1.0f},
        {"JOV.ArrayAnalyzerCtrlSize.1", 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        ASSERT_EQ(component.Pins().size(), 3u);
        EXPECT_EQ(component.Pins()[0].type, jov::PinType::IN_PARRAY);
        EXPECT_EQ(component.Pins()[0].kind, jov::kind::kFloatArray);
        EXPECT_EQ(component.Pins()[1].shortName, QStringLiteral("Число(Yn)"));
        component.SendFloats(1, x);
        ASSERT_EQ(component.SentOn(2).size(), 1u);
        EXPECT_NEAR(LastNumber(component, 2), c.expected, 1e-5f);
    }
}

TEST_F(StatisticsTest, CountRulesAndMinimums) {
    // A sender's buffer of three elements handed on with count 0: the raised rule takes one element.
    const tv::ArrayView buffer = tv::ArrayView::FromFloats(std::vector<float>{7, 8, 9});
    for (const char* progId : {"JOV.ArrayAnalyzerCtrlSum.1", "JOV.ArrayAnalyzerCtrlAverage.1",
                               "JOV.ArrayAnalyzerCtrlSweep.1", "JOV.ArrayAnalyzerCtrlMax.1"}) {
        SCOPED_TRACE(progId);
        rig::Instance& component = Make(progId);
        component.SetReportMode(true);
        component.SendArray(1, buffer, 0, jov::kind::kFloatArray);
        const float expected = std::string_view(progId).find("Sweep") != std::string_view::npos ? 0.0f : 7.0f;
        EXPECT_EQ(LastNumber(component, 2), expected);
        EXPECT_EQ(ReportedCounts(component), std::vector<std::int32_t>{1});
        // An empty sender's view raised to one element reads 0, not what lies beyond it.
        component.SendArray(1, tv::ArrayView::NewFloats(0), 0, jov::kind::kFloatArray);
        EXPECT_EQ(LastNumber(component, 2), 0.0f);
    }
    // One element is too few for RMS and the standard deviation; a null view computes nothing.
    for (const char* progId : {"JOV.ArrayAnalyzerCtrlRMS.1", "JOV.ArrayAnalyzerCtrlStdDev.1"}) {
        SCOPED_TRACE(progId);
        rig::Instance& component = Make(progId);
        component.SendArray(1, buffer, 1, jov::kind::kFloatArray);
        component.SendArray(1, tv::ArrayView(), 3, jov::kind::kFloatArray);
        EXPECT_TRUE(component.SentOn(2).empty());
    }
    // Size sends the count as received, whatever the view.
    rig::Instance& size = Make("JOV.ArrayAnalyzerCtrlSize.1");
    size.SendArray(1, tv::ArrayView(), 7, jov::kind::kFloatArray);
    EXPECT_EQ(LastNumber(size, 2), 7.0f);
    size.SendArray(1, buffer, 0, jov::kind::kFloatArray);
    EXPECT_EQ(LastNumber(size, 2), 0.0f);
}

TEST_F(StatisticsTest, ATextArrayIsNotTakenForNumbers) {
    rig::Instance& sum = Make("JOV.ArrayAnalyzerCtrlSum.1");
    sum.SendTexts(1, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(sum.SentOn(2).empty());
}

TEST(RmsOverHalfPeriods, SineIsMeasuredOverWholeHalfPeriods) {
    // Amplitude 2 from phase 0, 400 samples a period: the window runs from the first rise to the last fall, so a
    // partial period at the end does not bias the result. Over 2.3 periods the whole array would be 1% off.
    constexpr int kPerPeriod = 400;
    const auto sine = [](std::size_t n) {
        std::vector<float> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = 2.0f * static_cast<float>(std::sin(2 * std::numbers::pi * static_cast<double>(i) / kPerPeriod));
        return x;
    };
    EXPECT_NEAR(RmsOverHalfPeriods(sine(kPerPeriod * 41 / 4)), std::numbers::sqrt2_v<float>, 2e-3f);
    EXPECT_NEAR(RmsOverHalfPeriods(sine(kPerPeriod * 23 / 10)), std::numbers::sqrt2_v<float>, 2e-3f);

    // A ramp has no window between opposite crossings, so it is taken whole: sqrt((n + 1)(2n + 1) / 6) for 1..n.
    std::vector<float> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i + 1);
    EXPECT_NEAR(RmsOverHalfPeriods(ramp), std::sqrt(101.0f * 201 / 6), 1e-3f);
}

TEST_F(StatisticsTest, ResultTypeOfMaxAndMin) {
    rig::Instance& max = Make("JOV.ArrayAnalyzerCtrlMax.1");
    EXPECT_EQ(max.Get(u"MaxType")->ToText(), QStringLiteral("Value"));
    max.SendFloats(1, {1, 5, 5, 2});
    // Stopped: the change is stored but nothing is sent.
    max.ClearSent();
    ASSERT_TRUE(tv::Succeeded(max.Set(u"MaxType", tv::Variant(QStringLiteral("Index in the array")))));
    EXPECT_TRUE(max.SentOn(2).empty());
    // Running: the kept array is computed again, and the first occurrence is the index.
    rig_.Run(true);
    max.ClearSent();
    max.Set(u"MaxType", tv::Variant(QStringLiteral("Index")));
    EXPECT_EQ(LastNumber(max, 2), 1.0f);
    max.Set(u"MaxType", tv::Variant(QStringLiteral("Value")));
    EXPECT_EQ(LastNumber(max, 2), 5.0f);
    // Only the exact word selects the value.
    max.Set(u"MaxType", tv::Variant(QStringLiteral("value")));
    EXPECT_EQ(max.Get(u"MaxType")->ToText(), QStringLiteral("Index in the array"));
    EXPECT_EQ(LastNumber(max, 2), 1.0f);

    // Saved and opened again.
    rig::Instance& loaded = rig_.SaveAndOpen(max);
    EXPECT_EQ(loaded.Get(u"MaxType")->ToText(), QStringLiteral("Index in the array"));

    rig::Instance& min = Make("JOV.ArrayAnalyzerCtrlMin.1");
    min.Set(u"MinType", tv::Variant(QStringLiteral("Index in the array")));
    min.SendFloats(1, {3, -1, 4, -1});
    EXPECT_EQ(LastNumber(min, 2), 1.0f);
}

}  // namespace
