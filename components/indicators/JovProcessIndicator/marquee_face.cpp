// The process indicator's bar.
#include "components/indicators/JovProcessIndicator/marquee_face.h"

#include "platform/drawing/drawing.h"

#include <QPainter>

#include <algorithm>

namespace jov::indicators {

namespace {

using tv::draw::Argb;

// Everything is drawn from the origin in the trough's own coordinates, because this fills the
// picture that MarqueeFace::Paint keeps and not the caller's painter.
void PaintTrough(QPainter& p, int w, int h, bool enabled) {
    p.fillRect(QRectF(0, 0, w, h), Argb(enabled ? 0xFFE6E6E6 : 0xFFF0F0F0));
    // The shading is translucent over the base grey, so one gradient serves both the enabled and
    // the disabled trough.
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, Argb(0x30000000));
    shade.setColorAt(0.35, Argb(0x00000000));
    shade.setColorAt(1, Argb(0x18FFFFFF));
    p.fillRect(QRectF(1, 1, w - 2, h - 2), shade);
    // A sunken border: dark above and to the left, light below and to the right.
    p.setPen(QPen(Argb(enabled ? 0xFF8A8A8A : 0xFFB4B4B4), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the 1-pixel pen on whole pixels: for w = 100 the outline runs
    // from 0.5 to 99.5 and covers pixel columns 0 and 99.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

}  // namespace

int MarqueeBlockWidth(int width) {
    // A quarter of the bar, but at least 8 pixels: 200 gives 50, 20 gives 8.
    return std::max(8, width / 4);
}

int MarqueeStep(int width) {
    // The minimum keeps narrow bars moving, since the integer division gives 1 at width 60 and 0
    // below 40.
    return std::max(2, width / 40);
}

void MarqueeFace::Paint(QPainter& p, const tv::Rect& bounds, bool enabled, bool sliding, int position) {
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    trough_.Draw(p, QSize(w, h), enabled, [&](QPainter& trough) { PaintTrough(trough, w, h, enabled); });
    // A bar of 2 pixels or less has no room inside its border.
    if (!sliding || w <= 2 || h <= 2) return;
    const double block = MarqueeBlockWidth(w);
    // A glowing block that fades out at both ends, clipped to the inside of the border.
    const QRectF inside(1, 1, w - 2, h - 2);
    // The gradient moves with the block. With a block of 50 at position 30 it fades in from 30 to
    // 45, is solid to 65 and is gone at 80.
    QLinearGradient across(position, 0, position + block, 0);
    across.setColorAt(0, Argb(0x0006B025));
    across.setColorAt(0.3, Argb(0xFF06B025));
    across.setColorAt(0.7, Argb(0xFF06B025));
    across.setColorAt(1, Argb(0x0006B025));
    // The position can be negative or near the right end, so the block is clipped; save and
    // restore keep that clip from staying on the caller's painter.
    p.save();
    p.setClipRect(inside);
    p.fillRect(QRectF(position, 1, block, h - 2), across);
    QLinearGradient gloss(0, 1, 0, h - 1);
    gloss.setColorAt(0, Argb(0x70FFFFFF));
    gloss.setColorAt(0.45, Argb(0x18FFFFFF));
    gloss.setColorAt(0.5, Argb(0x00FFFFFF));
    gloss.setColorAt(1, Argb(0x20000000));
    // The gloss covers only the middle 60 percent, so that it does not show over the faded ends.
    p.fillRect(QRectF(position + block * 0.2, 1, block * 0.6, h - 2), gloss);
    p.restore();
}

}  // namespace jov::indicators
