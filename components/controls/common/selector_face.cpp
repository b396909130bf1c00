// The endless selector's appearance.
#include "components/controls/common/selector_face.h"

#include "platform/drawing/drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jov::controls {

namespace {

using tv::draw::Argb;

// Lays out and paints the endless selector in two layers. GeometryOf turns the control's size and
// the cursor's angle into pixel positions, and SelectorFace::Paint uses them to render the dial
// into a cached image and then draw the cursor over it. MouseAngle goes the other way, from a
// point to an angle in the same clockwise sense. The geometry handed to Paint has to be worked out
// for the same size and cursor settings as the bounds and the look, as nothing here compares them.
constexpr int kMargin = 20;

QColor Opaque(QRgb c) {
    return Argb(c | 0xFF000000);
}
QColor Clear(QRgb c) {
    return Argb(c & 0x00FFFFFF);
}

QPainterPath Ellipse(double x, double y, double w, double h) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

// A path gradient over an ellipse from `surround` at its edge to `centre` at `centre point`, in linear light.
void FillRadial(QPainter& p, const QPainterPath& path, QPointF center, QColor centerColor, QColor surround,
                QPointF focus = {0, 0}) {
    tv::draw::PathGradient g;
    g.path = path;
    g.center = center;
    g.centerColor = centerColor;
    g.surroundColor = surround;
    g.focusScales = focus;
    g.gammaCorrection = true;
    tv::draw::Fill(p, g);
}

// White at the top left corner of `rect`, the dial colour at its bottom right.
QLinearGradient Diagonal(const QRectF& rect, QRgb dial) {
    return tv::draw::LinearGradient(rect, Argb(0xFFFFFFFF), Opaque(dial), 45.0f, true);
}

void PaintDial(QPainter& p, const SelectorGeometry& g, const SelectorLook& look) {
    const int x0 = g.margin, d = g.dial;
    const auto shades = ShadesOf(look.dial);
    const QPointF middle(x0 + d / 2, x0 + d / 2);
    // The halo goes first and reaches 2 * margin wider than the dial, so the dial drawn next
    // covers its middle and leaves a ring.
    FillRadial(p, Ellipse(0, 0, d + 2 * x0, d + 2 * x0), middle, Opaque(look.halo), Clear(look.dial));
    const QRectF square(x0, x0, d, d);
    switch (look.form) {
        case kCylinderDial: {
            p.setPen(QPen(Opaque(look.dial), 1));
            p.setBrush(Opaque(look.dial));
            p.drawEllipse(square);
            const QPainterPath rim = Ellipse(x0 + 1, x0 + 1, d - 8, d - 8);
            const QPointF light(x0 + d / 4, x0 + d / 4);
            FillRadial(p, rim, light, Argb(0xE6FFFFFF), Clear(look.dial));
            FillRadial(p, rim, light, Argb(0xE6FFFFFF), Clear(look.dial), {0.5, 0.5});
            p.setPen(QPen(Argb(shades[1]), 1));
            p.setBrush(Argb(shades[0]));
            p.drawEllipse(QRectF(x0 + 5, x0 + 5, d - 10, d - 10));
            const QPainterPath top = Ellipse(x0 + 7, x0 + 7, d - 14, d - 14);
            FillRadial(p, top, middle, Argb(shades[2]), Argb(shades[0]));
            FillRadial(p, top, middle, Argb(shades[2]), Argb(shades[0]), {0.6, 0.6});
            p.strokePath(top, QPen(Argb(shades[0]), 1));
            break;
        }
        case kSphereDial:
            p.setPen(QPen(Opaque(look.dial), 1));
            p.setBrush(Opaque(look.dial));
            p.drawEllipse(square);
            FillRadial(p, Ellipse(x0, x0, d, d), middle, Argb(0xFFFFFFFF), Clear(look.dial));
            break;
        case kCircleDial: {
            const QLinearGradient gradient = Diagonal(square, look.dial);
            p.setBrush(gradient);
            p.setPen(QPen(QBrush(gradient), 1));
            p.drawEllipse(square);
            break;
        }
        default:
            break;
    }
    if (!look.ticksVisible || (look.tickStyle != kEvenTicks && look.tickStyle != kGradedTicks)) return;
    const double cx = x0 + d / 2, inner = d / 2 + 3, outer = cx - 5;
    // The shortest graded tick ends 8 pixels short of outer and must still lie beyond inner, which
    // holds from a margin of 17 up. With margin 20 and dial 60, inner is 33 and outer 45.
    if (outer - 8 <= inner) return;  // a margin too narrow for ticks
    const QPen pen(Opaque(look.ticks), 1);
    int i = 0;
    for (float a = 0; a < 6.28f; a += 0.3925f, ++i) {
        double reach = outer;
        // Each fourth tick keeps its full length, the even ones between lose 4 pixels and the odd
        // ones 8. With inner 33 and outer 45 the lengths go 12, 4, 8, 4 and repeat.
        if (look.tickStyle == kGradedTicks && i % 4 != 0) reach = i % 2 == 0 ? outer - 4 : outer - 8;
        tv::draw::DrawLine(p, pen, QPointF(cx + inner * std::cos(a), cx + inner * std::sin(a)),
                           QPointF(cx + reach * std::cos(a), cx + reach * std::sin(a)));
    }
}

void PaintCursor(QPainter& p, const SelectorGeometry& g, const SelectorLook& look) {
    const auto shades = ShadesOf(look.dial);
    if (look.cursorForm == kTriangleCursor) {
        p.setPen(QPen(Argb(shades[1]), 1));
        p.setBrush(look.cursorStyle == kFilledCursor ? Opaque(look.cursor) : Argb(shades[2]));
        p.drawPolygon(g.triangle.data(), 3);
        return;
    }
    // A triangle has already returned, so this test skips only a circle of no size.
    if (g.cursor <= 0) return;
    const QRectF circle(g.cursorRect.left, g.cursorRect.top, g.cursor, g.cursor);
    if (look.cursorStyle == kFilledCursor) {
        p.setPen(QPen(Argb(shades[1]), 2));
        p.setBrush(Opaque(look.cursor));
    } else {
        p.setPen(Qt::NoPen);
        if (look.form == kSphereDial || look.plainGradientCursor)
            p.setBrush(Argb(shades[1]));
        else
            p.setBrush(Diagonal(circle, look.dial));
    }
    p.drawEllipse(circle);
}

}  // namespace

// Works out a counter-clockwise angle e by quadrant and returns it negated, because y grows
// downwards. A point up and right at 45 degrees gives e = 1.57 - 0.785 and returns -0.785. Results
// run from just under 1.57 through 0 to about -4.71, so a pointer passing straight below the
// centre jumps by nearly a full turn between quadrants 4 and 3. A caller can use quadrant to tell
// that jump from a real move.
float MouseAngle(double x, double y, double c, int* quadrant) {
    double e;
    int q;
    if (y < c && x > c) {
        q = 2;
        e = 1.57 - std::atan((x - c) / (c - y));
    } else if (y < c) {
        q = 1;
        // A point straight above the centre comes here too: the division gives infinity, atan
        // gives half pi and e is about 1.57, in line with the branch above.
        e = 3.14 - std::atan((c - y) / (c - x));
    } else if (x > c) {
        q = 4;
        e = -std::atan((y - c) / (x - c));
    } else {
        q = 3;
        e = 4.71 - std::atan((c - x) / (y - c));
    }
    if (quadrant != nullptr) *quadrant = q;
    return static_cast<float>(-e);
}

std::array<QRgb, 3> ShadesOf(QRgb dial) {
    std::array<QRgb, 3> shades{};
    for (int k = 0; k < 3; ++k) {
        // The limit keeps the sum within 255: for k = 0, 240 becomes 255 and anything higher is
        // set to 255. A channel of 55 becomes 70, 90 and 110 in the three shades.
        auto lift = [k](int v) { return v < 241 - 20 * k ? v + 15 + 20 * k : 255; };
        shades[static_cast<std::size_t>(k)] = qRgb(lift(qRed(dial)), lift(qGreen(dial)), lift(qBlue(dial)));
    }
    return shades;
}

SelectorGeometry GeometryOf(int width, int height, int cursorForm, int cursorStyle, float angle,
                            const SelectorShape& shape) {
    SelectorGeometry g;
    const int side = std::max(0, std::min(width, height));
    const auto cursorOn = [&](int dial) {
        return std::max(
            0, cursorStyle == kGradientCursor && cursorForm == kCircleCursor ? (dial - 14) / 6 : (dial - 14) / 10);
    };
    // The margin holds the halo and the ticks. Only a selector too small to keep a cursor inside the full margin
    // narrows it, so that it still has a dial and a cursor a drag can start from.
    g.margin = kMargin;
    // At side 59 the full margin leaves a dial of 19 and a gradient circle of 5 / 6 = 0, so the
    // margin becomes 59 * 2 / 15 = 7, the dial 45 and the cursor 5. At side 60 the cursor is 1 and
    // the margin stays 20.
    if (shape.narrowMargin && cursorOn(side - 2 * kMargin) == 0) g.margin = std::min(kMargin, side * 2 / 15);
    g.dial = std::max(0, side - 2 * g.margin);
    const int d = g.dial;
    g.cursor = cursorOn(d);
    g.mark = std::max(0, (d - 14) / 9);
    const int c = g.cursor, t = g.mark;
    const double ca = std::cos(angle), sa = std::sin(angle);
    if (cursorForm == kTriangleCursor) {
        const double cx = shape.exactTriangle ? g.margin + d * 0.5 : static_cast<int>(d * 0.5 + g.margin);
        const int r = static_cast<int>((d - 20) * 0.5), r1 = static_cast<int>(r - c * 0.5);
        g.centerX = static_cast<int>((r1 - t / 2) * ca + cx);
        g.centerY = static_cast<int>((r - t * 0.5 - t / 2) * sa + cx);
        // Two corners lie at radius a and the tip at b, further out, so the triangle points away
        // from the centre. A filled triangle at side 100 has r1 = 18 and t = 5, which gives 13 and
        // 20.
        const double a = r1 - t, b = r1 + t / 2;
        const double spread = cursorStyle == kFilledCursor ? shape.filledSpread : shape.gradientSpread;
        auto at = [&](double radius, double phi) {
            const QPointF p(cx + radius * std::cos(phi), cx + radius * std::sin(phi));
            return shape.exactTriangle ? p : QPointF(static_cast<int>(p.x()), static_cast<int>(p.y()));
        };
        g.triangle = {at(a, angle - spread), at(b, angle), at(a, angle + spread)};
        g.cursorRect = tv::Rect::FromSize(g.centerX - c / 2, g.centerY - c / 2, c, c);
    } else {
        const int r = (d - 20) / 2, h = c / 2, cx = d / 2 + g.margin;
        // At side 100 and angle 0 a gradient circle has r = 20, h = 3 and cx = 50, so its centre
        // is (67, 50) and its square starts at (64, 47) with size 7.
        g.centerX = static_cast<int>(ca * (r - h) + cx);
        g.centerY = static_cast<int>(sa * (r - t / 2) + cx);
        g.cursorRect = tv::Rect::FromSize(g.centerX - h, g.centerY - h, c, c);
    }
    return g;
}

void SelectorFace::Paint(QPainter& p, const tv::Rect& bounds, const SelectorLook& look, const SelectorGeometry& g) {
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    const qreal ratio = p.device()->devicePixelRatioF();
    // The cursor's angle and colour stay out of the key, so turning the cursor reuses the dial
    // image.
    const DialKey key{w,         h,          ratio,     look.background, look.dial,
                      look.halo, look.ticks, look.form, look.tickStyle,  look.ticksVisible};
    if (dial_.isNull() || !(key == key_)) {
        key_ = key;
        // Sized in device pixels and rounded up, so a width of 101 at ratio 1.25 gets 127 and the
        // last column is not lost.
        dial_ = QImage(QSize(static_cast<int>(std::ceil(w * ratio)), static_cast<int>(std::ceil(h * ratio))),
                       QImage::Format_ARGB32_Premultiplied);
        dial_.setDevicePixelRatio(ratio);
        dial_.fill(Opaque(look.background));
        QPainter dp(&dial_);
        dp.setRenderHint(QPainter::Antialiasing);
        if (g.dial > 0) PaintDial(dp, g, look);
    }
    p.drawImage(QPointF(0, 0), dial_);
    if (g.dial > 0) PaintCursor(p, g, look);
}

}  // namespace jov::controls
