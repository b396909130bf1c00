// The digital indicator's appearance.
#include "components/indicators/JovTable/digital_face.h"

#include "components/indicators/common/look.h"

#include <QPainter>

namespace jov::indicators {

void PaintDigitalFace(QPainter& p, const tv::Rect& bounds, const DigitalLook& look) {
    if (bounds.Width() <= 0 || bounds.Height() <= 0) return;
    PaintSunkenPanel(p, bounds, look.background);

    const int r = bounds.right, b = bounds.bottom;
    // The width and height are taken from the right and bottom edges, which assumes bounds that
    // start at 0, 0: a 100 by 40 panel gives a 96 by 36 box with 2 pixels free all round.
    const QRect box(2, 2, r - 4, b - 4);
    if (box.isEmpty()) return;
    // The font is fitted to this very text.
    p.setFont(FittedFont(IndicatorFont(look.points, look.style), look.shown, box, p.device()));
    p.setPen(QColor::fromRgba(look.text));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, look.shown);
}

}  // namespace jov::indicators
