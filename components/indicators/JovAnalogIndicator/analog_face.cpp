// The needle indicator's appearance.
#include "components/indicators/JovAnalogIndicator/analog_face.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::indicators {

namespace {

using tv::draw::Argb;

constexpr double kPi = std::numbers::pi;
// The scale spans 300 degrees, starting at the lower left (120 degrees clockwise from 3 o'clock).
constexpr double kSweep = 5 * kPi / 3;
constexpr double kStart = 2 * kPi / 3;
// Beyond this many divisions the ticks of any face would merge into a band.
constexpr std::int32_t kMostDivisions = 1000;

QRgb WithAlpha(QRgb rgb, int alpha) {
    return (static_cast<QRgb>(alpha) << 24) | (rgb & 0xFFFFFF);
}

// Where the drawing's parts lie, from the client rectangle.
struct Geometry {
    explicit Geometry(const tv::Rect& b) {
        x0 = b.left - 1;
        y0 = b.top - 1;
        w = b.right - b.left + 1;
        h = b.bottom - b.top + 1;
        cx = (b.right - b.left - 1) / 2;
        cy = (b.bottom - b.top - 1) / 2;
        s = std::min(static_cast<int>((b.right - b.left) * 0.65), static_cast<int>((b.bottom - b.top) * 0.65));
        const int side = std::min(w, h) - 1;
        face = static_cast<int>(side * 0.95);
        faceX = static_cast<int>(cx - 0.475 * side);
        faceY = static_cast<int>(cy - 0.475 * side);
    }
    // A point at `fraction` of s from the centre in direction `angle` (radians), truncated as the scale places it.
    QPoint At(double fraction, double angle) const {
        return {static_cast<int>(cx + fraction * s * std::cos(angle)),
                static_cast<int>(cy + fraction * s * std::sin(angle))};
    }

    int x0, y0, w, h, cx, cy, s, face, faceX, faceY;
};

// Text centred on a point, as on a rectangle of no size.
void CentredText(QPainter& p, QPointF at, const QString& text) {
    p.drawText(QRectF(at, QSizeF(0, 0)), Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, text);
}

// On a face too small for its text, labels would only pile up over each other: the face goes without them.
bool TextFits(QPainter& p, const Geometry& g, const AnalogLook& look) {
    const QFontMetricsF metrics(IndicatorFont(look.textPoints, look.textStyle), p.device());
    return g.s >= 4 * metrics.height();
}

void PaintUnder(QPainter& p, const tv::Rect& bounds, const AnalogLook& look) {
    const Geometry g(bounds);
    PaintSunkenPanel(p, bounds, look.background);

    // The face: a faint disc, the scale's band and the rim.
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(WithAlpha(look.face, 10)));
    p.drawEllipse(QRectF(g.faceX, g.faceY, g.face, g.face));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Argb(WithAlpha(look.face, 150)), 8, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(tv::draw::Arc(QRectF(g.cx - g.s / 2, g.cy - g.s / 2, g.s, g.s), 120, 300));
    p.setPen(QPen(Argb(WithAlpha(look.face, 180)), 5));
    p.drawEllipse(QRectF(g.faceX, g.faceY, g.face, g.face));
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(WithAlpha(look.face, 255)));
    p.drawEllipse(QRectF(g.cx - 2, g.cy - 2, 4, 4));

    // The hub.
    const int w = look.needleWidth;
    p.setBrush(Argb(WithAlpha(look.needle, 190)));
    p.drawEllipse(QRectF(g.cx - 2 * w, g.cy - 2 * w, 4 * w, 4 * w));

    if (!TextFits(p, g, look)) return;
    p.setFont(IndicatorFont(look.textPoints, look.textStyle));
    p.setPen(Argb(0xFF000000));
    CentredText(p, QPointF(g.cx, g.cy - g.s / 4), QStringLiteral("x %1").arg(look.amplification));
    CentredText(p, QPointF(g.cx, g.cy + g.s * 0.35), look.units);
}

void PaintOver(QPainter& p, const tv::Rect& bounds, const AnalogLook& look) {
    if (!HasAnalogScale(look)) return;
    const Geometry g(bounds);
    const std::int32_t n = look.divisions;
    const QPen shadow(Argb(0xB4323232), 5, Qt::SolidLine, Qt::FlatCap);
    const QPen light(Argb(0xE6F0F0F0), 2, Qt::SolidLine, Qt::FlatCap);
    for (std::int32_t i = 0; i <= 2 * n; ++i) {
        const double phi = i * kSweep / (2.0 * n) + kStart;
        const QLineF tick(g.At(0.52, phi), g.At(0.48, phi));
        if (i % 2 == 0) {
            p.setPen(shadow);
            p.drawLine(tick);
        }
        p.setPen(light);
        p.drawLine(tick);
    }

    if (!TextFits(p, g, look)) return;
    p.setFont(IndicatorFont(look.textPoints, look.textStyle));
    const int halfWidth = look.needleWidth / 2;
    for (std::int32_t i = 0; i <= n; ++i) {
        const double phi = i * kSweep / n + kStart;
        p.setPen(Argb(0xFF000000));
        CentredText(p, g.At(0.6, phi), AnalogLabel(look, i));
        if (i == 0 || i == n) {
            // The dots that mark the ends of the scale, beside the needle's rest at each end.
            const QPoint at = g.At(0.4, phi) + QPoint(i == 0 ? halfWidth : -halfWidth, 0);
            p.setPen(Qt::NoPen);
            p.setBrush(Argb(0x96000000));
            p.drawEllipse(QRectF(at.x(), at.y(), 4, 4));
            p.setBrush(Qt::NoBrush);
        }
    }
}

}  // namespace

bool HasAnalogScale(const AnalogLook& look) {
    return look.divisions >= 1 && look.divisions <= kMostDivisions && std::isfinite(look.maximum) && look.maximum != 0;
}

QString AnalogLabel(const AnalogLook& look, std::int32_t i) {
    const float value = static_cast<float>(i) * look.maximum / static_cast<float>(look.divisions) /
                        static_cast<float>(std::max(look.amplification, 1));
    // A stored number outside 1 to 6 reads back as "1", and shows as one too.
    if (look.digits < 1 || look.digits > 6) return QString::number(std::trunc(static_cast<double>(value)), 'f', 0);
    return QString::number(static_cast<double>(value), 'f', look.digits);
}

void AnalogFace::Paint(QPainter& p, const tv::Rect& bounds, const AnalogLook& look, float shown) {
    const QSize size(bounds.Width(), bounds.Height());
    if (size.isEmpty()) return;
    under_.Draw(p, size, look, [&](QPainter& q) { PaintUnder(q, bounds, look); });

    // The needle: value 0 at the lower left, the maximum at the lower right, clockwise over the top. Without a
    // scale it rests at 0.
    const Geometry g(bounds);
    const double value = HasAnalogScale(look) && std::isfinite(shown) ? shown : 0.0;
    const double fraction = HasAnalogScale(look) ? value / look.maximum : 0.0;
    const double theta = (fraction * 300 + 30) * kPi / 180 + kPi / 2;
    const QPointF tip(static_cast<int>(g.cx + 0.45 * g.s * std::cos(theta)),
                      static_cast<int>(g.cy + 0.45 * g.s * std::sin(theta)));
    // A width below 1 still shows a hairline, as a pen of width 0 does.
    const QPen pen(Argb(WithAlpha(look.needle, 120)), std::max(look.needleWidth, 1), Qt::SolidLine, Qt::FlatCap);
    tv::draw::DrawLine(p, pen, QPointF(g.cx, g.cy), tip, tv::draw::Cap::Flat,
                       look.arrowHead ? tv::draw::Cap::ArrowAnchor : tv::draw::Cap::Flat);

    over_.Draw(p, size, look, [&](QPainter& q) { PaintOver(q, bounds, look); });
}

}  // namespace jov::indicators
