// The digital indicator's appearance.
#include "components/indicators/JovTable/digital_face.h"

#include "components/indicators/common/look.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace jov::indicators {

namespace {

// The font made smaller when the text would not fit the panel: a clipped number reads as another number. Glyph
// widths do not scale exactly with the size, so the fit is checked again after each step.
QFont FittedFont(QFont font, const QString& text, const QRect& box, QPaintDevice* device) {
    for (int step = 0; step < 8; ++step) {
        const QFontMetricsF metrics(font, device);
        // The ink's bounds, so that an italic overhang counts, and a pixel to spare on each side.
        const QRectF ink = metrics.boundingRect(text);
        const double width = std::max(ink.width(), metrics.horizontalAdvance(text)) + 2;
        const double scale = std::min(box.width() / width, box.height() / metrics.height());
        if (scale >= 1.0 || font.pointSizeF() <= 1.0) break;
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(scale, 0.97)));
    }
    return font;
}

}  // namespace

void PaintDigitalFace(QPainter& p, const tv::Rect& bounds, const DigitalLook& look) {
    if (bounds.Width() <= 0 || bounds.Height() <= 0) return;
    PaintSunkenPanel(p, bounds, look.background);

    const int r = bounds.right, b = bounds.bottom;
    const QRect box(2, 2, r - 4, b - 4);
    if (box.isEmpty()) return;
    p.setFont(FittedFont(IndicatorFont(look.points, look.style), look.shown, box, p.device()));
    p.setPen(QColor::fromRgba(look.text));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, look.shown);
}

}  // namespace jov::indicators
