// The toggle switch's appearance: a round plate with a lever that points down when off and up when on, its shapes
// placed at fractions of the control's size.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QRgb>

#include <array>

class QPainter;

namespace jov::controls {

struct SwitchGeometry {
    QRectF plate;  // the plate's ellipse
    QRectF pivot;  // the lever's pivot arc: its ellipse, start and sweep in clockwise degrees
    float pivotStart = 0, pivotSweep = 0;
    QLineF leverLeft, leverRight;      // the lever's sides, from its foot to the pivot and back
    std::array<QPointF, 4> leverFoot;  // a Bézier curve closing the lever
    QLineF shadowStart, shadowEnd;     // the shadow the lever casts on the plate: two lines and a curve between
    std::array<QPointF, 4> shadowCurve;
};

// The shapes for a client area of `width` by `height` in the given state; values in float, as they are drawn.
SwitchGeometry SwitchShape(int width, int height, bool on);

// Draws the switch: background, plate, shadow and lever in `color` (opaque ARGB).
void PaintSwitchFace(QPainter& painter, const SwitchGeometry& shape, int width, int height, bool on, QRgb background,
                     QRgb color);

}  // namespace jov::controls
