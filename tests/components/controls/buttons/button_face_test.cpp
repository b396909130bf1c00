// The buttons' shading and layout rules, against the values worked out by hand from their formulas.
#include "components/controls/common/button_face.h"
#include "components/indicators/common/look.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::controls;

TEST(ButtonShades, LightenAndDarkenPerChannel) {
    // The push button's default colour and its derived shades.
    EXPECT_EQ(LightenColor(0xE1D646, 60), 0xF3EEB5u);
    EXPECT_EQ(jov::indicators::DarkenColor(0xE1D646, 40), 0x87812Au);
    EXPECT_EQ(jov::indicators::DarkenColor(0xE1D646, 60), 0x5A561Cu);
    EXPECT_EQ(LightenColor(0x00FF00, 30), 0x4CFF4Cu);
    EXPECT_EQ(LightenColor(0xFF123456, 0), 0x123456u);  // the top byte is cleared
}

TEST(ButtonFaces, LatchingFaceRectangleFollowsStateAndIsKeptWhileDisabled) {
    const tv::Rect bounds = tv::Rect::FromSize(0, 0, 100, 30);
    QRect kept;
    LatchingState state{.textSize = 12};
    LatchingFace(state, bounds, kept);
    EXPECT_EQ(kept, QRect(3, 3, 94, 24));
    state.on = true;
    EXPECT_EQ(LatchingFace(state, bounds, kept).face, QRect(4, 4, 93, 23));
    EXPECT_EQ(LatchingFace(state, bounds, kept).points, 11);
    state.on = false;
    state.pressed = true;
    EXPECT_EQ(LatchingFace(state, bounds, kept).face, QRect(4, 4, 93, 23));

    // Disabled: the face stays where the last drawing put it, none at all for a button never drawn enabled.
    state.enabled = false;
    EXPECT_EQ(LatchingFace(state, bounds, kept).face, QRect(4, 4, 93, 23));
    QRect never;
    EXPECT_TRUE(LatchingFace(state, bounds, never).face.isEmpty());
}

TEST(ButtonFaces, PushFaceShiftsInWhenHeldUnderThePointer) {
    const tv::Rect bounds = tv::Rect::FromSize(0, 0, 100, 30);
    PushState state{.faceColor = 0xD2D2D2, .buttonColor = 0xE1D646, .middle = 0x87812A, .dark = 0x5A561C};
    EXPECT_EQ(PushFace(state, bounds).face, QRect(3, 3, 94, 24));
    state.hover = state.pressed = true;
    const ButtonFacePlan held = PushFace(state, bounds);
    EXPECT_EQ(held.face, QRect(4, 4, 93, 23));
    EXPECT_EQ(held.faceColor, 0xFF46D6E1u);
    EXPECT_EQ(held.framePen, 0xFF1C565Au);
}

TEST(ButtonFaces, PictureInsetWhileHeld) {
    EXPECT_EQ(PictureInset(80, 80, true), 4);
    EXPECT_EQ(PictureInset(30, 30, true), 2);
    EXPECT_EQ(PictureInset(80, 80, false), 0);
}

TEST(ButtonFaces, RoundedOutlinesStayInsideTheirRectangle) {
    for (Corners c : {Corners::All, Corners::Bottom, Corners::Left, Corners::Top, Corners::Right}) {
        const QRectF box = RoundRectPath(3, 3, 94, 24, 4, c).boundingRect();
        EXPECT_NEAR(box.left(), 3, 1e-3);
        EXPECT_NEAR(box.right(), 97, 1e-3);
        EXPECT_NEAR(box.bottom(), 27, 1e-3);
    }
    // Only the top corners are round in the gloss: its bottom-left corner is square.
    EXPECT_TRUE(RoundRectPath(0, 0, 40, 20, 4, Corners::Top).contains(QPointF(0.2, 19.8)));
    EXPECT_FALSE(RoundRectPath(0, 0, 40, 20, 4, Corners::All).contains(QPointF(0.2, 19.8)));
}

}  // namespace
