// The round dial gauge's drawing model.
#include "components/indicators/JovGauge/gauge.h"
#include "components/indicators/JovGauge/gauge_paint.h"
#include "platform/files/numbers.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPalette>

#include <array>
#include <cmath>
#include <vector>

namespace jov::indicators::gauge {

namespace {

using namespace paint;

// Beyond this count the big ticks of any dial run together, and drawing them would take long for nothing.
constexpr std::int32_t kMostBigTicks = 1000;

// Each of red, green and blue less `by`, floored at 0, opaque.
QRgb Darker(QRgb c, int by) {
    return qRgb(std::max(qRed(c) - by, 0), std::max(qGreen(c) - by, 0), std::max(qBlue(c) - by, 0));
}

// A painter that is not active has no device; 1.0 then stands in for the ratio.
qreal RatioOf(const QPainter& p) {
    return p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
}

// The pointer alone is not enough: a picture made at ratio 1 is stale once the same gauge is
// painted on a target with ratio 2.
bool Fresh(const Picture& picture, qreal ratio) {
    return picture && picture->devicePixelRatio() == ratio;
}

}  // namespace

// Picks a power of ten from `to`, then divides it by how few whole steps fit the range. For 0 to
// 260: k is 3, the step starts at 100, q is 2, so the step becomes 25, base is 0 and count is 11,
// the last tick at 250; the extra step below makes it 12, ending at 275.
std::optional<Scale> ScaleFor(float from, float to) {
    // The negated comparisons also refuse an empty range, and `to` must be above zero because its
    // logarithm is taken next.
    if (!std::isfinite(from) || !std::isfinite(to) || !(to > 0) || !(from < to)) return std::nullopt;
    const auto k = static_cast<int>(std::trunc(std::log10(to) + 0.99f));
    float step = std::pow(10.0f, static_cast<float>(k)) / 10;
    // For `to` near the top of float's range the power overflows to infinity, which ends here.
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
    // Truncation goes towards zero: with a step of 25, a `from` of 30 gives a base of 25, so the
    // first tick may lie before the range.
    const float base = std::trunc(from / step) * step;
    // Kept as a double until the limit is checked, since a long range below a small `to` gives
    // huge counts: from -1000000 to 1 has a step of 0.1 and about ten million ticks. Converting to
    // an integer comes last.
    double count = std::trunc((to - base) / step) + 1;
    if (tv::BeyondTolerance(step, to) && std::trunc(to / step) != 0) count += 1;
    if (!(count >= 2) || count > kMostBigTicks) return std::nullopt;
    return Scale{step, base, static_cast<std::int32_t>(count)};
}

// Elements.

void CircleObject::Draw(QPainter& target) {
    picture = std::make_shared<QImage>(MakeElementPicture(target));
}

// Gives a null image when there is no area to draw, as in a very small layout. The Draw methods
// store even that in `picture`, so Gauge::Draw can dereference the pointer and need test just
// isNull.
QImage CircleObject::MakeElementPicture(QPainter& target) const {
    if (pictureSize <= 0 || diameter <= 0) return {};
    const qreal ratio = RatioOf(target);
    // The size is in device pixels, while the ratio set next lets painters on the image work in
    // the gauge's own units.
    QImage image(QSize(pictureSize, pictureSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    if (QPaintDevice* device = target.device()) {
        // Dots per inch become dots per metre, 96 giving 3780, so that text sized in points comes
        // out on the picture as large as on the target.
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is blended
    // onto it.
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
            // The same gradient is used again for the inner disc, keeping its centre colour and
            // focus. Its centre moves from the upper left to the lower right, so the two shadings
            // run against each other, and its edge is the rim colour darkened, 0xB9 becoming 0xA0.
            g.path = Ellipse(innerInset + 5, innerInset + 5, innerDiameter - 10, innerDiameter - 10);
            g.surroundColor = Argb(Darker(fillColor, 25));
            g.center = QPointF(static_cast<int>(d / 1.3), d);
            // At 10 or less the inset of 5 on both sides leaves no disc.
            if (innerDiameter > 10) tv::draw::Fill(p, g);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Argb(fillColor));
            p.drawEllipse(QRectF(0, 0, d, d));
            // The inner disc covers the outer one except for a ring `innerInset` wide: by default
            // 4 + 193 + 4 makes the 201 of the diameter.
            p.setBrush(Argb(innerColor));
            p.drawEllipse(QRectF(innerInset, innerInset, innerDiameter, innerDiameter));
        }
        if (flag) {
            p.setPen(Pen(lineColor, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0, 0, d, d));
        }
    }
    // The painter has gone out of scope by now; it must not outlive the move of the image it
    // paints on.
    picture = std::make_shared<QImage>(std::move(image));
}

Needle::Needle() {
    // Layout replaces the position and both sizes; the colours stay until they are set.
    x = y = 14;
    diameter = 173;
    pictureSize = 175;
    lineColor = 0xFF003366;
    fillColor = 0xFFB4B4B4;
}

// Hub and body are made together, and `picture` alone tells whether both are current. Any setting
// of the body must therefore go through Set, or be followed by Invalidate, or the old body stays
// on screen.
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
        // The drawPath calls below are meant to stroke; with the hub's brush still set they would
        // fill too.
        p.setBrush(Qt::NoBrush);

        // The highlight lies to the upper left on the screen, whichever way the needle points.
        constexpr double kHighlight = 2.35;
        // The angle is in radians, about 135 degrees, and the sine is subtracted because y grows
        // downwards. With c = 86 and a radius of 17 the point is (74, 73).
        const auto lit = [&](double radius) {
            return QPointF(static_cast<int>(std::cos(kHighlight) * radius + c),
                           static_cast<int>(c - radius * std::sin(kHighlight)));
        };
        // The inner discs are inset by 3 and 7, so a hub of 34 holds discs of 28 and 20. The size
        // tests keep their diameters above zero.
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
    // The control points enclose the whole curve, and the margin leaves room for the outline and
    // its smoothed edge. The box is taken from the path because `length` is not tied to the layout
    // and may reach beyond the element's square.
    const QRect box = BodyPath().controlPointRect().toAlignedRect().adjusted(-2, -2, 3, 3);
    const qreal ratio = RatioOf(target);
    // The product is taken in double so that a huge length cannot overflow an int. Beyond four
    // million square units the body gets a null image, and a paint then shows the hub alone.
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
    // This painter shares its scope with the image, so it is ended by hand before the image is
    // moved.
    p.end();
    body = std::make_shared<QImage>(std::move(bodyImage));
    // At angle 0 this half unit cancels the one that Gauge::Draw adds to its turning point.
    bodyAt = QPointF(box.topLeft()) - QPointF(0.5, 0.5);
}

// Lies at angle 0 with its tip at c - L. `h` is half the width at the base and `arrowWidth` half
// the width at the tip. With c = 86 and the default settings, style 1 has its tail at x = 108 with
// y from 81 to 91, and its tip at x = 12 with y from 85 to 87.
QPainterPath Needle::BodyPath() const {
    const int c = diameter / 2, L = length, A = arrowWidth, hub = hubDiameter;
    // A divisor of zero or less counts as 1, which avoids a division by zero.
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
            // The body keeps its full width up to here and then tapers: for c = 86 and L = 74 the
            // shoulder is at x = 24 and the tip at 12.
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
    // Shape and brush are chosen separately: style 5 has the shape of style 2 and the brush of
    // style 4. Styles 0 and 2 keep the plain needle colour.
    switch (needleStyle) {
        case 1: {
            QLinearGradient g = tv::draw::LinearGradient(QRectF(c - L - 5, c + h, hub + 5 + L, 2 * h), color, white);
            tv::draw::SetBlend(g, color, white, tv::draw::TriangularBlend(0.74f, 0.8f));
            brush = QBrush(g);
            break;
        }
        case 3:
            // `h` is 0 when the hub is smaller than the divisor; the minimum of 1 keeps the
            // gradient's rectangle from being empty.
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
    // The body of style 6 is nearly transparent, so its outline carries the needle's colour, with
    // the alpha replaced by 0xC8: 0xFFFA000A becomes 0xC8FA000A.
    if (needleStyle == 6) outline = Pen((needleColor & 0xFFFFFF) | 0xC8000000, 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    p.strokePath(body, outline);
}

// The gauge.

Gauge::Gauge()
    : bezel(std::make_shared<BackCircle>()), dial(std::make_shared<Dial>()), needle(std::make_shared<Needle>()) {
    // The palette can be asked only while an application object exists. It is read once, so a
    // later palette change does not reach this gauge.
    defaultBackground_ =
        qGuiApp != nullptr ? QGuiApplication::palette().color(QPalette::Button).rgb() | 0xFF000000 : 0xFFF0F0F0;
}

void Gauge::SetBackground(QRgb argb) {
    // No picture is dropped here: Draw compares the colour with the one `face_` was made with.
    background_ = argb;
}

void Gauge::SetStyle(int style) {
    style_ = style;
    bezel->Set(bezel->style, style);
    dial->Set(dial->style, style);
    // The glass is tilted in style 1, so it depends on the style too. `face_` needs no reset,
    // because Draw remakes it when the bezel or dial has lost its picture.
    glass_.reset();
}

void Gauge::Layout(int x, int y, int width, int height) {
    // The position takes part in this comparison but does not move the elements; Draw paints from
    // the painter's origin, so the caller places the gauge.
    if (x == x_ && y == y_ && width == width_ && height == height_) return;
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    const int e = std::max(std::min(width, height) - 2, 0);
    // Below an `e` of 110 the second term is the smaller and keeps the rim from getting too thin.
    // For 203 by 203: e is 201, inner 192, inset 4, the dial and needle sit at 14 with a diameter
    // of 172, and the hub is 34.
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
    // The face covers the whole rectangle, not just the square: going from 300 by 203 to 400 by
    // 203 changes no element, yet the old face would be too narrow.
    face_.reset();
}

void Gauge::BuildGlass(QPainter& target) {
    const int D = bezel->diameter, g = dial->x, e = dial->diameter, r = e / 2, m = D / 2, n = needle->hubDiameter;
    const int u = std::min(width_, height_) - 2;
    const qreal ratio = RatioOf(target);
    // Set before the early returns, so that Draw finds an image to test even when there is no
    // glass.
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
    // Set after the rotation, so the clip tilts together with the crescent. It cuts off whatever
    // the curves throw beyond the rim.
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
    // The painter's transform was still needed for the box above, so the painter ends here and not
    // earlier.
    p.end();
    if (box.isEmpty()) return;
    *glass_ = image.copy(QRect(box.topLeft() * ratio, box.size() * ratio));
    // The box is in gauge units and was scaled to pixels for the copy; `glassAt_` stays in gauge
    // units.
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
    // A new background remakes the face but reuses the bezel's and dial's pictures, which are
    // redrawn in the loop only when stale themselves.
    if (!Fresh(bezel->picture, ratio) || !Fresh(dial->picture, ratio) || !Fresh(face_, ratio) ||
        faceBackground_ != background) {
        face_ = std::make_shared<QImage>(QSize(w + 1, h + 1) * ratio, QImage::Format_ARGB32_Premultiplied);
        face_->setDevicePixelRatio(ratio);
        face_->fill(qAlpha(background) != 0 ? Argb(background) : QColor(Qt::transparent));
        faceBackground_ = background;
        QPainter q(face_.get());
        for (CircleObject* element :
             {static_cast<CircleObject*>(bezel.get()), static_cast<CircleObject*>(dial.get())}) {
            // `p` serves here as the model for ratio and resolution; the element's picture is then
            // drawn onto the face through `q`.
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
    // Must follow the face, since the angle uses the scale that the dial's last drawing left
    // behind.
    const float angle = dial->AngleOf(value);
    const auto drawHub = [&] {
        if (!needle->picture->isNull()) p.drawImage(QPointF(needle->x, needle->y), *needle->picture);
    };
    const auto drawBody = [&] {
        p.save();
        // A needle longer than the gauge stays within its bezel.
        const int reach = std::max(needle->length, needle->hubDiameter);
        // Clipping is left out when the needle cannot reach the rim: with a bezel of 201 it starts
        // at a reach of 98. It is set before the rotation, in the gauge's own coordinates.
        if (reach + 2 >= bezel->diameter / 2) p.setClipPath(Ellipse(0, 0, bezel->diameter + 1, bezel->diameter + 1));
        p.translate(0.5 + u / 2, 0.5 + u / 2);
        p.rotate(angle);
        // Applied to the picture first, before the turn. In a square of 203 the needle's centre is
        // 86 + 14 = 100, which equals u / 2, so it falls on the turning point.
        p.translate(-(u / 2) + needle->x, -(u / 2) + needle->y);
        if (!needle->body->isNull()) p.drawImage(needle->bodyAt, *needle->body);
        p.restore();
    };
    // The body of style 1 has a tail running across the hub, so it goes on top. The other bodies
    // begin at the centre, and the hub hides their blunt end.
    if (needle->needleStyle == 1) {
        drawHub();
        drawBody();
    } else {
        drawBody();
        drawHub();
    }

    // The glass comes last because it lies over the needle as well as the face.
    if (!Fresh(glass_, ratio)) BuildGlass(p);
    if (!glass_->isNull()) p.drawImage(QPointF(glassAt_), *glass_);
    p.restore();
}

}  // namespace jov::indicators::gauge
