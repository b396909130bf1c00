// The drawing helpers beyond QPainter: blended and path gradients, cardinal splines, clockwise arcs and line caps.
#include "platform/drawing/drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

namespace tv::draw {
namespace {

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

QColor Lerp(const QColor& a, const QColor& b, double f) {
    const auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return QColor::fromRgbF(
        static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
        static_cast<float>(mix(a.blueF(), b.blueF())), static_cast<float>(mix(a.alphaF(), b.alphaF())));
}

// A colour as four channels from 0 to 1, for mixing many pixels without going through QColor.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;

    static Rgba Of(const QColor& c) {
        const QColor rgb = c.toRgb();
        return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    }
    QRgb ToRgb() const {
        const auto channel = [](float v) { return qRound(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return qRgba(channel(r), channel(g), channel(b), channel(a));
    }
};

Rgba Lerp(const Rgba& x, const Rgba& y, double f) {
    const auto ff = static_cast<float>(f);
    return {x.r + (y.r - x.r) * ff, x.g + (y.g - x.g) * ff, x.b + (y.b - x.b) * ff, x.a + (y.a - x.a) * ff};
}

// The same mix in linear light, for gradients with gamma correction.
Rgba LerpLinear(const Rgba& x, const Rgba& y, double f) {
    const auto toLinear = [](double c) { return std::pow(c, 2.2); };
    const auto toGamma = [](double c) { return std::pow(std::clamp(c, 0.0, 1.0), 1 / 2.2); };
    const auto mix = [&](float u, float v) {
        return static_cast<float>(toGamma(toLinear(u) + (toLinear(v) - toLinear(u)) * f));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), static_cast<float>(x.a + (y.a - x.a) * f)};
}

// The value of a piecewise-linear function given at ascending positions, held flat beyond its ends.
template <class Value, class At, class Mix>
Value Interpolate(std::size_t count, double t, At at, Mix mix) {
    const auto [p0, v0] = at(0);
    if (count == 1 || t <= p0) return v0;
    for (std::size_t i = 1; i < count; ++i) {
        const auto [p1, v1] = at(i);
        if (t <= p1) {
            const auto [pa, va] = at(i - 1);
            return p1 > pa ? mix(va, v1, (t - pa) / (p1 - pa)) : v1;
        }
    }
    return at(count - 1).second;
}

double BlendFactor(const Blend& blend, double t) {
    const std::size_t n = std::min(blend.factors.size(), blend.positions.size());
    if (n == 0) return t;
    return Interpolate<double>(
        n, t, [&](std::size_t i) { return std::pair<double, double>(blend.positions[i], blend.factors[i]); },
        [](double a, double b, double f) { return a + (b - a) * f; });
}

// The direction of (dx, dy) as a share of a full turn counter-clockwise from +x, from 0 to 1, within 2e-6 of a
// turn: finer than the direction tables need, and several times cheaper per pixel than std::atan2.
double Turns(double dx, double dy) {
    const double ax = std::abs(dx), ay = std::abs(dy);
    const double big = std::max(ax, ay);
    if (big == 0) return 0;
    const double q = std::min(ax, ay) / big, q2 = q * q;
    // atan(q) on [0, 1] by a polynomial good to 1.2e-5 rad
    double a = q * (0.9998660 + q2 * (-0.3302995 + q2 * (0.1801410 + q2 * (-0.0851330 + q2 * 0.0208351))));
    if (ay > ax) a = kPi / 2 - a;
    if (dx < 0) a = kPi - a;
    if (dy < 0) a = 2 * kPi - a;
    const double turns = a / (2 * kPi);
    return turns >= 1 ? 0 : turns;
}

// Distances from a centre to the boundary of a path, by direction, sampled in a fine table of angles; with corner
// colours, also the boundary's colour in each direction.
class Boundary {
public:
    Boundary(const QPainterPath& path, QPointF center, std::span<const QColor> cornerColors) : center_(center) {
        const QList<QPolygonF> polygons = cornerColors.empty() ? path.toFillPolygons() : path.toSubpathPolygons();
        if (!cornerColors.empty()) color_.resize(kBins);
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            const double angle = 2 * kPi * static_cast<double>(bin) / kBins;
            const Hit hit = Cast(polygons, QPointF(std::cos(angle), std::sin(angle)));
            radius_[bin] = hit.distance;
            if (!cornerColors.empty()) color_[bin] = CornerMix(cornerColors, hit);
        }
    }

    // Where direction `d` (any length) falls in the table: the bins either side and the share between them.
    struct Direction {
        std::size_t below = 0, above = 0;
        double f = 0;
    };
    static Direction Toward(double dx, double dy) {
        const double position = Turns(dx, dy) * kBins;
        const auto below = static_cast<std::size_t>(position) % kBins;
        return {below, (below + 1) % kBins, position - std::floor(position)};
    }

    // The distance to the farthest crossing of the boundary in that direction, 0 when there is none.
    double Radius(const Direction& d) const { return radius_[d.below] + (radius_[d.above] - radius_[d.below]) * d.f; }
    // The boundary's colour in that direction, when the boundary has corner colours.
    Rgba Color(const Direction& d) const { return Lerp(color_[d.below], color_[d.above], d.f); }

private:
    static constexpr std::size_t kBins = 2048;

    struct Hit {
        double distance = 0;
        std::size_t corner = 0, next = 0;  // the edge's corners, counted over all polygons
        double along = 0;                  // place on that edge, 0 to 1
    };

    // A polygon's corners, without the repeated first one that closes it.
    static qsizetype Corners(const QPolygonF& polygon) {
        const qsizetype n = polygon.size();
        return n > 1 && polygon.first() == polygon.last() ? n - 1 : n;
    }

    static Rgba CornerMix(std::span<const QColor> colors, const Hit& hit) {
        const auto at = [&](std::size_t i) { return Rgba::Of(colors[std::min(i, colors.size() - 1)]); };
        return Lerp(at(hit.corner), at(hit.next), hit.along);
    }

    Hit Cast(const QList<QPolygonF>& polygons, QPointF d) const {
        Hit farthest;
        std::size_t first = 0;
        for (const QPolygonF& polygon : polygons) {
            const qsizetype n = Corners(polygon);
            for (qsizetype i = 0; i < n; ++i) {
                const QPointF a = polygon[i] - center_;
                const QPointF b = polygon[(i + 1) % n] - center_;
                const QPointF e = b - a;
                const double denominator = d.x() * e.y() - d.y() * e.x();
                if (std::abs(denominator) < 1e-12) continue;
                const double along = (a.x() * e.y() - a.y() * e.x()) / denominator;   // distance on the ray
                const double within = (a.x() * d.y() - a.y() * d.x()) / denominator;  // place on the edge
                if (along >= 0 && within >= 0 && within <= 1 && along > farthest.distance)
                    farthest = {along, first + static_cast<std::size_t>(i),
                                first + static_cast<std::size_t>((i + 1) % n), within};
            }
            first += static_cast<std::size_t>(n);
        }
        return farthest;
    }

    QPointF center_;
    std::array<double, kBins> radius_{};
    std::vector<Rgba> color_;
};

// A path gradient made ready for sampling many points.
class Sampler {
public:
    explicit Sampler(const PathGradient& g)
        : g_(g),
          boundary_(g.path, g.center, g.surroundColors),
          center_(Rgba::Of(g.centerColor)),
          surround_(Rgba::Of(g.surroundColor)) {
        for (const ColorStop& stop : g.preset)
            preset_.emplace_back(stop.position, Rgba::Of(stop.color));
    }

    QRgb At(QPointF point) const {
        const double dx = point.x() - g_.center.x();
        const double dy = point.y() - g_.center.y();
        const double distance = std::sqrt(dx * dx + dy * dy);
        const Boundary::Direction direction = Boundary::Toward(dx, dy);
        double t = 1;  // 0 on the boundary, 1 at the centre and within the focus
        if (distance > 1e-9) {
            const double radius = boundary_.Radius(direction);
            if (radius <= 1e-9) {
                t = 0;
            } else {
                const double focus = FocusRadius(dx / distance, dy / distance);
                t = distance <= focus ? 1 : std::clamp((radius - distance) / (radius - focus), 0.0, 1.0);
            }
        }
        return ColorFor(t, direction).ToRgb();
    }

private:
    // Where the ray in unit direction (ux, uy) meets the path scaled by the focus scales about the centre.
    double FocusRadius(double ux, double uy) const {
        const double fx = g_.focusScales.x(), fy = g_.focusScales.y();
        if (fx <= 0 || fy <= 0) return 0;
        const double sx = ux / fx, sy = uy / fy;
        const double length = std::hypot(sx, sy);
        return boundary_.Radius(Boundary::Toward(sx, sy)) / length;
    }

    // The colour at share t of the way from the boundary to the centre, in the given direction from the centre.
    Rgba ColorFor(double t, const Boundary::Direction& direction) const {
        if (!preset_.empty()) {
            return Interpolate<Rgba>(
                preset_.size(), t, [&](std::size_t i) { return preset_[i]; },
                [this](const Rgba& a, const Rgba& b, double f) { return Mix(a, b, f); });
        }
        const Rgba surround = g_.surroundColors.empty() ? surround_ : boundary_.Color(direction);
        return Mix(surround, center_, BlendFactor(g_.blend, t));
    }

    Rgba Mix(const Rgba& a, const Rgba& b, double f) const {
        return g_.gammaCorrection ? LerpLinear(a, b, f) : Lerp(a, b, f);
    }

    const PathGradient& g_;
    Boundary boundary_;
    Rgba center_, surround_;
    std::vector<std::pair<double, Rgba>> preset_;
};

// Pixels that a painter can change: its device's, where it can tell, within the clip of the painter and of the
// paint event.
QRect PaintableRect(const QPainter& painter) {
    constexpr int kLimit = 16384;
    QRect rect(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit);
    if (auto* image = dynamic_cast<const QImage*>(painter.device())) rect = image->rect();
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        rect &= engine->systemClip().boundingRect();
    if (painter.hasClipping())
        rect &= painter.deviceTransform().map(painter.clipBoundingRect()).boundingRect().toAlignedRect();
    return rect;
}

QPointF UnitAt(const QPainterPath& path, qreal percent) {
    const double angle = Radians(-path.angleAtPercent(percent));
    return QPointF(std::cos(angle), std::sin(angle));
}

// The anchor or triangle at `end`, where the line arrives travelling in unit direction `d`.
void DrawCap(QPainter& painter, const QPen& pen, QPointF end, QPointF d, Cap cap) {
    const double w = std::max(pen.widthF(), 1.0);
    const QPointF n(-d.y(), d.x());
    QPainterPath shape;
    switch (cap) {
        case Cap::Triangle:
            shape.addPolygon(QPolygonF{end + n * (w / 2), end + d * (w / 2), end - n * (w / 2)});
            break;
        case Cap::SquareAnchor: {
            const double h = std::max(w, 1.0);
            shape.addPolygon(QPolygonF{end + (d + n) * h, end + (d - n) * h, end - (d + n) * h, end - (d - n) * h});
            break;
        }
        case Cap::RoundAnchor:
            shape.addEllipse(end, std::max(w, 1.0), std::max(w, 1.0));
            break;
        case Cap::DiamondAnchor: {
            const double h = std::max(w, 1.0);
            shape.addPolygon(QPolygonF{end + d * h, end + n * h, end - d * h, end - n * h});
            break;
        }
        case Cap::ArrowAnchor: {
            const double h = std::max(w, 1.0);
            shape.addPolygon(QPolygonF{end + d * h, end - d * h + n * h, end - d * h - n * h});
            break;
        }
        default:
            return;
    }
    shape.closeSubpath();
    painter.fillPath(shape, pen.brush());
}

Qt::PenCapStyle QtCap(Cap cap) {
    switch (cap) {
        case Cap::Square:
            return Qt::SquareCap;
        case Cap::Round:
            return Qt::RoundCap;
        default:
            return Qt::FlatCap;
    }
}

// The parametric angle of the point at geometric angle `angle` on an ellipse of radii (a, b), in degrees.
double ParametricAngle(double angle, double a, double b) {
    const double r = Radians(angle);
    return std::atan2(a * std::sin(r), b * std::cos(r)) * 180.0 / kPi;
}

// Start and sweep as QPainterPath takes them: counter-clockwise degrees of the ellipse's parameter.
std::pair<double, double> QtArcAngles(const QRectF& rect, float startAngle, float sweep) {
    const double a = rect.width() / 2, b = rect.height() / 2;
    double start = startAngle, length = sweep;
    if (a > 0 && b > 0 && std::abs(a - b) > 1e-9 && std::abs(sweep) < 360) {
        start = ParametricAngle(startAngle, a, b);
        double end = ParametricAngle(static_cast<double>(startAngle) + sweep, a, b);
        double diff = end - start;
        diff += 360.0 * std::round((sweep - diff) / 360.0);
        length = diff;
    }
    return {-start, -length};
}

void AddSegments(QPainterPath& path, std::span<const QPointF> p, float tension, bool closed) {
    const auto n = static_cast<std::ptrdiff_t>(p.size());
    const auto at = [&](std::ptrdiff_t i) {
        if (closed) return p[static_cast<std::size_t>(((i % n) + n) % n)];
        return p[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))];
    };
    const double k = tension / 3.0;
    const std::ptrdiff_t segments = closed ? n : n - 1;
    for (std::ptrdiff_t i = 0; i < segments; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * k;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * k;
        path.cubicTo(c1, c2, at(i + 1));
    }
}

}  // namespace

Blend TriangularBlend(float focus, float scale) {
    focus = std::clamp(focus, 0.0f, 1.0f);
    if (focus <= 0) return {{scale, 0}, {0, 1}};
    if (focus >= 1) return {{0, scale}, {0, 1}};
    return {{0, scale, 0}, {0, focus, 1}};
}

QLinearGradient LinearGradient(const QRectF& rect, QColor from, QColor to, float angle, bool angleScalable, Wrap wrap) {
    const double r = Radians(angle);
    QPointF d(std::cos(r), std::sin(r));
    if (angleScalable) d = QPointF(d.x() * rect.width(), d.y() * rect.height());
    const double length = std::hypot(d.x(), d.y());
    d = length > 0 ? d / length : QPointF(1, 0);
    const QPointF c = rect.center();
    double low = 0, high = 0;
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const double along = QPointF::dotProduct(corner - c, d);
        low = std::min(low, along);
        high = std::max(high, along);
    }
    if (high - low < 1e-9) high = low + 1;
    QLinearGradient gradient(c + d * low, c + d * high);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    gradient.setSpread(wrap == Wrap::Tile ? QGradient::RepeatSpread : QGradient::PadSpread);
    return gradient;
}

void SetBlend(QGradient& gradient, QColor from, QColor to, const Blend& blend) {
    QGradientStops stops;
    const std::size_t n = std::min(blend.factors.size(), blend.positions.size());
    for (std::size_t i = 0; i < n; ++i)
        stops.append({std::clamp<qreal>(blend.positions[i], 0, 1), Lerp(from, to, blend.factors[i])});
    if (stops.isEmpty()) stops = {{0, from}, {1, to}};
    gradient.setStops(stops);
}

PathGradient PathGradient::Over(const QPainterPath& path, QColor centerColor, QColor surroundColor) {
    PathGradient g;
    g.path = path;
    g.center = path.boundingRect().center();
    g.centerColor = centerColor;
    g.surroundColor = surroundColor;
    return g;
}

QColor PathGradient::ColorAt(QPointF point) const {
    if (!path.contains(point)) return QColor(Qt::transparent);
    return QColor::fromRgba(Sampler(*this).At(point));
}

void Fill(QPainter& painter, const PathGradient& gradient) {
    Fill(painter, gradient, gradient.path);
}

void Fill(QPainter& painter, const PathGradient& gradient, const QPainterPath& area) {
    if (area.isEmpty() || gradient.path.isEmpty()) return;
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    if (!invertible) return;
    const QRect pixels = toDevice.map(area).boundingRect().toAlignedRect().intersected(PaintableRect(painter));
    if (pixels.isEmpty()) return;

    // Only the pixels the area touches are sampled: a thin stroke of a wide gradient covers a small share of its
    // bounding box. The mask is widened by a pixel so that the antialiased edge finds its colour.
    QImage covered(pixels.size(), QImage::Format_Alpha8);
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (covered.isNull() || image.isNull()) return;  // too large to allocate: nothing is drawn
    covered.fill(0);
    {
        QPainter mask(&covered);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.setTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        QPen edge(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        edge.setCosmetic(true);
        mask.setPen(edge);
        mask.setBrush(Qt::black);
        mask.drawPath(area);
    }

    // Outside its own path the gradient is transparent; a fill of the path itself keeps the boundary colour up to
    // the antialiased edge.
    const bool ownPath = &area == &gradient.path || area == gradient.path;
    const Sampler sampler(gradient);
    // Under an affine transform a step of one pixel moves the logical point by a fixed amount.
    const bool affine = toLogical.isAffine();
    const QPointF origin = toLogical.map(QPointF(pixels.left() + 0.5, pixels.top() + 0.5));
    const QPointF stepX = toLogical.map(QPointF(pixels.left() + 1.5, pixels.top() + 0.5)) - origin;
    const QPointF stepY = toLogical.map(QPointF(pixels.left() + 0.5, pixels.top() + 1.5)) - origin;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* inside = covered.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const QPointF start = origin + stepY * y;
        for (int x = 0; x < pixels.width(); ++x) {
            const QPointF point =
                affine ? start + stepX * x : toLogical.map(QPointF(pixels.left() + x + 0.5, pixels.top() + y + 0.5));
            if (inside[x] == 0 || (!ownPath && !gradient.path.contains(point))) {
                line[x] = 0;
                continue;
            }
            line[x] = qPremultiply(sampler.At(point));
        }
    }
    QBrush brush(image);
    brush.setTransform(QTransform::fromTranslate(pixels.left(), pixels.top()) * toLogical);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(area);
    painter.restore();
}

void AddCurve(QPainterPath& path, std::span<const QPointF> points, float tension) {
    if (points.empty()) return;
    if (path.elementCount() == 0) {
        path.moveTo(points.front());
    } else {
        path.lineTo(points.front());
    }
    AddSegments(path, points, tension, false);
}

void AddClosedCurve(QPainterPath& path, std::span<const QPointF> points, float tension) {
    if (points.empty()) return;
    path.moveTo(points.front());
    AddSegments(path, points, tension, true);
    path.closeSubpath();
}

void AddArc(QPainterPath& path, const QRectF& rect, float startAngle, float sweep) {
    const auto [start, length] = QtArcAngles(rect, startAngle, sweep);
    if (path.elementCount() == 0) path.arcMoveTo(rect, start);
    path.arcTo(rect, start, length);
}

QPainterPath Arc(const QRectF& rect, float startAngle, float sweep) {
    QPainterPath path;
    const auto [start, length] = QtArcAngles(rect, startAngle, sweep);
    path.arcMoveTo(rect, start);
    path.arcTo(rect, start, length);
    return path;
}

QPainterPath Pie(const QRectF& rect, float startAngle, float sweep) {
    QPainterPath path;
    const auto [start, length] = QtArcAngles(rect, startAngle, sweep);
    path.moveTo(rect.center());
    path.arcTo(rect, start, length);
    path.closeSubpath();
    return path;
}

void DrawLine(QPainter& painter, const QPen& pen, QPointF from, QPointF to, Cap start, Cap end) {
    QPainterPath path(from);
    path.lineTo(to);
    StrokePath(painter, pen, path, start, end);
}

void StrokePath(QPainter& painter, const QPen& pen, const QPainterPath& path, Cap start, Cap end) {
    if (path.isEmpty()) return;
    QPen body = pen;
    // Qt gives both ends one cap; where the two differ, the square or round one is drawn as a cap of its own.
    const Qt::PenCapStyle startCap = QtCap(start), endCap = QtCap(end);
    body.setCapStyle(startCap == endCap ? startCap : Qt::FlatCap);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(path, body);
    const auto drawEnd = [&](Cap cap, QPointF point, QPointF d) {
        if (startCap != endCap && (cap == Cap::Square || cap == Cap::Round)) {
            QPen dot = pen;
            dot.setCapStyle(QtCap(cap));
            painter.setPen(dot);
            painter.drawLine(point, point + d * 0.01);
        } else {
            DrawCap(painter, pen, point, d, cap);
        }
    };
    drawEnd(start, path.pointAtPercent(0), -UnitAt(path, 0));
    drawEnd(end, path.pointAtPercent(1), UnitAt(path, 1));
    painter.restore();
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void GlyphTile(QPainter& painter, const QRectF& box, const QString& glyph, QColor tile, QColor ink) {
    if (box.width() <= 0 || box.height() <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, tile.lighter(125));
    fill.setColorAt(1, tile.darker(110));
    const QPainterPath shape = RoundedRect(box, std::min(box.width(), box.height()) * 0.22);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(tile.darker(140), std::max<qreal>(1.0, box.width() / 32.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    QFont font;
    font.setFamilies({QStringLiteral("Symbola"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")});
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(std::min(box.width(), box.height()) * 0.66))));
    const bool letter = glyph.size() == 1 && glyph.at(0).isLetterOrNumber();
    font.setBold(letter);
    painter.setFont(font);
    painter.setPen(ink);
    if (letter) {
        painter.drawText(box, Qt::AlignCenter, glyph);
    } else {
        // The symbol fonts draw their pictographs in hairlines, which vanish on a small tile; an outline of the
        // glyph's own ink gives them the weight of a letter.
        const QRectF bounds = painter.boundingRect(box, Qt::AlignCenter, glyph);
        QPainterPath outline;
        outline.addText(bounds.left(), bounds.top() + QFontMetricsF(font).ascent(), font, glyph);
        outline.setFillRule(Qt::WindingFill);
        painter.setPen(QPen(ink, font.pixelSize() / 30.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(ink);
        painter.drawPath(outline);
    }
    painter.restore();
}

}  // namespace tv::draw
