// The LCD indicator's appearance.
#include "components/indicators/JovTableLCD/lcd_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace jov::indicators {

namespace {

// The alpha 0x14 is 20 of 255, about 8 percent, so unlit segments show only faintly on the panel.
constexpr QRgb kGhost = 0x14323232;
// A size of none is the default's.
constexpr double kDefaultPoints = 40;

// The sizes that the font sets: its size in points, taken as pixels for the pitch, and its line height.
struct Metrics {
    double fs = 0, fh = 0;
    // At 40 points u is 10 and pitch is 50, the distance from one digit cell to the next.
    int u = 0, pitch = 0;
};

Metrics MetricsOf(const QFont& font, QPaintDevice* device) {
    Metrics m;
    m.fs = font.pointSizeF();
    m.fh = QFontMetricsF(font, device).height();
    m.u = static_cast<int>(m.fs * 0.25);
    m.pitch = static_cast<int>(m.fs) + m.u;
    return m;
}

// The right edge of the last digit cell, from the left edge.
double RowWidth(const Metrics& m, const LcdLook& look) {
    // These sums must match the cell positions in LcdFace::Paint. At 40 points with three integer
    // digits the row ends at 3 * 50 + 10 = 160.
    const double integer = look.before * m.pitch + m.u;
    if (!look.decimals) return integer;
    // With two fraction digits at 40 points the fraction starts at 30 + 100 + 40 + 10 = 180 and
    // the row ends at 180 + 100 + 10 = 290.
    const double fractionStart = 3 * m.u + (look.before - 1) * m.pitch + m.fs + m.u;
    return fractionStart + look.after * m.pitch + m.u;
}

// The face's own font, made smaller where the row of digits would not fit the panel: a cut-off
// digit reads as another number.
QFont FittedFont(const LcdLook& look, int width, int height, QPaintDevice* device) {
    // A font taller in points than the panel in pixels never fits, so fitting starts there.
    const double points = look.points >= 1 ? look.points : kDefaultPoints;
    // The height is at least 1, as Paint returns early otherwise, and points is at least 1 too, so
    // the clamp's limits are in order. A 40-point font on a panel 30 pixels high starts at 30.
    QFont font = IndicatorFont(std::clamp(static_cast<double>(height), 1.0, points), look.style);
    // The metrics are cut to whole pixels and do not shrink evenly with the font, so they are
    // measured again after each change, for at most twelve rounds.
    for (int step = 0; step < 12; ++step) {
        const Metrics m = MetricsOf(font, device);
        // Room for the last segment's half width and the shaded edge beyond the last cell.
        const double segment = look.bold ? m.fh / 10 : m.fh / 15;
        // On a panel 320 wide with u = 10 and a bold line height of 60, the segment is 6 and the
        // room 320 - 10 - 18 = 292, enough for a row of 290.
        const double room = width - m.u - 3 * segment;
        const double scale = std::min(room / std::max(RowWidth(m, look), 1.0), height * 0.9 / m.fh);
        if (scale >= 1.0 || font.pointSizeF() <= 1.0) break;
        // Each round takes off at least 3 percent, so a scale just below 1 still makes progress.
        // The lower limit also covers a panel so narrow that the room is negative.
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(scale, 0.97)));
    }
    return font;
}

bool Lights(std::string_view set, char glyph) {
    return set.find(glyph) != std::string_view::npos;
}

// One digit cell: diagonals, the cuts that separate them from the rest, then the twelve segments.
void PaintGlyph(QPainter& p, int x1, int y1, int x2, int y2, int w, char glyph, QColor lit, QColor panel) {
    // q and v are half the cell's width and height, h is half the stroke, and xc, yc is the centre
    // where the diagonals meet.
    const int q = (x2 - x1) / 2, v = (y2 - y1) / 2, h = w / 2, xc = x1 + q, yc = y1 + v;
    const QPen pen(Qt::black, w);
    // Each stroke is drawn whether lit or not: the set lists the glyphs that light it, and for the
    // rest it appears as a ghost. A glyph found in no set leaves the whole cell unlit.
    auto stroke = [&](int ax, int ay, int bx, int by, std::string_view set, tv::draw::Cap cap) {
        QPen seg = pen;
        seg.setColor(Lights(set, glyph) ? lit : tv::draw::Argb(kGhost));
        tv::draw::DrawLine(p, seg, QPointF(ax, ay), QPointF(bx, by), cap, cap);
    };
    using tv::draw::Cap;
    stroke(x1, y1, xc, yc, "*", Cap::Flat);
    stroke(xc, yc, x2, y2, "*", Cap::Flat);
    // This upper right diagonal is the only one that a digit uses, as the flag of the 1; the star
    // lights all four.
    stroke(xc, yc, x2, y1, "*1", Cap::Flat);
    stroke(x1, y2, xc, yc, "*", Cap::Flat);

    // The cuts go over the diagonals just drawn, at both sides and down the middle, so they must
    // come before the straight segments, which they would otherwise erase.
    p.fillRect(QRect(x1 - h, y1 - h, w, y2 - y1 + w), panel);
    p.fillRect(QRect(x2 - h, y1 - h, w, y2 - y1 + w), panel);
    p.fillRect(QRect(xc - 2 * w / 3, y1, w + w / 3, y2 - y1), panel);

    // Top, middle and bottom bars are two strokes each, with a gap around the centre. A 7, for
    // example, lights both top halves and both right-hand strokes, and nothing else.
    stroke(x1 + h, y1, x2 - q - h - 1, y1, "23567890", Cap::Triangle);
    stroke(x2 - q + h + 1, y1, x2 - h, y1, "23567890", Cap::Triangle);
    stroke(x2, y1 + h, x2, y1 + v - h - 1, "23478901", Cap::Triangle);
    stroke(x2, y1 + v + h + 1, x2, y2 - h, "345678901", Cap::Triangle);
    stroke(x1 + q + h + 1, y2, x2 - h, y2, "2356890", Cap::Triangle);
    stroke(x1 + h, y2, x2 - q - h - 1, y2, "2356890", Cap::Triangle);
    stroke(x1, y1 + v + h + 1, x1, y2 - h, "2680", Cap::Triangle);
    stroke(x1, y1 + h, x1, y1 + v - h - 1, "456890", Cap::Triangle);
    stroke(x1 + q + h + 1, yc, x2 - w, yc, "2345689*-", Cap::Triangle);
    stroke(x1 + w, yc, x2 - q - h - 1, yc, "2345689*-", Cap::Triangle);
    // The upright strokes in the middle belong to the star alone.
    stroke(xc, y1 + w, xc, yc - w, "*", Cap::Triangle);
    stroke(xc, yc + w, xc, y2 - w, "*", Cap::Triangle);
}

// The panel and the shadows along its four edges.
void PaintPanel(QPainter& p, int r, int b, int w, QRgb panelRgb, QRgb textRgb) {
    const QColor panel = tv::draw::Argb(panelRgb);
    // The text colour at alpha 0x9B, about 61 percent.
    const QColor shadow = tv::draw::Argb((textRgb & 0xFFFFFF) | 0x9B000000);
    // The panel's own colour at alpha 0, so that each shadow fades out into the panel.
    const QColor clear = tv::draw::Argb(panelRgb & 0xFFFFFF);
    p.fillRect(QRect(0, 0, r, b), panel);
    // The shadow is two segments deep, so the panel picture depends on the segment width as well
    // as on size and colours.
    const int H = b, s = 2 * w;
    auto band = [&](QPointF from, QPointF to, QColor a, QColor c, QRectF area) {
        QLinearGradient g(from, to);
        g.setColorAt(0, a);
        g.setColorAt(1, c);
        p.fillRect(area, g);
    };
    // The four bands overlap in the corners, which come out darker than the edges.
    band({0, 0}, {0, double(s)}, shadow, clear, QRectF(0, -1, r, s + 1));
    band({0, double(H - s - 1)}, {0, double(H)}, clear, shadow, QRectF(0, H - s, r, s));
    band({0, 0}, {double(s), 0}, shadow, clear, QRectF(-1, 0, s + 1, b));
    band({double(r - s - 1), 0}, {double(r), 0}, clear, shadow, QRectF(r - s, 0, s, b));
}

}  // namespace

// The panel comes from a kept picture, while the digits are drawn anew on each paint. They go on
// top, and PaintGlyph's cuts are filled with the plain panel colour.
void LcdFace::Paint(QPainter& p, const tv::Rect& bounds, const LcdLook& look, const LcdGlyphs& glyphs) {
    const int l = bounds.left, r = bounds.right, b = bounds.bottom, H = bounds.Height();
    if (bounds.Width() <= 0 || H <= 0) return;
    const QFont font = FittedFont(look, bounds.Width(), H, p.device());
    // Measured again from the fitted font on the same device, so the cells fall where FittedFont
    // checked that they fit.
    const Metrics m = MetricsOf(font, p.device());
    const int w = std::max(1, static_cast<int>(look.bold ? m.fh / 10 : m.fh / 15));

    const qreal ratio = p.device()->devicePixelRatioF();
    // The key holds what the picture is drawn from; anything new that PaintPanel depends on has to
    // be added here, or an outdated picture would stay.
    const PanelKey key{bounds.Width(), H, ratio, look.panel, look.text, w};
    if (panel_.isNull() || !(key == key_)) {
        key_ = key;
        // The picture is sized in device pixels and rounded up: 101 at a ratio of 1.5 needs 152.
        // With the ratio set on it before painting, PaintPanel can keep using logical coordinates.
        panel_ = QImage(QSize(static_cast<int>(std::ceil(r * ratio)), static_cast<int>(std::ceil(b * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
        panel_.setDevicePixelRatio(ratio);
        QPainter pp(&panel_);
        PaintPanel(pp, r, b, w, look.panel, look.text);
    }
    p.drawImage(QPointF(0, 0), panel_);

    const QColor panel = tv::draw::Argb(look.panel), text = tv::draw::Argb(look.text),
                 changed = tv::draw::Argb(look.changed);
    const int u = m.u, pitch = m.pitch, half = H / 2;
    const int y1 = static_cast<int>(half - m.fh / 2), y2 = static_cast<int>(half + m.fh / 2);
    int fractionStart = 0;
    for (int i = 0; i < look.before; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // At 40 points, with l = 0, the cells run from 30 to 60, 80 to 110 and so on, 30 wide and
        // 20 apart.
        PaintGlyph(p, l + 3 * u + i * pitch, y1, (i + 1) * pitch + u + l, y2, w, glyphs.integer[at],
                   glyphs.integerChanged[at] ? changed : text, panel);
        if (i == 0) {
            // The bar lies left of the first cell, from 5 to 25 at 40 points. It stays a ghost
            // when the first glyph is itself a dash, as no number is shown then.
            const bool minus = look.negative && glyphs.integer[0] != '-';
            p.fillRect(QRectF(l + u / 2, half - u / 2, 2 * u, u), minus ? text : tv::draw::Argb(kGhost));
        }
        if (i == look.before - 1 && look.decimals) {
            // The decimal point is a square of side u after the last integer cell, level with the
            // bottom of the digits, and keeps the text colour even when digits change.
            p.fillRect(QRectF(static_cast<int>(l + 3 * u + i * pitch + m.fs + u / 2),
                              static_cast<int>(half + m.fh / 2 - u / 2), u, u),
                       text);
            fractionStart = static_cast<int>(l + 3 * u + i * pitch + m.fs + u);
        }
    }
    if (!look.decimals) return;
    for (int j = 0; j < look.after; ++j) {
        const auto at = static_cast<std::size_t>(j);
        // Fraction cells use the same pitch from their own start: with fractionStart at 180 they
        // run from 210 to 240 and from 260 to 290, the end that RowWidth reports.
        PaintGlyph(p, fractionStart + 3 * u + j * pitch, y1, (j + 1) * pitch + fractionStart + u, y2, w,
                   glyphs.fraction[at], glyphs.fractionChanged[at] ? changed : text, panel);
    }
}

}  // namespace jov::indicators
