// The scheme camera: pixel and scene conversions with y upwards, zoom about a point, the drag pan and the grid.
#include "host/pages/scheme/scheme_camera.h"

#include <gtest/gtest.h>

namespace tv::scheme {
namespace {

// Checks the camera by plain arithmetic on an 800 by 600 window, whose middle pixel (400, 300)
// shows the scene origin while the pan is zero. MakeCamera sets the size, zoom level and pan, and
// the tests then compare conversions after zooming, dragging, centring and fitting. The pan is in
// pixels, so its effect in scene units shrinks as the zoom grows.
Camera MakeCamera(int level, QPointF pan) {
    Camera c;
    c.Resize(800, 600);
    c.SetZoomLevel(level);
    c.SetPan(pan);
    return c;
}

void ExpectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-4);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-4);
}

TEST(CameraTest, ConvertsWindowPixelsToSceneUnitsWithYUpwards) {
    const Camera plain = MakeCamera(kDefaultZoomLevel, {});
    ExpectNear(plain.ToScene({400, 300}), {0, 0});
    ExpectNear(plain.ToScene({500, 200}), {100, 100});  // right and up on the screen
    // Scene x is (px - 400 + pan x) / zoom and scene y is (300 - py - pan y) / zoom. Pixel (0, 0)
    // gives (-400 + 50) / 2 = -175 and (300 + 20) / 2 = 160.
    const Camera moved = MakeCamera(7, {50, -20});      // zoom 2
    ExpectNear(moved.ToScene({400, 300}), {25, 10});
    ExpectNear(moved.ToScene({0, 0}), {-175, 160});
    for (QPointF p : {QPointF(0, 0), QPointF(123.5, 456), QPointF(800, 600)})
        ExpectNear(moved.ToWindow(moved.ToScene(p)), p);
}

TEST(CameraTest, VisibleAreaIsWhatTheCornersShow) {
    const Camera c = MakeCamera(3, {-40, 70});
    const SceneArea a = c.VisibleArea();
    ExpectNear({a.xMin, a.yMax}, c.ToScene({0, 0}));
    ExpectNear({a.xMax, a.yMin}, c.ToScene({800, 600}));
}

TEST(CameraTest, ZoomAboutAPointKeepsThatScenePointUnderIt) {
    for (int to : {0, 2, 4, 6, 10}) {
        Camera c = MakeCamera(kDefaultZoomLevel, {30, -15});
        const QPointF cursor(620, 110);
        const QPointF before = c.ToScene(cursor);
        // The cursor shows (250, 205). To hold that point at zoom 5 the pan has to go from (30,
        // -15) to (1030, -835).
        c.ZoomAbout(cursor, to);
        EXPECT_FLOAT_EQ(c.Zoom(), kZoomLevels[to]);
        ExpectNear(c.ToScene(cursor), before);
    }
}

TEST(CameraTest, ZoomStaysWithinTheTable) {
    Camera c = MakeCamera(10, {});
    c.ZoomAbout({0, 0}, 11);
    EXPECT_FLOAT_EQ(c.Zoom(), 5.0f);
    // The level is clamped, not refused: -1 arrives at zoom 5 and leads to the smallest step.
    c.SetZoomLevel(-1);
    EXPECT_FLOAT_EQ(c.Zoom(), 0.0625f);
}

TEST(CameraTest, SuccessiveDragsAddUpInsteadOfJumpingBack) {
    Camera c = MakeCamera(kDefaultZoomLevel, {});
    const QPointF grabbed = c.ToScene({100, 100});
    c.BeginDrag({100, 100});
    c.DragTo({150, 80});
    ExpectNear(c.ToScene({150, 80}), grabbed);  // the grabbed point follows the mouse
    c.EndDrag();
    c.BeginDrag({0, 0});
    c.DragTo({10, 5});
    // The pan moves against the mouse: the first drag of (50, -20) makes it (-50, 20), and the
    // second, of (10, 5), starts from there.
    ExpectNear(c.Pan(), {-60, 15});
}

TEST(CameraTest, CentreOnPutsTheScenePointInTheMiddleAtTheDefaultZoom) {
    Camera c = MakeCamera(9, {});
    c.CentreOn({300, -200});
    EXPECT_EQ(c.ZoomLevel(), kDefaultZoomLevel);
    ExpectNear(c.ToScene({400, 300}), {300, -200});
}

TEST(CameraTest, FitChoosesTheGreatestStepBelowTheFitAndCentresTheArea) {
    struct Case {
        SceneArea area;
        float zoom;
    } cases[] = {
        {{0, 1000, 0, 500}, 0.75f},         // fits at 0.8, between 0.75 and 1.0
        {{-100, 100, -75, 75}, 3.0f},       // fits at exactly 4: the step below
        {{0, 20000, 0, 10}, 0.0625f},       // fits at 0.04: the least step
        {{200, 200, -30, 270}, 1.5f},       // no width: the height decides (2.0)
        {{-2400, -800, 100, 1300}, 0.25f},  // fits at 0.5 by both sides
    };
    for (const Case& c : cases) {
        // The fit is the smaller of 800 / width and 600 / height, 0.8 and 1.2 in the first case.
        // The odd starting pan shows that Fit replaces it.
        Camera camera = MakeCamera(kDefaultZoomLevel, {13, 17});
        camera.Fit(c.area);
        EXPECT_FLOAT_EQ(camera.Zoom(), c.zoom) << c.area.xMin << ".." << c.area.xMax;
        ExpectNear(camera.ToScene({400, 300}), {(c.area.xMin + c.area.xMax) / 2, (c.area.yMin + c.area.yMax) / 2});
    }
    // A single point changes nothing.
    Camera camera = MakeCamera(7, {13, 17});
    camera.Fit({50, 50, 60, 60});
    EXPECT_EQ(camera.ZoomLevel(), 7);
    ExpectNear(camera.Pan(), {13, 17});
}

TEST(CameraTest, GridSpacingFollowsTheTwoSmallestZooms) {
    // 0.1251 still counts as 0.125 but 0.13 does not, so the match has a small margin. Both wide
    // spacings come to 125 pixels: 1000 * 0.125 and 2000 * 0.0625.
    const std::pair<float, int> cases[] = {{0.125f, 1000}, {0.1251f, 1000}, {0.0625f, 2000}, {0.25f, 250},
                                           {1.0f, 250},    {0.13f, 250},    {5.0f, 250}};
    for (auto [zoom, spacing] : cases)
        EXPECT_EQ(GridSpacing(zoom), spacing) << zoom;
}

}  // namespace
}  // namespace tv::scheme
