// The toggle switch's appearance.
#include "components/controls/JovSwitchUpDown/switch_face.h"

#include "platform/drawing/drawing.h"

#include <QPainter>
#include <QPainterPath>

namespace jov::controls {

namespace {

// Rounds through single precision although QPointF stores doubles, so points computed from the
// same expression still meet exactly.
QPointF P(double x, double y) {
    return QPointF(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

SwitchGeometry SwitchShape(int width, int height, bool on) {
    const double W = width, H = height;
    // Off, the lever hangs below the pivot; on, it is mirrored about the middle.
    auto y = [&](double fraction) { return on ? H - fraction * H : fraction * H; };
    SwitchGeometry g;
    // Integer division keeps the plate and pivot on whole pixels: 70 by 70 gives a plate at (25,
    // 25) sized 20 by 20. A side under 7 leaves the plate empty, and one under 10 the pivot.
    g.plate = QRectF(width / 2 - width / 7, height / 2 - height / 7, (width / 7) * 2, (height / 7) * 2);
    g.pivot = QRectF(width / 2 - width / 10, height / 2 - height / 10, (width / 10) * 2, (height / 10) * 2);
    // Both arcs run from the pivot's left point to its right, where leverRight starts: clockwise
    // over the top when off, the other way under the bottom when on, so the arc lies opposite the
    // lever.
    g.pivotStart = g.pivotSweep = on ? -180.0f : 180.0f;
    g.leverLeft = QLineF(P(0.371 * W, y(0.793)), P(0.4 * W, y(0.501)));
    g.leverRight = QLineF(P(0.6 * W, y(0.501)), P(0.637 * W, y(0.793)));
    if (on) {
        // Starts where leverRight ends and finishes where leverLeft begins, which closes the lever
        // without a closeSubpath. The control points bulge past the foot: at height 70 the foot is
        // at 14.49 and they are at about 3.39.
        g.leverFoot = {P(0.637 * W, H - 0.793 * H), P(0.637 * W, H - 0.793 * 1.2 * H),
                       P(0.637 * W / 1.9, H - 0.793 * 1.2 * H), P(0.371 * W, H - 0.793 * H)};
        g.shadowStart = QLineF(P(0.395 * W, 0.5 * H), P(0.5 * W, 0.75 * H));
        g.shadowCurve = {P(0.5 * W, 0.75 * H), P(0.65 * W, 0.8 * H), P(0.75 * W, 0.8 * H), P(0.766 * W, 0.7 * H)};
        g.shadowEnd = QLineF(P(0.766 * W, 0.7 * H), P(0.59 * W, 0.47 * H));
    } else {
        g.leverFoot = {P(0.637 * W, 0.793 * H), P(0.639 * W, 0.793 * 1.2 * H), P(0.637 * W / 1.9, 0.793 * 1.2 * H),
                       P(0.371 * W, 0.793 * H)};
        g.shadowStart = QLineF(P(0.5 * W, 0.8 * H), P(0.6 * W, 0.943 * H));
        g.shadowCurve = {P(0.6 * W, 0.943 * H), P(W / 1.6, H), P(W / 1.3, H), P(0.766 * W, 0.943 * H)};
        g.shadowEnd = QLineF(P(0.766 * W, 0.943 * H), P(0.59 * W, 0.47 * H));
    }
    return g;
}

namespace {

void Line(QPainterPath& path, const QLineF& line) {
    if (path.elementCount() == 0)
        path.moveTo(line.p1());
    else
        path.lineTo(line.p1());
    path.lineTo(line.p2());
}

// Needs a path that already has a point, since lineTo on an empty one would start from (0, 0).
void Bezier(QPainterPath& path, const std::array<QPointF, 4>& c) {
    path.lineTo(c[0]);
    path.cubicTo(c[1], c[2], c[3]);
}

}  // namespace

// `width`, `height` and `on` must be the values `g` was built with: the shade and light centres
// are worked out from them again or chosen by them.
void PaintSwitchFace(QPainter& p, const SwitchGeometry& g, int width, int height, bool on, QRgb background,
                     QRgb color) {
    p.fillRect(QRect(-1, -1, width + 2, height + 2), QColor::fromRgba(background));
    p.save();
    p.translate(0.5, 0.5);
    const QPen pen(tv::draw::Argb(0xFF050505), 1);

    // The plate, shaded from light grey at the top left to the colour at the bottom right.
    const QRect plate = g.plate.toRect();
    if (plate.width() > 0 && plate.height() > 0) {
        QPainterPath ellipse;
        ellipse.addEllipse(plate);
        p.fillPath(ellipse, tv::draw::LinearGradient(plate, tv::draw::Argb(0xFFE1E1E1), QColor::fromRgba(color), 45,
                                                     true, tv::draw::Wrap::Tile));
    }

    // The shadow, darkest near the lever's foot.
    QPainterPath shadow;
    Line(shadow, g.shadowStart);
    Bezier(shadow, g.shadowCurve);
    Line(shadow, g.shadowEnd);
    shadow.closeSubpath();
    if (!shadow.boundingRect().isEmpty()) {
        tv::draw::PathGradient shade =
            tv::draw::PathGradient::Over(shadow, tv::draw::Argb(0x82808080), tv::draw::Argb(0x1EBBBBBB));
        // Truncated to whole pixels and the same in both states: (41, 46) for 70 by 70.
        shade.center = QPointF(static_cast<int>(width / 1.7), static_cast<int>(height / 1.5));
        shade.gammaCorrection = true;
        tv::draw::Fill(p, shade);
    }

    // The lever, lit from a point near its top; its pivot arc is outlined.
    QPainterPath lever;
    // The order matters: foot to pivot, across the arc, back to the foot, then the curve. Another
    // order would make the joining lines cross the lever.
    Line(lever, g.leverLeft);
    tv::draw::AddArc(lever, g.pivot, g.pivotStart, g.pivotSweep);
    Line(lever, g.leverRight);
    Bezier(lever, g.leverFoot);
    if (!g.pivot.isEmpty()) p.strokePath(tv::draw::Arc(g.pivot, g.pivotStart, g.pivotSweep), pen);
    if (!lever.boundingRect().isEmpty()) {
        tv::draw::PathGradient light =
            tv::draw::PathGradient::Over(lever, tv::draw::Argb(0xFFE1E1E1), QColor::fromRgba(color));
        light.gammaCorrection = true;
        const QLineF& side = g.leverLeft;
        // The light sits at the upper end in either state. At 70 by 70 that is (28, 5) by the
        // raised foot when on, and (31, 35) by the pivot when off.
        if (on) {
            light.center = QPointF(static_cast<int>(side.x1() * 1.1), static_cast<int>(side.y1() / 2.5));
            light.focusScales = QPointF(0.4, 0.1);
        } else {
            light.center = QPointF(static_cast<int>(side.x1() * 1.2), static_cast<int>(side.y2()));
            light.focusScales = QPointF(0.2, 0.6);
        }
        tv::draw::Fill(p, light);
    }
    p.restore();
}

}  // namespace jov::controls
