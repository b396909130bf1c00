// The vessel indicators' appearance.
#include "components/indicators/common/vessel_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"
#include "platform/files/numbers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace jov::indicators {

namespace {

using tv::draw::Argb;

// Draws a thermometer or a flask with its scale and its liquid. LayOutVessel first turns the look
// and the face's size into whole-pixel positions, and the painters and the mapping between values
// and rows work from that one layout, which keeps glass, ticks and liquid in line.
// VesselFace::Paint then copies the cached glass and scale, draws the liquid up to the row of the
// shown value and, for a flask, lays the cached rim over it. The shown value is not part of the
// cache key, so a new level alone does not redraw the pictures.
constexpr QRgb kDark = 0xFF808080, kLight = 0xFFC0C0C0;
constexpr int kThermometerTop = 14, kThermometerBottom = 5;
constexpr int kMajorTick = 7, kMinorTick = 3, kScaleGap = 4;
constexpr int kLabels = 10;  // tenths of the scale

// Text is measured on the kind of device it is drawn on, so that layout and drawing agree whatever the screen.
const QPaintDevice* MetricsDevice() {
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &device;
}

QFontMetricsF Metrics(const QFont& font) {
    return QFontMetricsF(font, MetricsDevice());
}

// Rounds downwards, not towards zero as a bare cast would: -0.5 gives row -1, so rows stay evenly
// spaced above the face's top edge too.
int Floor(double v) {
    // Far beyond any face, so that a wild value cannot overflow the integer.
    return static_cast<int>(std::clamp(std::floor(v), -1e7, 1e7));
}

// While the indicator is disabled the caller's grey replaces the colour. Each gradient passes one
// dark and one light grey, so a disabled vessel keeps its shading.
QColor Colour(const VesselLook& look, QRgb colour, QRgb disabled) {
    return Argb(look.enabled ? colour : disabled);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QLinearGradient Across(const QRectF& body, QColor from, QColor to, float focus, float scale) {
    QLinearGradient g = tv::draw::LinearGradient(body, from, to, 0);
    tv::draw::SetBlend(g, from, to, tv::draw::TriangularBlend(focus, scale));
    return g;
}

// A width or height of zero or less gives an empty path, which fills as nothing; callers that
// build a path gradient over the result test for it first.
QPainterPath Ellipse(double x, double y, double w, double h) {
    QPainterPath path;
    if (w > 0 && h > 0) path.addEllipse(QRectF(x, y, w, h));
    return path;
}

// A one-pixel horizontal line through the centres of the pixels of row `y`, from `x` over `length` pixels (negative
// to the left).
void Tick(QPainter& p, double x, int y, int length) {
    p.drawLine(QPointF(x + 0.5, y + 0.5), QPointF(x + length + 0.5, y + 0.5));
}

struct Body {
    QRectF rect;  // the vessel's body, which the glass and liquid gradients span
    QLinearGradient glass, liquid;
};

// Both gradients span the whole body, not the shape they later fill, so the liquid's shading
// across the vessel stays the same at every level. The rectangle's height can be negative on a low
// face, which is why the painters test it before filling.
Body BodyOf(const VesselLook& look, const VesselLayout& l) {
    Body b;
    const double B = l.vesselWidth;
    if (look.vessel == Vessel::Thermometer) {
        b.rect = QRectF(std::floor(B / 4 + l.left), kThermometerTop + 2 * l.unit, std::floor(B / 2),
                        l.drawHeight - 6 * l.unit - kThermometerBottom - kThermometerTop);
        b.glass = Across(b.rect, Colour(look, look.glassUp, kDark), Colour(look, look.glassDown, kLight), 0.4f, 0.6f);
    } else {
        b.rect = QRectF(l.left, 2 + l.unit / 2, B, l.drawHeight - 4 - l.unit);
        b.glass = Across(b.rect, Colour(look, look.glassUp, kLight), Colour(look, look.glassDown, kDark), 0.4f, 0.6f);
    }
    b.liquid = Across(b.rect, Colour(look, look.liquidDown, kDark), Colour(look, look.liquidUp, kLight), 0.7f, 0.9f);
    return b;
}

void PaintScale(QPainter& p, const VesselLook& look, const VesselLayout& l) {
    const double B = l.vesselWidth;
    // A thermometer's scale stands beside the tube, which is half as wide as the vessel and
    // centred in it; a flask's stands beside the full width.
    const double edge = look.vessel == Vessel::Thermometer
                            ? (look.scaleLeft ? std::floor(B / 4 + l.left) : l.left + 0.75 * B)
                            : (look.scaleLeft ? l.left : l.left + B);
    const double base = look.scaleLeft ? edge - kScaleGap : edge + kScaleGap;
    const int outward = look.scaleLeft ? -1 : 1;
    // The step is signed and runs from the top down: a scale from 0 to 10 gives s = -1 and the
    // values 10, 9 ... 0. Equal ends put both rows of the next line in one place, so the tenth is
    // 0 and no scale is drawn.
    const double s = (l.from - l.to) / kLabels;
    const int tenth = l.Row(2 * s) - l.Row(s);
    if (tenth <= 0 || !look.scaleVisible) return;

    const QColor ink = Colour(look, 0xFF000000, kDark);
    p.setPen(QPen(ink, 1));
    if (look.underline) p.drawLine(QPointF(base + 0.5, l.Row(l.from) + 0.5), QPointF(base + 0.5, l.Row(l.to) + 0.5));

    const QFont font = ScaleFont(look);
    const QFontMetricsF metrics = Metrics(font);
    const double labelHeight = metrics.height();
    // The top of the lowest label. Labels above must end before it, so the bottom value keeps its
    // place without a check for overlap.
    const double lowest = std::floor(l.Row(l.from) - labelHeight / 2);
    const QColor textColour = Colour(look, look.textColor, kDark);
    p.setFont(font);
    // Starting at 0 also leaves out a top label that would be cut by the face's upper edge.
    double previousBottom = 0;
    for (int k = 0; k <= kLabels; ++k) {
        const double v = l.to + k * s;
        const int y = l.Row(v);
        if (ScaleLabelled(tenth, k)) {
            p.setPen(QPen(ink, 1));
            Tick(p, base, y, outward * kMajorTick);
            const QString text = ScaleLabel(v, look.precision);
            const double lw = metrics.horizontalAdvance(text);
            const double top = y - labelHeight / 2;
            double x = look.scaleLeft ? base - kMajorTick - lw : base + kMajorTick;
            // The vessel leaves room for the widest label without its sign; a label that still reaches over the
            // edge by no more than a tick's length moves in over its tick. One cut by the edge would read as
            // another number, so a label that does not fit even so is left out.
            if (x < 0 && x >= -kMajorTick) x = 0;
            if (x + lw > l.width && x + lw <= l.width + kMajorTick) x = l.width - lw;
            const bool fits = x >= 0 && x + lw <= l.width;
            // The tick is already drawn, so a crowded label goes missing alone. With labels 14
            // pixels high and tenths of 12, the label at row 44 ends at 51, the one at row 56
            // would start at 49 and is skipped, and the one at row 68 starts at 61 and is drawn.
            if (fits && (k == kLabels || (top >= previousBottom && top + labelHeight <= lowest))) {
                p.setPen(textColour);
                p.drawText(QRectF(x, top, lw + 1, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
                previousBottom = top + labelHeight;
            }
        }
        if (k == kLabels) break;
        // Minor ticks, at least two pixels apart; on long tenths they are centred rather than spread.
        const int a = y, d = l.Row(l.to + (k + 1) * s) - a, c = d / 10;
        if (c < 2) continue;
        const int step = d / c;
        // For 75 pixels there are 7 parts of 10, and the 5 left over move the start down by 2: the
        // ticks run from 12 to 62.
        const int start = d <= 70 ? a : a + (d - 10 * c) / 2;
        p.setPen(QPen(ink, 1));
        for (int j = 1; j < c; ++j)
            Tick(p, base, start + j * step, outward * kMinorTick);
    }
}

void PaintThermometer(QPainter& p, const VesselLook& look, const VesselLayout& l, const Body& body) {
    const double B = l.vesselWidth, x0 = l.left, u = l.unit, h = l.drawHeight;
    p.fillPath(Ellipse(std::floor(B / 4 + x0), std::floor(kThermometerTop + u / 2), std::floor(B / 2), 3 * u),
               body.glass);
    // The bulb's top reaches half a unit above the tube's lower end. The tube is filled after the
    // bulb and its outline, so it covers them there and the two join without a line between.
    const QPainterPath bulb = Ellipse(std::floor(x0 + B / 2 - 0.375 * B), std::floor(h - kThermometerBottom - 4.5 * u),
                                      std::floor(0.75 * B), 4 * u);
    if (!bulb.isEmpty()) {
        tv::draw::PathGradient g = tv::draw::PathGradient::Over(bulb, Colour(look, look.liquidUp, kLight),
                                                                Colour(look, look.liquidDown, kDark));
        // The gradient's centre lies to the right of the bulb's middle and below it, which shades
        // the bulb unevenly, as a round body.
        g.center = QPointF(x0 + B / 1.5, h - kThermometerBottom - 1.5 * u);
        tv::draw::Fill(p, g);
        p.strokePath(bulb, QPen(Colour(look, look.glassUp, kDark), 2));
    }
    if (body.rect.height() > 0) p.fillRect(body.rect, body.glass);
    if (!look.unit.isEmpty()) {
        const QFont font = ScaleFont(look);
        const QFontMetricsF metrics = Metrics(font);
        const double uw = metrics.horizontalAdvance(look.unit), uh = metrics.height();
        // This leaves the whole function, so the unit text has to stay the last thing painted
        // here.
        if (B / 4 + x0 - uw < 0) return;  // no room left of the tube
        p.setFont(font);
        p.setPen(Colour(look, look.textColor, kDark));
        p.drawText(QRectF(B / 4 + x0 - uw, kThermometerTop + 2 * u - uh - look.textSize / 5, uw + 1, uh),
                   Qt::AlignLeft | Qt::AlignVCenter, look.unit);
    }
}

void PaintFlaskBelow(QPainter& p, const VesselLook& look, const VesselLayout& l, const Body& body) {
    const double B = l.vesselWidth, x0 = l.left, e = l.unit, h = l.drawHeight;
    if (body.rect.height() > 0) p.fillRect(body.rect, body.glass);
    p.fillPath(Ellipse(x0, 2, B, e), body.glass);
    // The liquid column ends near this ellipse's middle, so its lower half stays in view and the
    // flask shows liquid at its foot even at the scale's bottom value.
    const QPainterPath bottom = Ellipse(x0 + 1, h - 2 - e, B - 2, e);
    p.fillPath(bottom, body.liquid);
    p.strokePath(bottom, QPen(Colour(look, 0xFF000000, kDark), 1));
}

// The rim seen through from above, tinted and outlined: over the liquid, drawn at the rim's place.
void PaintFlaskRim(QPainter& p, const VesselLook& look, const VesselLayout& l) {
    const double B = l.vesselWidth, x0 = l.left, e = l.unit;
    const QPainterPath rim = Ellipse(x0, 2, B, e);
    if (rim.isEmpty()) return;
    // The alpha is put on after the enabled or disabled colour is chosen, so the liquid shows
    // through the rim in both states.
    tv::draw::PathGradient g = tv::draw::PathGradient::Over(rim, WithAlpha(Colour(look, look.glassUp, kLight), 0x96),
                                                            WithAlpha(Colour(look, look.glassDown, kDark), 0x96));
    g.center = QPointF(std::floor(B / 1.25 + x0), 2 + e);
    tv::draw::Fill(p, g);
    p.strokePath(rim, QPen(Colour(look, look.glassUp, kLight), 1));
}

}  // namespace

bool ScaleLabelled(int tenth, int k) {
    if (tenth > 10) return true;
    if (tenth >= 6) return k % 2 == 0;
    if (tenth >= 2) return k == 0 || k == 5 || k == 10;
    return k == 0 || k == 10;
}

QString ScaleLabel(double value, std::int32_t precision) {
    return tv::FormatFixed(value, std::clamp(precision, 0, 6));
}

// Both the layout's measuring and the drawing of labels take their font from here; with different
// fonts the room left for the labels would not match their width.
QFont ScaleFont(const VesselLook& look) {
    return IndicatorFont(look.textSize, FontStyleFromName(look.textStyle));
}

// Linear between the two ends, which may be in either order: with `to` 10 at row 44 and `from` 0
// at row 235, the value 5 gives 139.5 and so row 139. Values outside the scale give rows outside
// it. Nearly equal ends give the middle row, which avoids a division by zero.
int VesselLayout::Row(double value) const {
    if (tv::WithinTolerance(to, from)) return (topRow + bottomRow) / 2;
    // A hair above the exact row, so that the value of a row (ValueAt) maps back to that row despite rounding.
    return Floor(topRow + (bottomRow - topRow) * (value - to) / (from - to) + 1e-4);
}

// The inverse of Row, to the nearest whole row it is given: in the same layout row 139 gives about
// 5.026, not 5. Without a spread of values or rows it returns `to` instead of dividing by zero.
double VesselLayout::ValueAt(int row) const {
    if (tv::WithinTolerance(to, from) || bottomRow == topRow) return to;
    return to + (row - topRow) * (from - to) / (bottomRow - topRow);
}

VesselLayout LayOutVessel(const VesselLook& look, int width, int height) {
    VesselLayout l;
    l.width = width;
    l.height = height;
    l.from = look.from;
    l.to = look.to;
    const bool thermometer = look.vessel == Vessel::Thermometer;
    // The widest label is measured without its sign.
    const double widest = std::max(std::fabs(static_cast<double>(look.from)), std::fabs(static_cast<double>(look.to)));
    const int textWidth =
        static_cast<int>(std::ceil(Metrics(ScaleFont(look)).horizontalAdvance(ScaleLabel(widest, look.precision))));
    // The 7 and the first 4 equal kMajorTick and kScaleGap, so a change to those constants has to
    // be matched here.
    const int vessel = look.scaleVisible ? width - 7 - 4 - textWidth - 4 : width - 10;
    // The least widths keep the unit above zero, since (10 / 2) / 3 and 5 / 3 are both 1 in
    // integers.
    l.vesselWidth = std::max(vessel, thermometer ? 10 : 5);
    l.left = look.scaleLeft ? width - l.vesselWidth - 5 : 5;
    if (thermometer) {
        // A vessel 90 wide on a face 300 high gives unit 15, top row 44 and bottom row 235, the
        // same rows at which BodyOf starts and ends the tube.
        l.unit = (l.vesselWidth / 2) / 3;
        l.topRow = kThermometerTop + 2 * l.unit;
        l.bottomRow = height - 4 * l.unit - kThermometerBottom;
        l.drawHeight = std::max(height, l.vesselWidth);
    } else {
        l.unit = l.vesselWidth / 3;
        l.topRow = 2 + l.unit / 2;
        l.bottomRow = height - 2 - l.unit / 2 - 2;
        l.drawHeight = std::max(height, 44);
    }
    return l;
}

// Only the size of `bounds` is used: drawing starts at (0, 0), so the painter's origin must be the
// face's corner.
void VesselFace::Paint(QPainter& p, const tv::Rect& bounds, const VesselLook& look, double shown) {
    const int w = bounds.Width(), h = bounds.Height();
    if (w <= 0 || h <= 0) return;
    const VesselLayout l = LayOutVessel(look, w, h);
    // Built on every paint, because the liquid needs its gradient even when the cached picture is
    // reused.
    const Body body = BodyOf(look, l);
    // Whatever this picture depends on must be in the look or the size; anything else, such as
    // `shown`, would leave a stale picture.
    still_.Draw(p, QSize(w, h), look, [&](QPainter& q) {
        q.fillRect(QRectF(0, 0, w, h), Argb(look.background));
        if (look.vessel == Vessel::Thermometer)
            PaintThermometer(q, look, l, body);
        else
            PaintFlaskBelow(q, look, l, body);
        PaintScale(q, look, l);
    });

    const int level = l.Row(shown), bottom = l.Row(l.from);
    const double B = l.vesselWidth, x0 = l.left;
    if (look.vessel == Vessel::Thermometer) {
        // The liquid keeps 2 pixels of glass on each side. The added row leaves a line one pixel
        // high when the value is at the scale's bottom.
        const QRectF liquid(std::floor(B / 4 + x0 + 2), level, std::floor(B / 2 - 4), bottom - level + 1);
        if (liquid.width() > 0 && liquid.height() > 0) p.fillRect(liquid, body.liquid);
        return;
    }
    const QRectF liquid(x0 + 1, level, B - 2, bottom - level);
    if (liquid.width() > 0 && liquid.height() > 0) p.fillRect(liquid, body.liquid);
    // The surface ellipse is centred on the level, so it hides the column's straight top edge and
    // still shows when the column has no height.
    const QRectF surface(x0 + 1, level - l.unit / 2, B - 2, l.unit);
    if (surface.width() > 0 && surface.height() > 0) {
        const QColor down = Colour(look, look.liquidDown, kDark), up = Colour(look, look.liquidUp, kLight);
        QLinearGradient g = tv::draw::LinearGradient(surface, down, up, 135, false);
        tv::draw::SetBlend(g, down, up, tv::draw::TriangularBlend(0.5f, 0.6f));
        p.fillPath(Ellipse(surface.x(), surface.y(), surface.width(), surface.height()), g);
    }
    // The rim goes over the liquid. Only the picture's rows that hold it are copied; it is clear elsewhere.
    const QImage& rim = rim_.Get(p, QSize(w, h), look, [&](QPainter& q) { PaintFlaskRim(q, look, l); });
    const qreal ratio = rim.devicePixelRatio();
    // Counted in the picture's own pixels: a rim 30 high at ratio 1.5 takes (2 + 30 + 2) * 1.5 =
    // 51 rows, the last two units leaving room for the outline. The target rectangle below divides
    // by the ratio again.
    const int rows = std::min(rim.height(), static_cast<int>(std::ceil((2 + l.unit + 2) * ratio)));
    p.drawImage(QRectF(0, 0, rim.width() / ratio, rows / ratio), rim, QRectF(0, 0, rim.width(), rows));
}

}  // namespace jov::indicators
