// The gauge's dial: its face, scale, zones, ticks, digits, multiplier legend and the mark at the range's end.
#include "components/indicators/JovGauge/gauge.h"
#include "components/indicators/JovGauge/gauge_paint.h"

#include "components/indicators/common/look.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <numbers>

namespace jov::indicators::gauge {

namespace {

using namespace paint;
using tv::draw::Cap;

constexpr double kPi = std::numbers::pi;
// Beyond this count the little ticks of any dial run together, and drawing them would take long for nothing.
constexpr std::int64_t kMostLittleTicks = 5000;

// Colours of the gradient zone, from the start of the scale to its end; the last one repeats.
constexpr std::array<QRgb, 6> kZoneColors{0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFFA500, 0xFFFF0000};
constexpr QRgb kRed = 0xFFFF0000, kYellow = 0xFFFFFF00, kGreen = 0xFF00FF00;
constexpr QRgb kBandRed = 0xE6FF0000, kBandYellow = 0xE6FFFF00, kBandGreen = 0xE600FF00;
constexpr QRgb kGrooveDark = 0xFF787878;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

void StrokeArc(QPainter& p, const QPen& pen, const QRectF& rect, double start, double sweep, Cap startCap, Cap endCap) {
    if (sweep <= 0 || rect.width() <= 0) return;
    tv::draw::StrokePath(p, pen, tv::draw::Arc(rect, static_cast<float>(start), static_cast<float>(sweep)), startCap,
                         endCap);
}

// The area centroid of a polygon, where a gradient over it has its centre.
QPointF Centroid(const QPolygonF& polygon) {
    double area = 0, cx = 0, cy = 0;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i], b = polygon[(i + 1) % n];
        const double cross = a.x() * b.y() - b.x() * a.y();
        area += cross;
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    if (std::abs(area) < 1e-9) return polygon.boundingRect().center();
    return {cx / (3 * area), cy / (3 * area)};
}

// The dial's font: a narrow face where the system has it, else the indicators' own.
QFont DialFont(int points, int style) {
    QFont narrow(QStringLiteral("Agency FB"));
    if (QFontInfo(narrow).family() == narrow.family()) {
        QFont font = IndicatorFont(points, style);
        font.setFamily(narrow.family());
        return font;
    }
    return IndicatorFont(points, style);
}

}  // namespace

// What the digits take, as measured for the ticks' places.
struct Dial::Measure {
    double labelWidth = 0, labelHeight = 0;
    int inset = 0;  // a: room between the digits and the ticks
    // t: the ticks' start, after the digits.
    int TicksStart() const { return static_cast<int>(labelWidth) + static_cast<int>(labelHeight) / 3; }
};

Dial::Dial() {
    x = y = 14;
    diameter = 173;
    pictureSize = 175;
    lineColor = 0xFF787878;
    fillColor = 0xFFA5A5A5;
    flag = true;
}

float Dial::AngleOf(float value) const {
    if (!scale || std::isnan(value)) return static_cast<float>(angleFrom);
    const float v = std::clamp(value, valueFrom, valueTo);
    const float base = std::trunc(valueFrom / scale->step) * scale->step;
    return (v - base) * static_cast<float>(angleTo - angleFrom) / (static_cast<float>(scale->count - 1) * scale->step) +
           static_cast<float>(angleFrom);
}

void Dial::Draw(QPainter& target) {
    QImage image = MakeElementPicture(target);
    // The drawing puts reversed ends in order, and the settings keep that order.
    if (angleTo < angleFrom) std::swap(angleFrom, angleTo);
    if (valueFrom > valueTo) std::swap(valueFrom, valueTo);
    // A sweep of nothing has no scale.
    scale = angleTo != angleFrom ? ScaleFor(valueFrom, valueTo) : std::nullopt;
    if (image.isNull()) {
        picture = std::make_shared<QImage>();
        return;
    }

    QPainter p(&image);
    BeginPicture(p);
    const int d = diameter, c = d / 2;
    const QFont font = DialFont(fontSize, fontStyle);
    p.setFont(font);

    if (style == 1) {
        tv::draw::Fill(p, tv::draw::PathGradient{.path = Ellipse(0, 0, d, d),
                                                 .center = QPointF(static_cast<int>(d / 1.3), d),
                                                 .centerColor = Argb(kLight),
                                                 .surroundColor = Argb(fillColor),
                                                 .focusScales = {0.1, 0.1}});
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(tv::draw::LinearGradient(QRectF(0, 0, d, d), Argb(fillColor), Argb(kLight), 90));
        p.drawEllipse(QRectF(0, 0, d, d));
    }
    p.setPen(Pen(lineColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0, 0, d, d));

    // The digits' room: measured on a number as wide as the scale's longer end, and given up when the digits would
    // take more than a quarter of the dial.
    Measure m;
    if (digitsVisible) {
        double magnitude = std::fmax(std::log10(valueFrom), std::log10(valueTo));
        if (!std::isfinite(magnitude)) magnitude = 0;
        const double sample = std::pow(10.0, std::trunc(magnitude) - 1) - 1;
        const QString text = QString::asprintf(labelFormat.toLatin1().constData(), sample);
        const QFontMetricsF metrics(font, p.device());
        // Measured as a text box is: the ink's advance with a little room on either side, and a line's height.
        m.labelWidth = metrics.horizontalAdvance(text) + metrics.height() / 3;
        m.labelHeight = metrics.height();
        if (std::max(bigTickLength, littleTickLength) + m.labelWidth + 4 > d * 0.25)
            m.labelWidth = 0;
        else
            m.inset = 8;
    }

    // On a dial too small for its ticks they would cross the centre: it goes without scale and zones.
    const int ticksEnd = digitsPosition == 0 ? std::max(bigTickLength, littleTickLength) + 2
                                             : m.inset + 2 + m.TicksStart() + bigTickLength;
    const bool ticksFit = ticksEnd < c;
    const bool zonesFit = ticksFit && d * 0.6 - 8 > 0;
    if (zonesFit && zoneType != static_cast<std::int32_t>(Zones::None) && angleTo != angleFrom) DrawZones(p);
    if (ticksFit && scale) DrawTicksAndDigits(p, m);

    if (underlineVisible && angleTo != angleFrom) {
        QPen pen = Pen(underlineColor, underlineWidth);
        QRectF rect;
        if (digitsPosition == 0) {
            // Inside the rim: the pen's whole width within the rectangle.
            const double w = underlineWidth;
            rect = QRectF(1 + w / 2, 1 + w / 2, d - 2 - w, d - 2 - w);
        } else {
            const int k =
                m.inset + 2 + static_cast<int>(m.labelHeight) / 3 + static_cast<int>(m.labelWidth) + bigTickLength;
            rect = QRectF(k + 1, k + 1, d - 2 * k - 3, d - 2 * k - 3);
        }
        StrokeArc(p, pen, rect, angleFrom + 180, angleTo - angleFrom, Cap::Round, Cap::Round);
    }

    const QString legend = QStringLiteral("x %1").arg(multiplier);
    const QFontMetricsF metrics(font, p.device());
    const double w = metrics.horizontalAdvance(legend) + metrics.height() / 3;
    if (d / 2.5 > w) {
        p.setPen(Argb(digitColor));
        p.drawText(QRectF(c - w / 2, c + static_cast<int>(d / 6), w, metrics.height()), Qt::AlignCenter, legend);
    }
    p.end();
    picture = std::make_shared<QImage>(std::move(image));
}

void Dial::DrawZones(QPainter& p) const {
    const double d = diameter;
    const double v = d * 0.6 - 8, b = d * 0.2 + 4;
    const double start = angleFrom + 180, s = angleTo - angleFrom;
    const double width = zoneLineWidth;
    const auto zone = static_cast<Zones>(zoneType);
    if (zone == Zones::OnTicks || zone == Zones::RedOnTicks) return;

    // The groove the zone lies in: dark above, light below.
    const QPen dark = Pen(kGrooveDark, width - 2), light = Pen(kLight, width - 2);
    StrokeArc(p, dark, QRectF(b - 3, b - 3, v + 4, v + 4), start, s, Cap::Round, Cap::Round);
    StrokeArc(p, light, QRectF(b, b, v + 2, v + 2), start, s, Cap::Round, Cap::Round);
    StrokeArc(p, dark, QRectF(b, b, v - 2, v - 2), start, s, Cap::Round, Cap::Round);
    StrokeArc(p, light, QRectF(b + 1, b + 1, v, v), start, s, Cap::Round, Cap::Round);

    const QRectF rect(b, b, v, v);
    const QPen plain = Pen(fillColor, width);
    switch (zone) {
        case Zones::Gradient: {
            if (s < 180) {
                StrokeArc(p, plain, rect, start, s, Cap::Round, Cap::Round);
                break;
            }
            // Colours round a wide polygon about the dial, from blue at the scale's start to red at its end, shading
            // to the zone tone towards the middle.
            const double r = d / 2;
            QPolygonF boundary;
            for (double phi = angleFrom - s / 12; phi <= angleTo + s / 12 + 1e-9; phi += s / 6)
                boundary << QPointF(r - 1.5 * r * std::cos(Radians(phi)), r - 1.5 * r * std::sin(Radians(phi)));
            tv::draw::PathGradient g;
            g.path.addPolygon(boundary);
            g.path.closeSubpath();
            g.center = Centroid(boundary);
            g.centerColor = Argb(zoneTone);
            for (QRgb color : kZoneColors)
                g.surroundColors.push_back(Argb(color));
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(width, 0.5));
            stroker.setCapStyle(Qt::RoundCap);
            tv::draw::Fill(p, g,
                           stroker.createStroke(tv::draw::Arc(rect, static_cast<float>(start), static_cast<float>(s))));
            break;
        }
        case Zones::Bands:
            // Red over the whole sweep, yellow and then green over it from the start: red stays at the end.
            StrokeArc(p, Pen(kBandRed, width), rect, start, s, Cap::Round, Cap::Flat);
            StrokeArc(p, Pen(kBandYellow, width), rect, start, s - redZone, Cap::Round, Cap::Flat);
            StrokeArc(p, Pen(kBandGreen, width), rect, start, s - redZone - yellowZone, Cap::Round, Cap::Flat);
            break;
        case Zones::RedOnly:
            StrokeArc(p, plain, rect, start, s, Cap::Round, Cap::Round);
            StrokeArc(p, Pen(kBandRed, width), rect, angleTo - redZone + 180, redZone, Cap::Flat, Cap::Round);
            break;
        default:
            break;
    }
}

QRgb Dial::ZoneColor(double phi, QRgb own) const {
    const auto zone = static_cast<Zones>(zoneType);
    if (zone == Zones::OnTicks) {
        if (phi >= angleTo - redZone) return kRed;
        if (phi >= angleTo - redZone - yellowZone) return kYellow;
        if (phi >= angleTo - redZone - yellowZone - greenZone) return kGreen;
    } else if (zone == Zones::RedOnTicks) {
        if (phi >= angleTo - redZone) return kRed;
    }
    return own;
}

void Dial::DrawTick(QPainter& p, QRgb color, float width, int length, int x1, int x2, double phi) const {
    const int c = diameter / 2;
    p.save();
    p.translate(c, c);
    p.rotate(phi);
    p.translate(-c, -c);
    p.setPen(Pen(color, width));
    if (digitsPosition == 0)
        p.drawLine(QPointF(2, c), QPointF(length + 2, c));
    else
        p.drawLine(QPointF(x1, c), QPointF(x2, c));
    p.restore();
}

void Dial::DrawTicksAndDigits(QPainter& p, const Measure& m) const {
    const int c = diameter / 2;
    const int t = m.TicksStart(), L = bigTickLength, a = m.inset;
    const int perBig = std::max(littlePerBig, 1);
    const double sweep = static_cast<double>(angleTo) - angleFrom;

    const std::int64_t littleTicks = static_cast<std::int64_t>(scale->count - 1) * perBig;
    if (littleTicks <= kMostLittleTicks) {
        // Counted, not accumulated: at large angles a float step can be too small to move the angle on.
        const float step =
            static_cast<float>(sweep) / static_cast<float>(scale->count - 1) / static_cast<float>(perBig);
        for (std::int64_t k = 0; k <= littleTicks; ++k) {
            const float phi = static_cast<float>(angleFrom) + static_cast<float>(k) * step;
            if (phi > static_cast<float>(angleTo)) break;
            DrawTick(p, ZoneColor(phi, littleTickColor), static_cast<float>(littleTickWidth), littleTickLength,
                     a + 2 + t + L - littleTickLength, a + 2 + t + L, phi);
        }
    }

    const double labelWidth = m.labelWidth;
    const int w2 = static_cast<int>(labelWidth) / 2;
    const int rho = digitsPosition == 1 ? c - 2 - static_cast<int>(m.labelHeight) / 3 - w2 : c - w2 - L - a - 2;
    for (std::int32_t i = 0; i < scale->count; ++i) {
        const double phi = angleFrom + i * sweep / (scale->count - 1);
        DrawTick(p, ZoneColor(phi, bigTickColor), static_cast<float>(bigTickWidth), L, a + 2 + t, a + 2 + t + L, phi);
        // Near the top, where wide labels crowd, only every other one is shown.
        const bool room = labelWidth > 0 && (c / labelWidth > 5 || phi < 50 || phi > 110 || i % 2 == 0);
        if (digitsVisible && room) {
            const double value = static_cast<double>(scale->base) + i * static_cast<double>(scale->step);
            const QString text = QString::asprintf(labelFormat.toLatin1().constData(), value);
            const QPointF at(c - rho * std::cos(Radians(phi)), c - rho * std::sin(Radians(phi)));
            p.setPen(Argb(digitColor));
            p.drawText(QRectF(at, QSizeF(0, 0)), Qt::AlignCenter | Qt::TextDontClip, text);
        }
    }
    DrawRangeEndMark(p, m);
}

void Dial::DrawRangeEndMark(QPainter& p, const Measure& m) const {
    const int c = diameter / 2;
    const int from = digitsPosition == 0 ? 0 : m.TicksStart() + m.inset;
    p.save();
    p.translate(c, c);
    p.rotate(AngleOf(valueTo));
    p.translate(-c, -c);
    p.setPen(Pen(rangeEndColor, 1));
    p.drawLine(QPointF(from, c), QPointF(from + bigTickLength + 6, c));
    p.restore();
}

}  // namespace jov::indicators::gauge
