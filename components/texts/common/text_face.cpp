// Drawing a text in a rectangle over its background, aligned by name, with an optional etched frame.
#include "components/texts/common/text_face.h"

#include "components/indicators/common/look.h"

#include <QFontMetricsF>
#include <QPainter>

namespace jov::texts {

namespace {
constexpr QRgb kDarkPen = 0x96000000, kLightPenA = 0xE6FFFFFF, kLightPenB = 0xC8FFFFFF;
}

HAlign AlignmentFromText(const QString& text) {
    if (text == u"Align left") return HAlign::Left;
    if (text == u"Middle") return HAlign::Centre;
    return HAlign::Right;
}

void PaintEtchedFrame(QPainter& painter, int w, int h, const QRect& outline, int start) {
    painter.save();
    // One-pixel lines on whole pixels, as the frame is meant to look etched rather than blurred.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(kDarkPen), 1));
    painter.drawRect(outline);
    painter.setPen(QPen(QColor::fromRgba(kLightPenA), 1));
    painter.drawLine(start, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, start, w - 2, h - 2);
    painter.setPen(QPen(QColor::fromRgba(kLightPenB), 1));
    painter.drawLine(start - 1, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, start - 1, w - 1, h - 1);
    painter.restore();
}

void DrawPlainText(QPainter& painter, const QRectF& layout, const QString& text, QRgb color, double points,
                   std::int32_t style, HAlign align) {
    if (points < 1 || text.isEmpty() || layout.width() <= 0 || layout.height() <= 0) return;
    const Qt::Alignment horizontal = align == HAlign::Left     ? Qt::AlignLeft
                                     : align == HAlign::Centre ? Qt::AlignHCenter
                                                               : Qt::AlignRight;
    painter.save();
    const QFont font = jov::indicators::IndicatorFont(points, style);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(color | 0xFF000000));
    const int flags = static_cast<int>(horizontal | Qt::AlignVCenter);
    // Long text wraps at word boundaries while the lines fit the height; where they would not, one line ends in an
    // ellipsis rather than showing halves of two.
    const QFontMetricsF metrics(font, painter.device());
    const QRectF wrapped = metrics.boundingRect(layout, flags | Qt::TextWordWrap, text);
    // The flags form of drawText never interprets markup or mnemonics, so a pin's text shows as it came.
    if (wrapped.height() <= layout.height() + 0.5 && wrapped.width() <= layout.width() + 0.5) {
        painter.drawText(layout, flags | Qt::TextWordWrap, text);
    } else {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter.drawText(layout, flags, metrics.elidedText(line, Qt::ElideRight, layout.width()));
    }
    painter.restore();
}

void PaintTextPanel(QPainter& painter, const tv::Rect& bounds, const TextLook& look) {
    const int w = bounds.right, h = bounds.bottom;
    const QColor fill = QColor::fromRgba(look.fill | 0xFF000000);
    if (look.frame) {
        painter.fillRect(QRect(-1, -1, w + 1, h + 1), fill);
        PaintEtchedFrame(painter, w, h, QRect(2, 2, w - 4, h - 4), 1);
    } else {
        painter.fillRect(QRect(0, 0, w, h), fill);
    }
    DrawPlainText(painter, QRectF(2, 2, w - 4, h - 4), look.text, look.textColor, look.points, look.style, look.align);
}

}  // namespace jov::texts
