// The endless selector's appearance: a round dial (flat with a gradient, a cylinder or a sphere) in a halo, optional
// tick marks around it, and a cursor (a circle or a triangle) at the cursor's angle. The dial is kept as an image
// between paints; only the cursor is drawn each time.
#pragma once

#include "platform/window/window.h"

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <array>

class QPainter;

namespace jov::controls {

enum SelectorForm { kCircleDial = 3, kCylinderDial = 4, kSphereDial = 11 };
enum CursorForm { kCircleCursor = 5, kTriangleCursor = 6 };
enum CursorStyle { kGradientCursor = 7, kFilledCursor = 8 };
enum TickStyle { kNoTicks = 0, kEvenTicks = 9, kGradedTicks = 10 };

// How a dial is laid out where the controls that draw it differ. The defaults are the endless selector's: a small
// selector narrows its margin to keep a dial, and the triangle's corners stand 0.1 rad beside the tip on a centre
// and at points rounded down to whole pixels.
struct SelectorShape {
    bool narrowMargin = true;
    double filledSpread = 0.1, gradientSpread = 0.1;  // half the angle between the triangle's corners, by style
    bool exactTriangle = false;                       // the centre at margin + dial / 2 and the corners unrounded
};

// Where things are for a control of `width` by `height` with the cursor at `angle` (radians, clockwise from the x
// axis): the dial's square, the sizes of cursor and marks, and the cursor's square, where a drag may start.
struct SelectorGeometry {
    int margin = 0, dial = 0, cursor = 0, mark = 0;
    int centerX = 0, centerY = 0;  // the cursor's centre
    tv::Rect cursorRect;
    std::array<QPointF, 3> triangle{};
    // The centre of the dial on both axes.
    double Center() const { return (2 * margin + dial) * 0.5; }
};
SelectorGeometry GeometryOf(int width, int height, int cursorForm, int cursorStyle, float angle,
                            const SelectorShape& shape = {});

// The angle of the point (x, y) about the dial's centre (c, c), in radians clockwise from the x axis, worked out in
// the quadrant the point lies in; `quadrant` (1 top left, 2 top right, 3 bottom left, 4 bottom right) tells which.
float MouseAngle(double x, double y, double c, int* quadrant = nullptr);

struct SelectorLook {
    QRgb background = 0;  // the page's colour
    QRgb dial = 0;
    QRgb halo = 0;  // the halo's centre colour
    QRgb cursor = 0;
    QRgb ticks = 0;
    int form = kCircleDial, cursorForm = kCircleCursor, cursorStyle = kGradientCursor;
    bool ticksVisible = true;
    int tickStyle = kNoTicks;
    // A gradient circle cursor is shade 2 on a sphere and a diagonal gradient on the other dials; plain, shade 2 on
    // every dial.
    bool plainGradientCursor = false;
};

// The three lighter shades of a dial colour (0xAARRGGBB): each channel v + 15 + 20k while below 241 - 20k, else 255.
std::array<QRgb, 3> ShadesOf(QRgb dial);

class SelectorFace {
public:
    void Paint(QPainter& painter, const tv::Rect& bounds, const SelectorLook& look, const SelectorGeometry& geometry);

private:
    struct DialKey {
        int width = 0, height = 0;
        qreal ratio = 0;
        QRgb background = 0, dial = 0, halo = 0, ticks = 0;
        int form = 0, tickStyle = 0;
        bool ticksVisible = false;
        bool operator==(const DialKey&) const = default;
    };
    DialKey key_;
    QImage dial_;
};

}  // namespace jov::controls
