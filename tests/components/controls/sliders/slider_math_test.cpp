// The sliders' arithmetic: rounding to one digit, the decade step, values along the track and the scale's marks.
#include "components/controls/common/slider_math.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace jov::controls;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Negative values round by their magnitude (-1.4 to -1, -150 to -200): rounding the signed value half up, as trunc(v
// + 0.5) does, would take -3.7 to -3 and -1.4 to 0, a wrong digit for every negative value.
TEST(RoundToOneDigit, RoundsTheMagnitudeHalfUpAndKeepsTheSign) {
    const std::pair<float, float> cases[] = {{150, 200},        {140, 100}, {95, 100},   {3.7f, 4},    {0.034f, 0.03f},
                                             {10, 10},          {1, 1},     {-1.4f, -1}, {-100, -100}, {-150, -200},
                                             {-0.034f, -0.03f}, {0, 0},     {kNan, 0},   {kInf, 0},    {-kInf, 0},
                                             {12345, 10000}};
    for (const auto& [in, out] : cases)
        EXPECT_FLOAT_EQ(RoundToOneDigit(in), out) << in;
}

TEST(DecadeStep, AHundredthOfTheDecadeTakenBelowAnExactPowerWhenGoingDown) {
    const struct {
        double v;
        bool up;
        double step;
    } cases[] = {{50, false, 1},   {50, true, 1},  {10, false, 0.1},   {10, true, 1},
                 {1, false, 0.01}, {1, true, 0.1}, {0.5, false, 0.01}, {0.5, true, 0.01},
                 {0, true, 0},     {-5, false, 0}, {kNan, true, 0},    {kInf, false, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(DecadeStep(c.v, c.up), c.step, 1e-12) << c.v << (c.up ? " up" : " down");
}

TEST(SliderAxis, MapsValuesAlongTheTrackAndBack) {
    SliderAxis axis{.start = 0, .end = 10, .c = 27, .span = 444, .middle = 249};
    EXPECT_EQ(axis.PixelOf(0), 27);
    EXPECT_EQ(axis.PixelOf(10), 471);
    EXPECT_EQ(axis.PixelOf(5), 249);
    EXPECT_DOUBLE_EQ(axis.ValueAt(249), 5);
    axis.start = 10;
    axis.end = 0;
    EXPECT_EQ(axis.PixelOf(10), 27) << "reversed bounds run from the start at the left";
    axis.end = 10;
    EXPECT_EQ(axis.PixelOf(3), 249) << "equal ends put every value in the middle";
    EXPECT_EQ(axis.PixelOf(kNan), 249);

    SliderAxis log{.start = 1, .end = 1000, .c = 27, .span = 444, .middle = 249, .logarithmic = true};
    EXPECT_EQ(log.PixelOf(10), 27 + 148);
    EXPECT_EQ(log.PixelOf(1000), 471);
    // The way back divides by the span less one.
    EXPECT_NEAR(log.ValueAt(27 + 443), 1000, 1e-9);
}

TEST(ScaleMarks, TenLinearDivisionsWithShortMarksBetween) {
    const SliderAxis axis{.start = 0, .end = 10, .c = 27, .span = 444, .middle = 249};
    const ScaleMarks marks = MakeScaleMarks(axis);
    ASSERT_EQ(marks.divisions.size(), 11u);
    for (const ScaleMark& mark : marks.divisions)
        EXPECT_TRUE(mark.major);
    EXPECT_EQ(marks.divisions[4].pixel, 27 + 177);
    EXPECT_TRUE(marks.divisions.back().last);
    // 44 or 45 pixels a division: four intervals of 11.
    EXPECT_EQ(marks.minor.size(), 30u);
    EXPECT_EQ(marks.minor[0], 27 + 11);

    SliderAxis narrow = axis;
    narrow.span = 80;  // 8 pixels a division: every second one is long
    const ScaleMarks few = MakeScaleMarks(narrow);
    EXPECT_TRUE(few.divisions[2].major);
    EXPECT_FALSE(few.divisions[3].major);
    EXPECT_TRUE(few.minor.empty());
    narrow.span = 9;
    EXPECT_TRUE(MakeScaleMarks(narrow).divisions.empty()) << "no room for a division";
    narrow.end = 0;
    EXPECT_TRUE(MakeScaleMarks(narrow).divisions.empty()) << "equal ends";
}

TEST(ScaleMarks, OneLogarithmicDivisionADecade) {
    SliderAxis axis{.start = 1, .end = 1000, .c = 27, .span = 444, .middle = 249, .logarithmic = true};
    ScaleMarks marks = MakeScaleMarks(axis);
    ASSERT_EQ(marks.divisions.size(), 4u);
    EXPECT_DOUBLE_EQ(marks.divisions[1].value, 10);
    EXPECT_DOUBLE_EQ(marks.divisions[3].value, 1000);
    EXPECT_EQ(marks.minor.size(), 24u) << "2 to 9 in each decade";

    axis.end = 3;  // under half a decade: one division
    marks = MakeScaleMarks(axis);
    ASSERT_EQ(marks.divisions.size(), 2u);
    EXPECT_DOUBLE_EQ(marks.divisions[1].value, 3);
    EXPECT_EQ(marks.minor.size(), 1u) << "only 2 lies below 3";

    axis.end = 1500;  // beyond 1000 by more than a twentieth: one more division
    EXPECT_EQ(MakeScaleMarks(axis).divisions.size(), 5u);
}

}  // namespace
