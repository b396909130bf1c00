// The For and While loops: steps, answers, delays, stops and run mode.
#include "tests/components/scalar/scalar_fixture.h"

#include <vector>

namespace scalar_test {
namespace {

using ::testing::ElementsAre;

enum Pin { kStart = 1, kAnswer, kStop, kStep, kEnd };

class LoopTest : public ScalarTest {
protected:
    // A For loop whose body answers each step at once.
    rig::Instance& For(std::int32_t quantity, float increment, float delay = 0) {
        rig::Instance& loop = Make("JOV.CycleFor.1");
        loop.Set(u"Quantity", quantity);
        loop.Set(u"Increment", increment);
        loop.Set(u"Delay", delay);
        rig_.Connect(loop, kStep, loop, kAnswer);
        rig_.Run(true);
        loop.ClearSent();
        return loop;
    }
};

// The 0 on the end pin comes before the first step, so a body answering at once ends with 1.
TEST_F(LoopTest, ForSendsEachValueThenTheEndPulse) {
    rig::Instance& loop = For(3, 2);
    loop.Send(kStart, 5);
    EXPECT_THAT(Floats(loop.SentOn(kStep)), ElementsAre(5, 7, 9));
    EXPECT_THAT(Ints(loop.SentOn(kEnd)), ElementsAre(0, 1));

    loop.Set(u"Quantity", -4);
    EXPECT_EQ(GetInt(loop, u"Quantity"), 1);
    loop.Set(u"Delay", -1.0f);
    EXPECT_EQ(GetFloat(loop, u"Delay"), 0);
    loop.ClearSent();
    loop.Send(kStart, 1);
    EXPECT_EQ(Count(loop, kStep), 1u);
    EXPECT_THAT(Ints(loop.SentOn(kEnd)), ElementsAre(0, 1));
}

// Steps without delay do not nest: a long loop with a synchronous body runs to its end.
TEST_F(LoopTest, ForRunsALongLoopWithoutNesting) {
    constexpr std::int32_t kSteps = 200000;
    rig::Instance& loop = For(kSteps, 1);
    loop.Send(kStart, 0);
    ASSERT_EQ(Count(loop, kStep), static_cast<std::size_t>(kSteps));
    EXPECT_EQ(loop.Last(kStep)->AsFloat(), kSteps - 1);
    EXPECT_EQ(loop.Last(kEnd)->AsInt(), 1);
}

TEST_F(LoopTest, ForWaitsTheDelayAndAStopCancelsIt) {
    rig::Instance& loop = For(3, 1, 0.5f);
    loop.Send(kStart, 0);  // the first step goes at once, and its answer schedules the second
    EXPECT_EQ(Count(loop, kStep), 1u);
    rig_.Wait(499);
    EXPECT_EQ(Count(loop, kStep), 1u);
    rig_.Wait(1);
    EXPECT_EQ(Count(loop, kStep), 2u);
    loop.SendInt(kStop, 0);  // a stop pulse of 0 does nothing
    loop.SendInt(kStop, 1);
    rig_.Wait(2000);
    EXPECT_EQ(Count(loop, kStep), 2u);
    EXPECT_THAT(Ints(loop.SentOn(kEnd)), ElementsAre(0, 1));

    // A run stop resets silently; a start while stopped is ignored.
    loop.Send(kStart, 0);
    rig_.Run(false);
    rig_.Wait(2000);
    loop.Send(kStart, 0);
    EXPECT_EQ(Count(loop, kStep), 3u);
    EXPECT_EQ(Count(loop, kEnd), 3u);
}

TEST_F(LoopTest, WhileEndsWhenTheAnswerPassesTheThreshold) {
    const struct {
        const char16_t* rule;
        std::vector<float> answers;
        std::size_t steps;
    } cases[] = {{u"По превышению порога", {3, 6, 9, 12}, 4},
                 {u"По принижению порога", {30, 11, 10}, 3},
                 {u"любой другой текст", {10}, 1}};
    for (const auto& c : cases) {
        rig::Instance& loop = Make("JOV.CycleWhile.1");
        loop.Set(u"Value", 10.0f);
        loop.Set(u"Stop", QString::fromUtf16(c.rule));
        rig_.Run(true);
        loop.ClearSent();
        loop.SendInt(kStart, 2);  // only exactly 1 starts
        EXPECT_EQ(Count(loop, kStep), 0u);
        loop.SendInt(kStart, 1);
        for (float answer : c.answers) {
            EXPECT_EQ(Count(loop, kEnd), 0u);
            loop.Send(kAnswer, answer);
        }
        EXPECT_EQ(Count(loop, kStep), c.steps);
        EXPECT_THAT(Ints(loop.SentOn(kEnd)), ElementsAre(1));
        loop.Send(kAnswer, 0);  // no loop is waiting for it
        EXPECT_EQ(Count(loop, kStep), c.steps);
        rig_.Run(false);
    }
}

TEST_F(LoopTest, WhileStopSendsTheEndPulseEvenWhenIdle) {
    rig::Instance& loop = Make("JOV.CycleWhile.1");
    EXPECT_EQ(loop.Get(u"Stop")->ToText().value_or(QString()), u"По превышению порога");
    rig_.Run(true);
    EXPECT_EQ(Count(loop, kEnd), 0u);
    rig_.Run(false);
    EXPECT_EQ(loop.Last(kEnd)->AsInt(), 1);
}

TEST_F(LoopTest, LoopSettingsSurviveSaveAndLoad) {
    rig::Instance& saved = Make("JOV.CycleFor.1");
    saved.Set(u"Quantity", 12);
    saved.Set(u"Increment", 0.25f);
    saved.Set(u"Delay", 1.5f);
    rig::Instance& loaded = Reloaded(saved);
    EXPECT_EQ(GetInt(loaded, u"Quantity"), 12);
    EXPECT_EQ(GetFloat(loaded, u"Increment"), 0.25f);
    EXPECT_EQ(GetFloat(loaded, u"Delay"), 1.5f);
}

}  // namespace
}  // namespace scalar_test
