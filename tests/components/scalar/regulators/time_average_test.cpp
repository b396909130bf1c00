// The time average: mean and root mean square per period, silent periods, and the period's input.
#include "tests/components/scalar/scalar_fixture.h"

#include <vector>

namespace scalar_test {
namespace {

struct AverageCase {
    const char* type;
    std::vector<float> inputs;
    float expected;
};

class TimeAverageTest : public ScalarTest {};

TEST_F(TimeAverageTest, MeanAndRootMeanSquarePerPeriod) {
    // Four inputs 1, 2, 3, 6 give a mean of 12 / 4 = 3, and squares 1 + 4 + 9 + 36 = 50, so the
    // root of 50 / 4 = 12.5. For -2 and 2 the signs cancel in the mean, while the squares give the
    // root of 8 / 2 = 4, which is 2.
    const AverageCase cases[] = {
        {"САЗ", {1, 2, 3, 6}, 3}, {"СКЗ", {1, 2, 3, 6}, static_cast<float>(std::sqrt(12.5))},
        {"САЗ", {-2, 2}, 0},                            // signed values
        {"СКЗ", {-2, 2}, 2},      {"саз", {-2, 2}, 2},  // anything but exactly "САЗ" is the root mean square
    };
    for (const AverageCase& c : cases) {
        rig::Instance& average = Make("JOV.TimeAverage.1");
        average.Set(u"AverageType", QString::fromUtf8(c.type));
        rig_.Run(true);
        for (float x : c.inputs)
            average.Send(1, x);
        // The untouched period is one second: nothing may leave at 999 ms, and the result is due
        // at exactly 1000 ms.
        rig_.Wait(999);
        EXPECT_EQ(Count(average, 2), 0u) << c.type;
        rig_.Wait(1);
        ASSERT_EQ(Count(average, 2), 1u) << c.type;
        EXPECT_FLOAT_EQ(average.Last(2)->AsFloat(), c.expected) << c.type;
        rig_.Wait(3000);  // periods without input send nothing
        EXPECT_EQ(Count(average, 2), 1u) << c.type;
        rig_.Run(false);
    }
}

TEST_F(TimeAverageTest, TimeInputStartsAFreshPeriodKeepingTheValues) {
    rig::Instance& average = Make("JOV.TimeAverage.1");
    EXPECT_EQ(average.Get(u"AverageType")->ToText(), u"САЗ");
    average.Send(1, 100);  // collected while stopped, dropped at the start
    rig_.Run(true);
    average.Send(1, 4);
    rig_.Wait(600);
    // At 600 ms the period becomes 0.5 s and starts over, so the result is due 500 ms from here
    // and not at 1000 ms in all. The 4 sent before still counts: (4 + 8) / 2 = 6. Had the 100 been
    // kept too, the mean would be 112 / 3.
    average.Send(3, 0.5f);
    EXPECT_EQ(GetFloat(average, u"AverageTime"), 0.5f);
    average.Send(1, 8);
    rig_.Wait(499);
    EXPECT_EQ(Count(average, 2), 0u);
    rig_.Wait(1);
    ASSERT_EQ(Count(average, 2), 1u);
    EXPECT_EQ(average.Last(2)->AsFloat(), 6);
    EXPECT_EQ(average.Last(2)->label, HelpString(average));
}

TEST_F(TimeAverageTest, SettingsSurviveSaveAndLoad) {
    rig::Instance& saved = Make("JOV.TimeAverage.1");
    saved.Set(u"AverageTime", 2.5f);
    saved.Set(u"AverageType", QStringLiteral("СКЗ"));
    rig::Instance& loaded = Reloaded(saved);
    EXPECT_EQ(GetFloat(loaded, u"AverageTime"), 2.5f);
    EXPECT_EQ(loaded.Get(u"AverageType")->ToText(), u"СКЗ");
}

}  // namespace
}  // namespace scalar_test
