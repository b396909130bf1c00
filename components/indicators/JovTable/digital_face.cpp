// The digital indicator's appearance.
#include "components/indicators/JovTable/digital_face.h"

#include "components/indicators/common/look.h"

#include <QPainter>

#include <algorithm>

namespace jov::indicators {

namespace {

// A one-pixel line through the centres of the pixels it names, so that it stays sharp with antialiasing on and at
// any pixel ratio.
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

}  // namespace

void PaintDigitalFace(QPainter& p, const tv::Rect& bounds, const DigitalLook& look) {
    const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const int x0 = l - 1, y0 = t - 1, w = r - l + 1, h = b - t + 1;
    if (w <= 1 || h <= 1) return;
    p.fillRect(QRect(x0, y0, w, h), QColor::fromRgba(look.background));

    // The panel's shadowed edge, then its lit bottom and right edges over it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0x96000000), 1));
    p.drawRect(QRectF(x0 + 3 + 0.5, y0 + 3 + 0.5, w - 5, h - 5));
    p.setPen(QPen(QColor::fromRgba(0xE6FFFFFF), 1));
    Line(p, x0 + 2, b - 2, r - 2, b - 2);
    Line(p, r - 2, y0 + 2, r - 2, b - 2);
    p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), 1));
    Line(p, x0 + 1, b - 1, r - 1, b - 1);
    Line(p, r - 1, y0 + 1, r - 1, b - 1);

    const QRect box(2, 2, r - 4, b - 4);
    if (box.isEmpty()) return;
    p.setFont(FittedFont(IndicatorFont(look.points, look.style), look.shown, box, p.device()));
    p.setPen(QColor::fromRgba(look.text));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, look.shown);
}

}  // namespace jov::indicators
