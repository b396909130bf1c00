// The level column's appearance.
#include "components/indicators/JovColScale/level_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jov::indicators {

namespace {

constexpr int kFrame = 2;  // b
// 155 of 255, so the shading covers about 61 percent and the column's own colour shows through.
constexpr std::uint8_t kShadeAlpha = 0x9B;

QColor FromRef(std::uint32_t colorRef, std::uint8_t alpha = 0xFF) {
    return QColor::fromRgba(ArgbFromColorRef(colorRef, alpha));
}

// A strip that fades from the frame colour at the edge to the clear background inward; the edge is at `from` or
// at `to`.
void Strip(QPainter& p, QPointF from, QPointF to, bool edgeAtStart, const QRectF& area, QColor frame,
           QColor background) {
    QLinearGradient g(from, to);
    // Only the alpha of this by-value copy is cleared, before the gradient takes the colour. The
    // strip thus fades out and leaves the panel under it visible at its inner side.
    background.setAlpha(0);
    g.setColorAt(edgeAtStart ? 0 : 1, frame);
    g.setColorAt(edgeAtStart ? 1 : 0, background);
    p.fillRect(area, g);
}

// An inactive look uses one colour for panel and frame, so the strips blend into the panel and no
// frame is seen.
void PaintPanel(QPainter& p, int w, int h, const LevelLook& look) {
    const QColor background = look.active ? QColor(Qt::black) : QColor::fromRgba(look.inactive);
    const QColor frame = QColor::fromRgba(look.active ? look.frame : look.inactive);
    const int b2 = 2 * kFrame;
    p.fillRect(QRectF(0, 0, w, h), background);
    Strip(p, {0, 0}, {0, double(b2)}, true, QRectF(0, -1, w, b2), frame, background);
    Strip(p, {0, h - 5.0}, {0, double(h)}, false, QRectF(0, h - b2, w, b2), frame, background);
    Strip(p, {0, 0}, {double(b2), 0}, true, QRectF(-1, 0, b2, h), frame, background);
    Strip(p, {w - 5.0, 0}, {double(w), 0}, false, QRectF(w - b2, 0, w, h), frame, background);
}

}  // namespace

// Each unit of x moves one colour channel while the others stand still. 1.25 gives t(0.25) =
// floor(0.5 * 255.9) = 127, hence red 0, green 127, blue 255. The factor 255.9 keeps the result at
// 255 for a share of 1. An x outside 0 to 5 is red, a negative one too.
std::uint32_t LevelColour(double x) {
    const auto t = [](double y) { return static_cast<std::uint32_t>(std::floor(std::sqrt(std::max(y, 0.0)) * 255.9)); };
    const auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); };
    switch (static_cast<int>(std::floor(x))) {
        case 0:
            return rgb(0, 0, t(x));
        case 1:
            return rgb(0, t(x - 1), 255);
        case 2:
            return rgb(0, 255, t(3 - x));
        case 3:
            return rgb(t(x - 3), 255, 0);
        case 4:
            return rgb(255, t(5 - x), 0);
        default:
            return rgb(255, 0, 0);
    }
}

double ColumnFraction(double level) {
    // 1 gives 1, 0.1 gives 0.75 and 0.01 gives 0.5. The floor of a tenth takes over at about
    // 0.00025, and the inner bound keeps log10 away from 0.
    const double a = (std::log10(std::max(level, 1e-6)) + 4) / 4;
    return std::max(a, 0.1);
}

void LevelFace::Paint(QPainter& p, const tv::Rect& bounds, const LevelLook& look, double level, bool overload) {
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    panel_.Draw(p, QSize(w, h), look, [&](QPainter& panel) { PaintPanel(panel, w, h, look); });

    const int b = kFrame;
    const int x1 = 1, y1 = 1, x2 = w - 1, y2 = h - 1;
    const double a = ColumnFraction(level);
    const int width = x2 - x1 + 1;
    // The column has three quarters of the width and the overload mark the rest. For w = 100,
    // width is 99 and w75 is 75; a level of 0.01 gives end = 1 + floor(37.5) = 38.
    const int w75 = width - width / 4;
    const int end = x1 + static_cast<int>(std::floor(w75 * a));
    const int band = static_cast<int>(std::floor(5 * a));
    // The same share picks the colour: 0.01 gives x = 2.5, between cyan and green. A level above 1
    // could pass band 5 and would be drawn black, so the caller limits the level first.
    const std::uint32_t c = band >= 0 && band <= 5 ? LevelColour(5 * a) : 0;
    const std::uint32_t d = DarkenColor(c, 50);
    const int third = h / 3;

    const QRectF column(x1 + b, 2 * b, end - 3 * b, h - 4 * b);
    // On a narrow panel a low level leaves no width: for w = 20 and a share of 0.1, end is 2 and
    // the width 2 - 6 = -4, so nothing is filled.
    if (column.width() > 0 && column.height() > 0) {
        p.fillRect(column, FromRef(c));
        // Darker at the top and bottom, so that the column looks round.
        QLinearGradient upper(0, b, 0, b + third);
        upper.setColorAt(0, FromRef(d, kShadeAlpha));
        upper.setColorAt(1, FromRef(c, kShadeAlpha));
        const QRectF upperRect(x1 + b, 2 * b, end - 3 * b, third - 2 * b);
        if (upperRect.height() > 0) p.fillRect(upperRect, upper);
        QLinearGradient lower(0, h - third, 0, h);
        lower.setColorAt(0, FromRef(c, kShadeAlpha));
        lower.setColorAt(1, FromRef(d, kShadeAlpha));
        const QRectF lowerRect(x1 + b, h - third, end - 3 * b, third - 2 * b);
        if (lowerRect.height() > 0) p.fillRect(lowerRect, lower);
    }

    if (overload) {
        // For w = 100 this runs from 77 to 95, while a full column ends at 73, so the two do not
        // touch.
        const QRectF mark(w75 + b, y1 + b, x2 - 3 * b - w75, y2 - 3 * b);
        if (mark.width() > 0 && mark.height() > 0) {
            p.fillRect(mark, FromRef(LevelColour(5)));
            p.setPen(Qt::black);
            p.setFont(IndicatorFont(10, font_style::kBold));
            p.drawText(mark, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("!"));
        }
    }
    // Painted last and opaque, so on an inactive indicator this darker block covers the left
    // quarter, including the part of the column that lies there.
    if (!look.active) p.fillRect(QRectF(x1, y1, x2 / 4, y2), FromRef(DarkenColor(ColorRefFromArgb(look.inactive), 30)));
}

}  // namespace jov::indicators
