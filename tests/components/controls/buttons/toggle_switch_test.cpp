// The toggle switch: its shapes at the standard size, flips and the state sent at every rebuild.
#include "components/controls/JovSwitchUpDown/switch_face.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

namespace {

using jov::controls::SwitchShape;

// The lever is mirrored about the centre line y = 35 when the switch flips: 55.51 + 14.49 and
// 35.07 + 34.93 both make 70. The arc keeps its size and changes sign.
TEST(ToggleSwitchShape, AtSeventyPixels) {
    const auto off = SwitchShape(70, 70, false);
    EXPECT_EQ(off.plate, QRectF(25, 25, 20, 20));
    EXPECT_EQ(off.pivot, QRectF(28, 28, 14, 14));
    EXPECT_EQ(off.pivotStart, 180);
    EXPECT_EQ(off.pivotSweep, 180);
    EXPECT_NEAR(off.leverLeft.x1(), 25.97, 1e-4);
    EXPECT_NEAR(off.leverLeft.y1(), 55.51, 1e-4);
    EXPECT_NEAR(off.leverLeft.x2(), 28.0, 1e-4);
    EXPECT_NEAR(off.leverLeft.y2(), 35.07, 1e-4);

    const auto on = SwitchShape(70, 70, true);
    EXPECT_NEAR(on.leverLeft.y1(), 14.49, 1e-4);
    EXPECT_NEAR(on.leverLeft.y2(), 34.93, 1e-4);
    EXPECT_EQ(on.pivotStart, -180);
    EXPECT_EQ(on.pivotSweep, -180);
}

// Pixels clearly redder than they are blue.
int Reddish(const QImage& image) {
    int n = 0;
    // Red must beat blue by more than 60, so a grey pixel, with the two equal, does not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 60) ++n;
    return n;
}

// Sends pile up on pin 1 through a test, so SetUp clears what creation sent and each later count
// starts from a known point.
class ToggleSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        toggle = rig.Create(u"JOV.SwitchUpDown.1", true);
        ASSERT_NE(toggle, nullptr);
        toggle->ClearSent();
    }
    std::vector<std::int32_t> Sent() const {
        std::vector<std::int32_t> v;
        for (const auto& s : toggle->SentOn(1))
            v.push_back(s.AsInt());
        return v;
    }
    rig::Rig rig;
    rig::Instance* toggle = nullptr;
};

TEST_F(ToggleSwitch, ClickFlipsAndDragOutDoesNot) {
    rig.Run(true);
    toggle->ClearSent();
    toggle->Click(35, 35);
    toggle->Click(35, 35);
    EXPECT_EQ(Sent(), (std::vector<std::int32_t>{1, 0}));
    // The release lands where the press did, so only the Leave between them can cancel the flip.
    toggle->Press(35, 35);
    toggle->Leave();
    toggle->Release(35, 35);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(ToggleSwitch, StatusAndResizeSendTheState) {
    // Raw 5 must go out as 1, and the second put sends again although the state stays on.
    toggle->Set(u"Status", tv::VBool::FromRaw(5));
    toggle->Set(u"Status", tv::VBool(true));
    EXPECT_EQ(Sent(), (std::vector<std::int32_t>{1, 1}));
    toggle->ClearSent();
    // One resize for each instance, one send for each.
    toggle->Operator()->MoveWindow(0, 0, 90, 90);
    toggle->Scheme().MoveWindow(0, 0, 120, 50);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], 1);
}

TEST_F(ToggleSwitch, DrawsGreyUntilColoured) {
    EXPECT_EQ(toggle->Get(u"Color"), tv::Variant(std::int32_t{0}));
    EXPECT_EQ(Reddish(toggle->Shot(2.0)), 0);
    // Red sits in the low byte of the colour.
    toggle->Set(u"Color", std::int32_t{0x0000FF});
    EXPECT_GT(Reddish(toggle->Shot(2.0)), 200);
    // Degenerate sizes draw without harm.
    toggle->Operator()->MoveWindow(0, 0, 1, 1);
    EXPECT_FALSE(toggle->Shot().isNull());
}

}  // namespace
