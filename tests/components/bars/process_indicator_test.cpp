// The process indicator: a sliding block while the input is nonzero and the project runs, hidden otherwise at run
// time, and shown with the bar at rest while stopped.
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace {

// Pin numbers start at 1, while Pins() is indexed from 0: this input is pins[0].
constexpr std::int32_t kInput = 1;

// Each test gets a fresh rig and a fresh indicator, so run state and stored values do not carry
// over between tests.
class ProcessIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        marquee = rig.Create(u"JOV.ProcessIndicator.1", true);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use marquee
        // without checking it for null.
        ASSERT_NE(marquee, nullptr);
    }
    bool Visible() { return marquee->Operator()->IsWindowVisible(); }
    std::int32_t Process() { return *marquee->Get(u"Process")->ToInt32(); }

    rig::Rig rig;
    rig::Instance* marquee = nullptr;
};

TEST_F(ProcessIndicator, HasItsPinAndSize) {
    const auto& pins = marquee->Pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Процесс"));
    EXPECT_EQ(pins[0].description, QStringLiteral("C") + QStringLiteral("остояние процесса"));
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_TRUE(pins[0].flagA);
    EXPECT_EQ(marquee->Operator()->WindowRect(), tv::Rect::FromSize(0, 0, 130, 25));
    EXPECT_TRUE(Visible());
}

TEST_F(ProcessIndicator, SlidesWhileANonzeroValueRunsAndHidesAtZero) {
    rig.Run(true);
    EXPECT_FALSE(Visible()) << "hidden from the start of a run";
    // The reference picture of the bar without a moving block; later shots must differ from it
    // while running and equal it again after 0.
    const QImage idle = marquee->Shot();
    for (std::int32_t v : {1, 2, -1}) {
        // Hides the indicator before each value; otherwise the visibility left by the previous
        // value would satisfy the check below.
        marquee->SendInt(kInput, 0);
        EXPECT_FALSE(Visible());
        marquee->SendInt(kInput, v);
        EXPECT_TRUE(Visible()) << v;
        // About ten steps of 50 ms, so the picture has moved away from idle before it is compared.
        rig.Wait(500);
        const QImage first = marquee->Shot();
        rig.Wait(50);
        EXPECT_NE(marquee->Shot(), first) << "the block moves every 50 ms";
        EXPECT_NE(first, idle);
    }
    marquee->SendInt(kInput, 0);
    EXPECT_FALSE(Visible());
    const QImage stopped = marquee->Shot();
    // Four step periods: a block that was still sliding would have changed the picture by now.
    rig.Wait(200);
    EXPECT_EQ(marquee->Shot(), stopped) << "nothing moves at 0";
    EXPECT_EQ(stopped, idle);
}

TEST_F(ProcessIndicator, AValueWhileStoppedIsOnlyStoredAndStoppingResetsIt) {
    marquee->Set(u"Process", std::int32_t{1});
    EXPECT_EQ(Process(), 1);
    EXPECT_TRUE(Visible());
    // Taken with Process at 1 while stopped, yet it must match the shot after the run, when
    // Process is back at 0: at rest the value does not affect the drawing.
    const QImage rest = marquee->Shot();
    rig.Wait(200);
    EXPECT_EQ(marquee->Shot(), rest);
    rig.Run(true);
    EXPECT_FALSE(Visible()) << "whatever the value";
    marquee->SendInt(kInput, 5);
    rig.Run(false);
    EXPECT_EQ(Process(), 0);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(marquee->Shot(), rest) << "at rest and greyed again";
}

TEST_F(ProcessIndicator, TheBarFillsTheResizedWindow) {
    marquee->Operator()->MoveWindow(0, 0, 300, 12);
    EXPECT_EQ(marquee->Shot().size(), QSize(300, 12));
    rig.Run(true);
    marquee->SendInt(kInput, 1);
    // Destroys the indicator while its input is still 1 and the project runs, then waits four more
    // step periods. Nothing is asserted after that; the test passes if the teardown and the wait
    // complete. The marquee pointer must not be used after Destroy.
    rig.Wait(3000);
    rig.Destroy(marquee);
    rig.Wait(200);
}

}  // namespace
