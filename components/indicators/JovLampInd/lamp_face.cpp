// The lamp's appearance.
#include "components/indicators/JovLampInd/lamp_face.h"

#include "platform/drawing/drawing.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace jov::indicators {

namespace {

// Paints the lamp as a background with four translucent layers over it, all shaped by the same
// ellipse or rectangle. LampFace::Paint turns away empty bounds, picks one of two cached faces and
// supplies PaintLamp as the callback that draws it from the origin at the given size. PaintLamp
// takes its shades from the look's colour through ReplaceFullBytes and sets their opacity with
// WithAlpha.
QColor WithAlpha(QRgb color, int alpha) {
    return QColor::fromRgba((color & 0xFFFFFF) | (static_cast<QRgb>(alpha) << 24));
}

// A gradient between two points, repeated beyond them.
QLinearGradient Tiled(QPointF from, QPointF to, QColor first, QColor second) {
    // Two equal points give no direction; a gradient of one pixel's length stands in.
    if (from == to) to = from + QPointF(1, 1);
    QLinearGradient g(from, to);
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    g.setSpread(QGradient::RepeatSpread);
    return g;
}

void PaintLamp(QPainter& p, int w, int h, const LampLook& look) {
    const auto figure = [&](double x, double y, double fw, double fh) {
        QPainterPath path;
        if (look.round)
            path.addEllipse(QRectF(x, y, fw, fh));
        else
            path.addRect(QRectF(x, y, fw, fh));
        return path;
    };
    const QRgb c = look.color;
    const QRgb c1 = ReplaceFullBytes(c, 99);
    const QRgb c4 = ReplaceFullBytes(c, 243);
    const int halfW = w / 2, halfH = h / 2;
    // Centres the glow, which is 0.4 of each side: at a width of 50 it starts at 25 - 10 = 15 and
    // is 20 wide, ending at 35.
    const double x = std::floor(halfW - 0.2 * w), y = std::floor(halfH - 0.2 * h);

    p.fillRect(QRectF(0, 0, w, h), tv::draw::Argb(look.background));
    // Glow, body, sheen, highlight.
    p.fillPath(figure(x, y, std::floor(0.4 * w), std::floor(0.4 * h)),
               Tiled({0, 0}, QPointF(w, h), WithAlpha(c1, 5), WithAlpha(c1, 25)));
    p.fillPath(figure(1, 1, w - 2, h - 2), Tiled({0, 0}, QPointF(w, h), WithAlpha(c, 120), WithAlpha(c1, 255)));
    p.fillPath(figure(-1, -1, w + 1, h + 1), Tiled({0, 0}, QPointF(std::floor(w / 5.0), std::floor(h / 5.0)),
                                                   tv::draw::Argb(0x00C8C8C8), tv::draw::Argb(0x0FE6E6E6)));
    p.fillPath(figure(x, y, std::floor(0.1 * w), std::floor(0.1 * h)),
               Tiled(QPointF(x, y), QPointF(std::floor(x + 0.1 * w), std::floor(y + 0.1 * w)),
                     tv::draw::Argb(0x64FFFFFF), WithAlpha(c4, 10)));
}

}  // namespace

// With 99, 0xFF00FF00 becomes 0xFF006300, a darker green. A colour without a byte of 255, such as
// 0xFFC0C0C0, comes back unchanged, so its layers differ in alpha alone.
QRgb ReplaceFullBytes(QRgb color, std::uint8_t replacement) {
    QRgb result = color & 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const QRgb byte = (color >> shift) & 0xFF;
        result |= (byte == 0xFF ? replacement : byte) << shift;
    }
    return result;
}

void LampFace::Paint(QPainter& p, const tv::Rect& bounds, const LampLook& look, bool lit) {
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    faces_[lit ? 1 : 0].Draw(p, QSize(w, h), look, [&](QPainter& face) { PaintLamp(face, w, h, look); });
}

}  // namespace jov::indicators
