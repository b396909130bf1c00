// The round dial gauge's drawing model.
#include "components/indicators/JovGauge/gauge.h"

#include "components/indicators/common/look.h"
#include "platform/drawing/drawing.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace jov::indicators::gauge {

namespace {

using tv::draw::Argb;
using tv::draw::Cap;

constexpr double kPi = std::numbers::pi;
// Beyond these counts the ticks of any dial run together, and drawing them would take long for nothing.
constexpr std::int32_t kMostBigTicks = 1000;
constexpr std::int64_t kMostLittleTicks = 5000;

// Colours of the gradient zone, from the start of the scale to its end; the last one repeats.
constexpr std::array<QRgb, 6> kZoneColors{0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFFA500, 0xFFFF0000};
constexpr QRgb kRed = 0xFFFF0000, kYellow = 0xFFFFFF00, kGreen = 0xFF00FF00;
constexpr QRgb kBandRed = 0xE6FF0000, kBandYellow = 0xE6FFFF00, kBandGreen = 0xE600FF00;
constexpr QRgb kGrooveDark = 0xFF787878, kLight = 0xFFFAFAFA;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

QPainterPath Ellipse(double x, double y, double w, double h) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

// Each of red, green and blue less `by`, floored at 0, opaque.
QRgb Darker(QRgb c, int by) {
    return qRgb(std::max(qRed(c) - by, 0), std::max(qGreen(c) - by, 0), std::max(qBlue(c) - by, 0));
}

qreal RatioOf(const QPainter& p) {
    return p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
}

bool Fresh(const Picture& picture, qreal ratio) {
    return picture && picture->devicePixelRatio() == ratio;
}

// Element pictures are drawn with the centres of the pixels at whole coordinates, so that a one-pixel line on a whole
// coordinate covers one row of pixels and the circles fit their pictures.
void BeginPicture(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.translate(0.5, 0.5);
}

void StrokeArc(QPainter& p, const QPen& pen, const QRectF& rect, double start, double sweep, Cap startCap, Cap endCap) {
    if (sweep <= 0 || rect.width() <= 0) return;
    tv::draw::StrokePath(p, pen, tv::draw::Arc(rect, static_cast<float>(start), static_cast<float>(sweep)), startCap,
                         endCap);
}

QPen Pen(QRgb color, double width) {
    return QPen(Argb(color), std::max(width, 0.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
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

std::optional<Scale> ScaleFor(float from, float to) {
    if (!std::isfinite(from) || !std::isfinite(to) || !(to > 0) || !(from < to)) return std::nullopt;
    const auto k = static_cast<int>(std::trunc(std::log10(to) + 0.99f));
    float step = std::pow(10.0f, static_cast<float>(k)) / 10;
    if (!std::isfinite(step) || !(step > 0)) return std::nullopt;
    const float q = std::trunc((to - from) / step);
    if (q == 0)
        step /= 10;
    else if (q == 1)
        step /= 5;
    else if (q == 2)
        step *= 0.25f;
    else if (q == 3 || q == 4)
        step *= 0.5f;
    const float base = std::trunc(from / step) * step;
    double count = std::trunc((to - base) / step) + 1;
    if (std::abs(step - to) > 5e-5f * std::abs(step + to) && std::trunc(to / step) != 0) count += 1;
    if (!(count >= 2) || count > kMostBigTicks) return std::nullopt;
    return Scale{step, base, static_cast<std::int32_t>(count)};
}

// Elements.

void CircleObject::Draw(QPainter& target) {
    picture = std::make_shared<QImage>(MakeElementPicture(target));
}

QImage CircleObject::MakeElementPicture(QPainter& target) const {
    if (pictureSize <= 0 || diameter <= 0) return {};
    const qreal ratio = RatioOf(target);
    QImage image(QSize(pictureSize, pictureSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    if (QPaintDevice* device = target.device()) {
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    image.fill(Qt::transparent);
    return image;
}

void BackCircle::Draw(QPainter& target) {
    QImage image = MakeElementPicture(target);
    if (!image.isNull()) {
        QPainter p(&image);
        BeginPicture(p);
        const int d = diameter;
        if (style == 1) {
            tv::draw::PathGradient g{.path = Ellipse(0, 0, d, d),
                                     .center = QPointF(0, static_cast<int>(0.1 * d)),
                                     .centerColor = Argb(innerColor),
                                     .surroundColor = Argb(fillColor),
                                     .focusScales = {0.1, 0.1}};
            tv::draw::Fill(p, g);
            p.setPen(Pen(fillColor, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0, 0, d, d));
            g.path = Ellipse(innerInset + 5, innerInset + 5, innerDiameter - 10, innerDiameter - 10);
            g.surroundColor = Argb(Darker(fillColor, 25));
            g.center = QPointF(static_cast<int>(d / 1.3), d);
            if (innerDiameter > 10) tv::draw::Fill(p, g);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Argb(fillColor));
            p.drawEllipse(QRectF(0, 0, d, d));
            p.setBrush(Argb(innerColor));
            p.drawEllipse(QRectF(innerInset, innerInset, innerDiameter, innerDiameter));
        }
        if (flag) {
            p.setPen(Pen(lineColor, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0, 0, d, d));
        }
    }
    picture = std::make_shared<QImage>(std::move(image));
}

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

Needle::Needle() {
    x = y = 14;
    diameter = 173;
    pictureSize = 175;
    lineColor = 0xFF003366;
    fillColor = 0xFFB4B4B4;
}

void Needle::Draw(QPainter& target) {
    QImage image = MakeElementPicture(target);
    const int n = hubDiameter;
    if (!image.isNull() && n > 0) {
        QPainter p(&image);
        BeginPicture(p);
        const int c = diameter / 2, q = c - n / 2;
        p.setPen(flag ? Pen(lineColor, 1) : QPen(Qt::NoPen));
        p.setBrush(Argb(fillColor));
        p.drawEllipse(QRectF(q, q, n, n));
        p.setBrush(Qt::NoBrush);

        // The highlight lies to the upper left on the screen, whichever way the needle points.
        constexpr double kHighlight = 2.35;
        const auto lit = [&](double radius) {
            return QPointF(static_cast<int>(std::cos(kHighlight) * radius + c),
                           static_cast<int>(c - radius * std::sin(kHighlight)));
        };
        if (n > 6) {
            tv::draw::PathGradient g{.path = Ellipse(q + 3, q + 3, n - 6, n - 6),
                                     .center = lit(n / 2),
                                     .centerColor = Argb(0xFFF0F0F0),
                                     .surroundColor = Argb(needleColor),
                                     .focusScales = {0.1, 0.1}};
            p.setPen(Pen(needleColor, 1));
            p.drawPath(g.path);
            tv::draw::Fill(p, g);
            if (n > 14) {
                g.path = Ellipse(q + 7, q + 7, n - 14, n - 14);
                g.center = lit((n - 6) / 2);
                g.surroundColor = Argb(fillColor);
                tv::draw::Fill(p, g);
                p.setPen(Pen(fillColor, 1));
                p.drawPath(g.path);
            }
        }
    }
    picture = std::make_shared<QImage>(std::move(image));

    // The body's picture holds only the body's own box, turned into place by each paint.
    body.reset();
    bodyAt = {};
    const QRect box = BodyPath().controlPointRect().toAlignedRect().adjusted(-2, -2, 3, 3);
    const qreal ratio = RatioOf(target);
    if (box.isEmpty() || static_cast<double>(box.width()) * box.height() > 4e6) {
        body = std::make_shared<QImage>();
        return;
    }
    QImage bodyImage(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    bodyImage.setDevicePixelRatio(ratio);
    bodyImage.fill(Qt::transparent);
    QPainter p(&bodyImage);
    p.translate(-box.x(), -box.y());
    BeginPicture(p);
    DrawBody(p);
    p.end();
    body = std::make_shared<QImage>(std::move(bodyImage));
    bodyAt = QPointF(box.topLeft()) - QPointF(0.5, 0.5);
}

QPainterPath Needle::BodyPath() const {
    const int c = diameter / 2, L = length, A = arrowWidth, hub = hubDiameter;
    const int h = hub / std::max(widthDivisor, 1);
    std::vector<QPointF> points;
    switch (needleStyle) {
        case 1: {
            // The base behind the centre: a tail.
            const int tail = static_cast<int>(hub / 1.5 + c);
            points = {{double(tail), double(c + h)},
                      {double(c - L), double(c + A)},
                      {double(c - L), double(c - A)},
                      {double(tail), double(c - h)}};
            break;
        }
        case 2:
        case 5: {
            const int shoulder = static_cast<int>(c - L / 1.2);
            points = {{double(c), double(c + h)},     {double(shoulder), double(c + h)}, {double(c - L), double(c + A)},
                      {double(c - L), double(c - A)}, {double(shoulder), double(c - h)}, {double(c), double(c - h)}};
            break;
        }
        default:
            points = {{double(c), double(c + h)},
                      {double(c - L), double(c + A)},
                      {double(c - L), double(c - A)},
                      {double(c), double(c - h)}};
            break;
    }
    const float tension = needleStyle == 1 ? 0.15f : 0.05f;
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    tv::draw::AddClosedCurve(body, points, tension);
    return body;
}

void Needle::DrawBody(QPainter& p) const {
    const int c = diameter / 2, L = length, hub = hubDiameter;
    const int h = hub / std::max(widthDivisor, 1);
    const QPainterPath body = BodyPath();
    const QColor color = Argb(needleColor), white = Argb(kLight);
    QBrush brush(color);
    switch (needleStyle) {
        case 1: {
            QLinearGradient g = tv::draw::LinearGradient(QRectF(c - L - 5, c + h, hub + 5 + L, 2 * h), color, white);
            tv::draw::SetBlend(g, color, white, tv::draw::TriangularBlend(0.74f, 0.8f));
            brush = QBrush(g);
            break;
        }
        case 3:
            brush = QBrush(tv::draw::LinearGradient(QRectF(c - L, c + h, L, std::max(h, 1)), color, white, 90));
            break;
        case 4:
        case 5:
            brush = QBrush(tv::draw::LinearGradient(QRectF(c - L - 5, c + h, L + 5, std::max(h, 1)), color, white));
            break;
        case 6:
            brush = QBrush(Argb(0x1E7DF9FF));
            break;
        default:
            break;
    }
    p.fillPath(body, brush);

    QPen outline = Pen(fillColor, needleStyle == 1 ? 2 : 1);
    if (needleStyle == 6) outline = Pen((needleColor & 0xFFFFFF) | 0xC8000000, 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    p.strokePath(body, outline);
}

// The gauge.

Gauge::Gauge()
    : bezel(std::make_shared<BackCircle>()), dial(std::make_shared<Dial>()), needle(std::make_shared<Needle>()) {
    defaultBackground_ =
        qGuiApp != nullptr ? QGuiApplication::palette().color(QPalette::Button).rgb() | 0xFF000000 : 0xFFF0F0F0;
}

void Gauge::SetBackground(QRgb argb) {
    background_ = argb;
}

void Gauge::SetStyle(int style) {
    style_ = style;
    bezel->Set(bezel->style, style);
    dial->Set(dial->style, style);
    glass_.reset();
}

void Gauge::Layout(int x, int y, int width, int height) {
    if (x == x_ && y == y_ && width == width_ && height == height_) return;
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    const int e = std::max(std::min(width, height) - 2, 0);
    const int inner = std::max(std::min(e - e / 22, e - 5), 0);
    const int inset = (e - inner) / 2;
    bezel->Set(bezel->diameter, e);
    bezel->Set(bezel->pictureSize, e + 2);
    bezel->Set(bezel->innerDiameter, inner);
    bezel->Set(bezel->innerInset, inset);
    for (CircleObject* element : {static_cast<CircleObject*>(dial.get()), static_cast<CircleObject*>(needle.get())}) {
        element->Set(element->x, inset + 10);
        element->Set(element->y, inset + 10);
        element->Set(element->diameter, inner - 20);
        element->Set(element->pictureSize, inner - 18);
    }
    needle->Set(needle->hubDiameter, std::max(inner - 20, 0) / 5);
    needle->Invalidate();
    glass_.reset();
    face_.reset();
}

void Gauge::BuildGlass(QPainter& target) {
    const int D = bezel->diameter, g = dial->x, e = dial->diameter, r = e / 2, m = D / 2, n = needle->hubDiameter;
    const int u = std::min(width_, height_) - 2;
    const qreal ratio = RatioOf(target);
    glass_ = std::make_shared<QImage>();
    glassAt_ = {};
    if (D <= 0 || e <= 0) return;
    QImage image(QSize(D + 1, D + 1) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    BeginPicture(p);
    // The three-dimensional gauge tilts its glass by 20 degrees against the clock.
    if (style_ == 1) {
        p.translate(u / 2, u / 2);
        p.rotate(-20);
        p.translate(-(u / 2), -(u / 2));
    }
    const QPainterPath upperHalf = tv::draw::Pie(QRectF(g, g, e, e), 180, 180);
    p.setClipPath(upperHalf);

    // A crescent over the upper half of the face: the rim's curve above, a flatter curve through the hub's top below.
    const QPointF left(g, m - n / 3), right(g + e, m - n / 4);
    const std::array<QPointF, 5> upper{
        left, QPointF(static_cast<int>(std::cos(3.925) * r + m), static_cast<int>(std::sin(3.925) * r + m)),
        QPointF(m, m - r),
        QPointF(static_cast<int>(std::cos(5.495) * r + m), static_cast<int>(std::sin(5.495) * r + m)), right};
    const std::array<QPointF, 3> lower{left, QPointF(m, static_cast<int>(m - n / 1.2)), right};
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    tv::draw::AddCurve(path, upper, 1.2f);
    tv::draw::AddCurve(path, lower, 0.65f);
    path.closeSubpath();
    p.fillPath(path, tv::draw::LinearGradient(QRectF(g, g, e, e), Argb(0x00FFFFFF), Argb(0x64FFFFFF), 90));
    // Only the part that the glass covers is kept, so that a paint blends no more than it must.
    const QRect box = p.transform().mapRect(upperHalf.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1) &
                      QRect(0, 0, D + 1, D + 1);
    p.end();
    if (box.isEmpty()) return;
    *glass_ = image.copy(QRect(box.topLeft() * ratio, box.size() * ratio));
    glass_->setDevicePixelRatio(ratio);
    glassAt_ = box.topLeft();
}

void Gauge::Draw(QPainter& p) {
    const qreal ratio = RatioOf(p);
    const int w = width_, h = height_, u = std::min(w, h) - 2;
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Background, bezel and dial change only with their settings and the layout: one picture of them serves paints.
    const QRgb background = background_.value_or(defaultBackground_);
    if (!Fresh(bezel->picture, ratio) || !Fresh(dial->picture, ratio) || !Fresh(face_, ratio) ||
        faceBackground_ != background) {
        face_ = std::make_shared<QImage>(QSize(w + 1, h + 1) * ratio, QImage::Format_ARGB32_Premultiplied);
        face_->setDevicePixelRatio(ratio);
        face_->fill(qAlpha(background) != 0 ? Argb(background) : QColor(Qt::transparent));
        faceBackground_ = background;
        QPainter q(face_.get());
        for (CircleObject* element :
             {static_cast<CircleObject*>(bezel.get()), static_cast<CircleObject*>(dial.get())}) {
            if (!Fresh(element->picture, ratio)) element->Draw(p);
            if (!element->picture->isNull()) q.drawImage(QPointF(element->x, element->y), *element->picture);
        }
    }
    // An opaque face replaces what lies below it, which is a copy rather than a blend.
    if (qAlpha(background) == 255) p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), *face_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The needle, turned about the middle of the square.
    if (!Fresh(needle->picture, ratio)) needle->Draw(p);
    const float angle = dial->AngleOf(value);
    const auto drawHub = [&] {
        if (!needle->picture->isNull()) p.drawImage(QPointF(needle->x, needle->y), *needle->picture);
    };
    const auto drawBody = [&] {
        p.save();
        // A needle longer than the gauge stays within its bezel.
        const int reach = std::max(needle->length, needle->hubDiameter);
        if (reach + 2 >= bezel->diameter / 2) p.setClipPath(Ellipse(0, 0, bezel->diameter + 1, bezel->diameter + 1));
        p.translate(0.5 + u / 2, 0.5 + u / 2);
        p.rotate(angle);
        p.translate(-(u / 2) + needle->x, -(u / 2) + needle->y);
        if (!needle->body->isNull()) p.drawImage(needle->bodyAt, *needle->body);
        p.restore();
    };
    if (needle->needleStyle == 1) {
        drawHub();
        drawBody();
    } else {
        drawBody();
        drawHub();
    }

    if (!Fresh(glass_, ratio)) BuildGlass(p);
    if (!glass_->isNull()) p.drawImage(QPointF(glassAt_), *glass_);
    p.restore();
}

}  // namespace jov::indicators::gauge
