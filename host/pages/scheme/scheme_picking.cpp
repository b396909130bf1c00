// Hit tests of the scheme's primitives against a pick box, in scene units.
#include "host/pages/scheme/scheme_picking.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tv::scheme {
namespace {

// Projects p onto the line and clamps to the segment's ends. For a segment from (0, 0) to (10, 0),
// the point (5, 3) is 3 away and (14, 3) is 5 away, measured from the end. A segment of zero
// length counts as its single point.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// Corners a and b may come in any order, and mere contact counts as a hit.
bool BoxMeetsRect(QPointF c, double half, QPointF a, QPointF b) {
    return c.x() + half >= std::min(a.x(), b.x()) && c.x() - half <= std::max(a.x(), b.x()) &&
           c.y() + half >= std::min(a.y(), b.y()) && c.y() - half <= std::max(a.y(), b.y());
}

// Fewer than two points never hit, and the closing segment is only tested from three points on, as
// two would repeat the same segment.
bool NearPolyline(QPointF c, double reach, std::span<const QPointF> p, bool closed) {
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
        if (DistanceToSegment(c, p[k], p[k + 1]) <= reach) return true;
    return closed && p.size() > 2 && DistanceToSegment(c, p.back(), p.front()) <= reach;
}

// The point is inside when it lies on the same side of every edge, so either winding works. A
// point on an edge gives 0, which sets neither flag and counts as inside.
bool InsideConvex(QPointF c, std::span<const QPointF> p) {
    bool positive = false, negative = false;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const QPointF a = p[k], b = p[(k + 1) % p.size()];
        const double cross = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        positive |= cross > 0;
        negative |= cross < 0;
    }
    return !(positive && negative);
}

bool Hits(const DrawList& list, const TextLayouter& text, const DrawItem& item, QPointF c, double half, float zoom) {
    const std::span<const QPointF> p(list.points.data() + item.first, static_cast<std::size_t>(item.count));
    // Line widths are screen pixels, so they are divided by the zoom: a width of 4 at zoom 2
    // reaches 1 scene unit to each side.
    const double halfLine = item.width / 2.0 / zoom;
    switch (item.prim) {
        case Prim::Quad:
            return BoxMeetsRect(c, half, p[0], p[1]);
        case Prim::Polygon:
            // The outline is tested too, so that a box centred just outside the polygon still hits
            // it. Here and for lines, discs and rings, the box acts as a circle of radius `half`.
            return InsideConvex(c, p) || NearPolyline(c, half, p, true);
        case Prim::LineStrip:
            return NearPolyline(c, half + halfLine, p, false);
        case Prim::LineLoop:
            return NearPolyline(c, half + halfLine, p, true);
        case Prim::Disc: {
            const QPointF d = c - p[0];
            return std::hypot(d.x(), d.y()) <= item.radius + half;
        }
        case Prim::Ring: {
            const QPointF d = c - p[0];
            return std::abs(std::hypot(d.x(), d.y()) - item.radius) <= half + halfLine;
        }
        case Prim::Icon:
            return BoxMeetsRect(c, half, p[0], p[0] + QPointF(32, 32));
        case Prim::Text: {
            const TextItem& t = list.texts[item.text];
            // Uses the same layouter, scale and wrap width as DrawLabel, so the tested lines are
            // the ones drawn; offsets and line boxes must change in both places together.
            const TextLayout& layout = text.Get(t.text, t.scale, t.maxWidth);
            const TextMetrics& m = text.Metrics();
            for (std::size_t i = 0; i < layout.lines.size(); ++i) {
                const float width = layout.lines[i].width * t.scale;
                const double x0 = p[0].x() - (t.centred ? width / 2 : 0);
                const double base = p[0].y() + layout.Baseline(static_cast<int>(i)) * t.scale;
                // Each line is hit anywhere in its box from descent to ascent, including the gaps
                // between letters.
                if (BoxMeetsRect(c, half, {x0, base + m.Descent() * t.scale},
                                 {x0 + width, base + m.Ascent() * t.scale}))
                    return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace

PickName Pick(const DrawList& list, const TextLayouter& text, QPointF scene, float boxPixels, float zoom) {
    // Converts the box to scene units: 6 pixels at zoom 2 give a half size of 1.5. The zoom must
    // not be 0.
    const double half = boxPixels / 2.0 / zoom;
    const DrawItem* best = nullptr;
    for (const DrawItem& item : list.items) {
        // Items that could not beat the current best are skipped before the costlier hit test;
        // using <= here is what lets the first of equal depth win.
        if (item.name.IsNone() || (best != nullptr && item.z <= best->z)) continue;
        if (Hits(list, text, item, scene, half, zoom)) best = &item;
    }
    return best != nullptr ? best->name : PickName{};
}

}  // namespace tv::scheme
