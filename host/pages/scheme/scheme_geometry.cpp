// Pin positions, block culling, link curve construction and pin markers of the scheme.
#include "host/pages/scheme/scheme_geometry.h"

#include <algorithm>
#include <cmath>

namespace tv::scheme {

// The slot's y is a fraction of the block height, so a left pin at 0.25 on a block 80 high sits at
// (0, 20); its x is not used here. Block y grows upward, as in the painter's projection, which is
// why the top side maps to height and the bottom side to 0. Callers must handle nullopt for a slot
// whose side is none of the four.
std::optional<QPointF> PinOffset(const ContactSlot& slot, float width, float height) {
    switch (static_cast<jov::PinSide>(slot.side)) {
        case jov::PinSide::Left:
            return QPointF(0, slot.y * height);
        case jov::PinSide::Right:
            return QPointF(width, slot.y * height);
        case jov::PinSide::Top:
            return QPointF(width / 2, height);
        case jov::PinSide::Bottom:
            return QPointF(width / 2, 0);
        default:
            return std::nullopt;
    }
}

// Unlike PinOffset this ignores the side and takes both fractions: with left 100, width 60 and x 1
// the link ends at x 160.
QPointF LinkEnd(const CompRecord& record, const ContactSlot& slot) {
    const Rect& r = record.blockRect;
    return {r.left + r.Width() * static_cast<double>(slot.x), r.top + r.Height() * static_cast<double>(slot.y)};
}

// A present slot that follows a gap is not reported. The span copies nothing, so it must not
// outlive the contact storage it points into.
std::span<const ContactSlot> UsedPins(const CompRecord& record) {
    const auto& all = record.Contacts();
    const auto end = std::find_if(all.begin(), all.end(), [](const ContactSlot& s) { return !s.present; });
    return {all.data(), static_cast<std::size_t>(end - all.begin())};
}

// For a block 40 wide and a visible xMax of 100 the centre must lie below 120: left 99 gives 119
// and is drawn, left 100 gives 120 and is not. The centre is truncated to whole units before the
// test.
bool IsBlockVisible(const Rect& block, const SceneArea& visible) {
    const int w = block.Width(), h = block.Height();
    const int cx = static_cast<int>(block.left + w / 2.0f), cy = static_cast<int>(block.top + h / 2.0f);
    const float hw = w / 2.0f, hh = h / 2.0f;
    return cx >= visible.xMin - hw && cx < visible.xMax + hw && cy >= visible.yMin - hh && cy < visible.yMax + hh;
}

// Both forms give the midpoint between the link's ends. The seven-point forms store it as point 3,
// and the cubic's inner points mirror each other around it. That symmetry also puts it on the
// curve, at t = 0.5, so new control points have to keep it.
QPointF CurvePoints::LabelPoint() const {
    if (count == 7) return points[3];
    return (points[1] + points[2]) / 2;
}

SceneArea CurvePoints::Bounds() const {
    SceneArea a{static_cast<float>(points[0].x()), static_cast<float>(points[0].x()), static_cast<float>(points[0].y()),
                static_cast<float>(points[0].y())};
    for (const QPointF& p : Points()) {
        a.xMin = std::min(a.xMin, static_cast<float>(p.x()));
        a.xMax = std::max(a.xMax, static_cast<float>(p.x()));
        a.yMin = std::min(a.yMin, static_cast<float>(p.y()));
        a.yMax = std::max(a.yMax, static_cast<float>(p.y()));
    }
    return a;
}

CurvePoints LinkControlPoints(QPointF first, QPointF second, bool horizontal) {
    // The vertical form is the horizontal one in a frame turned by a quarter turn: (x, y) -> (-y, x) and back.
    const auto in = [horizontal](QPointF p) { return horizontal ? p : QPointF(-p.y(), p.x()); };
    const QPointF a = in(first), b = in(second);
    const double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    const double dx = x2 - x1, dy = y1 - y2, ym = (y1 + y2) / 2, xm = (x1 + x2) / 2;

    CurvePoints c;
    // The second end is far enough to the right for a plain S-curve. From (0, 0) to (100, 40) the
    // inner points are (75, 0) and (25, 40); each shares the y of its end, so the link leaves and
    // arrives horizontally.
    if (dx > 35) {
        c.points = {QPointF(x1, y1), QPointF(0.75 * x2 + 0.25 * x1, y1), QPointF(0.25 * x2 + 0.75 * x1, y2),
                    QPointF(x2, y2)};
        c.count = 4;
    } else if (dx >= 0) {
        // With the ends nearly above each other the link swings 80 out to the right of the first
        // and 80 to the left of the second. For x1 = 0 and x2 = 10 the x values run 0, 80, 20, 5,
        // -10, -70, 10.
        c.points = {QPointF(x1, y1), QPointF(x1 + 80, y1),        QPointF(x1 + (30 - dx), ym),
                    QPointF(xm, ym), QPointF(x2 - (30 - dx), ym), QPointF(x2 - 80, y2),
                    QPointF(x2, y2)};
        c.count = 7;
    } else if (std::abs(dy) > 140) {
        c.points = {QPointF(x1, y1),      QPointF(x1 + 80, y1), QPointF(x1 + 50, ym), QPointF(xm, ym),
                    QPointF(x2 - 50, ym), QPointF(x2 - 80, y2), QPointF(x2, y2)};
        c.count = 7;
    } else {
        // Close vertically: loop out by 100 units, away from the other end.
        const double loop = y1 < y2 ? 100 : -100;
        c.points = {QPointF(x1, y1), QPointF(x1 + 80, y1),        QPointF(x1 + 25, y1 + loop),
                    QPointF(xm, ym), QPointF(x2 - 25, y2 - loop), QPointF(x2 - 80, y2),
                    QPointF(x2, y2)};
        c.count = 7;
    }
    // Undoes the turn made by `in`: (10, 20) became (-20, 10) and comes back as (10, 20). For a
    // cubic the three unused points are turned too, which has no effect because count stays 4.
    if (!horizontal)
        for (QPointF& p : c.points)
            p = QPointF(p.y(), -p.x());
    return c;
}

std::array<QPointF, kCurveSamples> EvaluateCurve(const CurvePoints& control) {
    std::array<QPointF, kCurveSamples> out;
    std::array<QPointF, 7> work;
    const int n = control.count;
    for (int i = 0; i < kCurveSamples; ++i) {
        const double t = static_cast<double>(i) / (kCurveSamples - 1);
        // The reduction below overwrites its input, so each sample starts from a fresh copy of the
        // control points.
        std::copy_n(control.points.begin(), n, work.begin());
        // De Casteljau's scheme: each level blends neighbours and leaves one point fewer, until
        // work[0] is the point on the curve. Going upward in k is what allows working in place, as
        // work[k + 1] is read before it is replaced.
        for (int level = n - 1; level > 0; --level)
            for (int k = 0; k < level; ++k)
                work[k] = work[k] * (1 - t) + work[k + 1] * t;
        out[i] = work[0];
    }
    return out;
}

PinMarker PinMarkerOf(int pinType) {
    struct Row {
        int pair;  // (type + 1) / 2
        const char* letter;
        bool square;
    };
    static constexpr Row kRows[] = {{1, "F", false},   {2, "B", false},  {3, "P", false},  {4, "C", false},
                                    {6, "...", false}, {7, "T", false},  {9, "A", false},  {10, "i", true},
                                    {11, "A", false},  {12, "E", false}, {13, "D", false}, {14, "S", false}};
    if (pinType < 1) return {};
    // Two consecutive types share a row: 1 and 2 give 1, 27 and 28 give 14. Pairs absent from the
    // table, such as 5 (types 9 and 10), end up with a marker that is not shown.
    const int pair = (pinType + 1) / 2;
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [pair](const Row& r) { return r.pair == pair; });
    if (row == std::end(kRows)) return {};

    PinMarker m{true, row->letter, row->square, {}, {}};
    const ContactLook look = ContactLookOf(pinType);
    // The structure types have no contact colours of their own and are drawn in their link colour.
    const bool structure = pair == 14;
    m.ring = FromColorRef(structure ? 0x781478 : look.linkColor, 1);
    m.disc = FromColorRef(structure ? 0xD278D2 : look.fillColor, 1);
    return m;
}

}  // namespace tv::scheme
