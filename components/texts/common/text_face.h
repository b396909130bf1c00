// The text drawing that the label, the static text, the tooltip and the block share: plain text in a rectangle,
// aligned by name, over a filled background with an optional etched frame.
#pragma once

#include "platform/window/window.h"

#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>

class QPainter;

namespace jov::texts {

enum class HAlign { Left, Centre, Right };

// "Align left" (exact case) aligns left, "Middle" centres, any other text (the list names "Right edge") right.
HAlign AlignmentFromText(const QString& text);

// What one text panel shows.
struct TextLook {
    QString text;
    QRgb textColor = 0xFF000000;
    QRgb fill = 0xFFFFFFFF;
    bool frame = false;
    double points = 12;
    std::int32_t style = 0;  // the style bits of FontStyleFromName
    HAlign align = HAlign::Left;
};

// The etched frame: `outline` drawn with the dark pen, then two light pens along the bottom and the right edge of
// the area w x h, the first from `start`, the second from `start - 1`.
void PaintEtchedFrame(QPainter& painter, int w, int h, const QRect& outline, int start);

// The text as plain text (never read as markup) in `layout`, aligned horizontally, centred vertically and wrapped
// at word boundaries, in Arial of `points` with the style bits; a text whose lines would not fit shows as one line
// cut with an ellipsis. A size below one point draws nothing.
void DrawPlainText(QPainter& painter, const QRectF& layout, const QString& text, QRgb color, double points,
                   std::int32_t style, HAlign align);

// The label's panel: with a frame, the background over (-1, -1, w + 1, h + 1) and the etched frame inside; without,
// the background over the area; then the text in (2, 2, w - 4, h - 4).
void PaintTextPanel(QPainter& painter, const tv::Rect& bounds, const TextLook& look);

}  // namespace jov::texts
