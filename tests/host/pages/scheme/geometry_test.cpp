// The scheme's geometry: link curves, pin places and markers, and the visibility of blocks.
#include "host/pages/scheme/scheme_geometry.h"

#include <gtest/gtest.h>

namespace tv::scheme {
namespace {

using jov::PinSide;
using jov::PinType;

// Compares the geometry functions with points worked out by hand, without a window or a drawing
// surface. Link curves are taken as lists of control points, which PointsOf copies into a vector
// so that a failure concerns the whole curve. The pin tests go from a slot's side and height to an
// offset in the block and then to a place in the scene. The last tests check marker styles by pin
// type and which blocks count as visible.
std::vector<QPointF> PointsOf(const CurvePoints& c) {
    return {c.Points().begin(), c.Points().end()};
}

TEST(LinkCurveTest, ChoosesTheFormByTheEndsPositions) {
    struct Case {
        const char* what;
        QPointF a, b;
        // Four points are one cubic; seven are two cubics that share the fourth point, the
        // midpoint of the ends. The single cubic puts its handles at three quarters of the
        // horizontal distance, 75 of 100, while the joined form reaches a fixed 80 out of both
        // ends, as in 20 - 80 = -60.
        std::vector<QPointF> points;
    };
    const Case cases[] = {
        {"far to the right: cubic", {0, 0}, {100, 40}, {{0, 0}, {75, 0}, {25, 40}, {100, 40}}},
        {"close to the right", {0, 0}, {20, 40}, {{0, 0}, {80, 0}, {10, 20}, {10, 20}, {10, 20}, {-60, 40}, {20, 40}}},
        {"behind, far vertically: through the midpoint",
         {0, 0},
         {-100, 300},
         {{0, 0}, {80, 0}, {50, 150}, {-50, 150}, {-150, 150}, {-180, 300}, {-100, 300}}},
        {"behind, close, second end higher: loops up",
         {0, 0},
         {-100, 50},
         {{0, 0}, {80, 0}, {25, 100}, {-50, 25}, {-125, -50}, {-180, 50}, {-100, 50}}},
        {"behind, close, second end lower: loops down",
         {0, 0},
         {-100, -50},
         {{0, 0}, {80, 0}, {25, -100}, {-50, -25}, {-125, 50}, {-180, -50}, {-100, -50}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointsOf(LinkControlPoints(c.a, c.b, true)), c.points) << c.what;
}

TEST(LinkCurveTest, ALowerSidePinRoutesTheSameConstructionTurnedAQuarter) {
    // Downwards in the scene is forwards in the turned frame.
    const CurvePoints down = LinkControlPoints({10, 0}, {50, -200}, false);
    // The drop of 200 plays the part of the horizontal distance, so the handles lie 150 along it:
    // 0 - 150 = -150 below the first end and -200 + 150 = -50 above the second.
    const std::vector<QPointF> expected = {{10, 0}, {10, -150}, {50, -50}, {50, -200}};
    EXPECT_EQ(PointsOf(down), expected);
    EXPECT_EQ(LinkControlPoints({0, 0}, {0, 100}, false).count, 7);  // upwards loops out
}

TEST(LinkCurveTest, CurveRunsFromEndToEndThroughTheLabelPoint) {
    const CurvePoints cubic = LinkControlPoints({0, 0}, {200, 100}, true);
    const auto samples = EvaluateCurve(cubic);
    EXPECT_EQ(samples.front(), QPointF(0, 0));
    EXPECT_EQ(samples.back(), QPointF(200, 100));
    EXPECT_EQ(cubic.LabelPoint(), QPointF(100, 50));
    // The symmetric cubic passes through its label point at the middle parameter.
    const QPointF middle = (samples[18] + samples[19]) / 2;
    EXPECT_NEAR(middle.x(), 100, 3);
    EXPECT_NEAR(middle.y(), 50, 3);
    const CurvePoints looped = LinkControlPoints({0, 0}, {-100, 300}, true);
    // In the seven-point form the label sits on the joint of the two cubics, here the midpoint of
    // (0, 0) and (-100, 300).
    EXPECT_EQ(looped.LabelPoint(), QPointF(-50, 150));
    EXPECT_EQ(EvaluateCurve(looped).back(), QPointF(-100, 300));
}

TEST(PinGeometryTest, MarkersSitOnTheSideNamedBySlot) {
    // The slot's y is a fraction of the height and matters for the left and right sides: 0.25 * 80
    // = 20. Top and bottom pins sit at half the width, 31, whatever y says. A side number without
    // a place, such as 3, gives no offset, so callers must test the result.
    ContactSlot slot;
    slot.y = 0.25f;
    const std::pair<int, std::optional<QPointF>> cases[] = {{Number(PinSide::Left), QPointF(0, 20)},
                                                            {Number(PinSide::Right), QPointF(62, 20)},
                                                            {Number(PinSide::Top), QPointF(31, 80)},
                                                            {Number(PinSide::Bottom), QPointF(31, 0)},
                                                            {3, std::nullopt}};
    for (auto [side, at] : cases) {
        slot.side = side;
        EXPECT_EQ(PinOffset(slot, 62, 80), at) << side;
    }
}

TEST(PinGeometryTest, LinkEndsAndUsedPinsComeFromTheRecord) {
    CompRecord r;
    r.instanceRect = Rect::FromSize(100, -50, 62, 52);
    const int left = Number(PinSide::Left), input = Number(PinType::IN_SIGNAL);
    r.SetContact(1, "a", "", 1, 0.5f, Number(PinSide::Right), Number(PinType::OUT_SIGNAL), jov::kind::kInteger, false);
    r.SetContact(2, "b", "", 0, 0.25f, left, input, jov::kind::kInteger, false);
    r.SetContact(4, "d", "", 0, 0.75f, left, input, jov::kind::kInteger, false);  // after a gap: not drawn
    r.blockRect = r.instanceRect;
    // Counting stops at the first empty slot: pin 3 is not set, so pin 4 is left out although it
    // has data.
    EXPECT_EQ(UsedPins(r).size(), 2u);
    EXPECT_EQ(LinkEnd(r, *r.Contact(1)), QPointF(162, -24));
    // The rectangle spans -50 to 2 in y. The 0.25 passed to SetContact ends up 13 below the upper
    // edge, 2 - 0.25 * 52 = -11, while pin 1 at half height is at -24 from either edge.
    EXPECT_EQ(LinkEnd(r, *r.Contact(2)), QPointF(100, -11));  // y counts upwards from the lower edge
}

TEST(PinMarkerTest, TypesShareMarkersInPairs) {
    struct Case {
        int type;
        bool shown;
        const char* letter;
        bool square;
        ColorRef ring, disc;
    };
    const Case cases[] = {
        {Number(PinType::OUT_SIGNAL), true, "F", false, 0x008000, 0xA6FFA6},
        {Number(PinType::IN_SIGNAL), true, "F", false, 0x008000, 0xA6FFA6},
        {Number(PinType::IN_ALL), true, "...", false, 0x00DC00, 0xE8FFE8},
        {Number(PinType::OUT_MANAGE), true, "i", true, 0x30C4F4, 0xCDFAFF},
        {Number(PinType::IN_STRUCTURE), true, "S", false, 0x781478, 0xD278D2},
        {Number(PinType::OUT_POWER), false, "", false, 0, 0},
        {15, false, "", false, 0, 0},
        {0, false, "", false, 0, 0},
        {40, false, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        const PinMarker m = PinMarkerOf(c.type);
        EXPECT_EQ(m.shown, c.shown) << c.type;
        // For a type without a marker the remaining fields are not compared, so the zeros in those
        // rows say nothing about its colours.
        if (!c.shown) continue;
        EXPECT_STREQ(m.letter, c.letter) << c.type;
        EXPECT_EQ(m.square, c.square) << c.type;
        EXPECT_EQ(m.ring, FromColorRef(c.ring, 1)) << c.type;
        EXPECT_EQ(m.disc, FromColorRef(c.disc, 1)) << c.type;
    }
}

// The block's centre decides, not its overlap with the view. For this view the grown area runs
// from -10 to 110, with the minimum included and the maximum excluded: a centre at -10 is visible,
// one at 110 is not.
TEST(CullingTest, BlocksCountByTheirCentreInTheGrownArea) {
    const SceneArea view{0, 100, 0, 100};
    struct Case {
        Rect block;
        bool visible;
    };
    const Case cases[] = {
        {Rect::FromSize(40, 40, 20, 20), true},
        {Rect::FromSize(-21, 40, 20, 20), false},  // centre at -11, the area grown by 10 starts at -10
        {Rect::FromSize(99, 40, 20, 20), true},    // centre at 109, partly in view
        {Rect::FromSize(-20, 40, 20, 20), true},   // centre exactly on the grown minimum edge
        {Rect::FromSize(100, 40, 20, 20), false},  // centre exactly on the grown maximum edge
        {Rect::FromSize(40, 150, 20, 20), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBlockVisible(c.block, view), c.visible) << c.block.left << "," << c.block.top;
}

}  // namespace
}  // namespace tv::scheme
