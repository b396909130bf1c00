// The vertical graph: an array's values along the horizontal axis against their positions down the vertical axis
// (the element index, or a range given apart), with a horizontal cursor.
#include "platform/automation/library.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <cmath>

namespace {

using namespace tv::plot;

// Keeps its own copy of the values together with a depth range and a cursor position, and Sync
// turns them into one curve trace and a dashed line across the plot. Calls that change this state
// or the view follow it with Touch or Invalidate. The visible ranges are held in the plotting core
// alone, so the view getters answer what it holds now, which need not be what a caller last set.
class VerticalGraph final : public PageColouredChart {
public:
    static void Describe(tv::Members<VerticalGraph>& m) {
        using C = VerticalGraph;
        m.Method(2, "Setup", "Начальная шкала: начало, конец, шаг", &C::Setup);
        m.Method(3, "SetDepth", "Вертикальный диапазон: верх, низ, количество точек", &C::SetDepth);
        m.Method(4, "SetXRange", "Диапазон значений", &C::SetXRange);
        m.Method(5, "SetYRange", "Видимый вертикальный диапазон", &C::SetYRange);
        DescribeColours(m);
        m.Method(14, "SetMode", "Режим отображения", &C::SetMode);
        m.Method(15, "SetData", "Значения", &C::SetData);
        m.Method(16, "SetCursor", "Положение горизонтального курсора (номер точки)", &C::SetCursor);
        m.Method(17, "AutoscaleX", "Автомасштаб значений", &C::AutoscaleX);
        m.Method(18, "Place", "Положение и размер", &C::Place);
        m.Property(20, "DepthTop", "Верх вертикального диапазона", &C::GetTop, nullptr);
        m.Property(21, "DepthBottom", "Низ вертикального диапазона", &C::GetBottom, nullptr);
        m.Property(22, "DepthCount", "Количество точек", &C::GetCount, nullptr);
        m.Property(23, "XViewStart", "Начало шкалы значений", &C::GetXLo, nullptr);
        m.Property(24, "XViewEnd", "Конец шкалы значений", &C::GetXHi, nullptr);
        m.Property(25, "CursorPosition", "Положение курсора", &C::GetCursor, nullptr);
        m.Property(26, "YViewStart", "Начало вертикальной шкалы", &C::GetYLo, nullptr);
        m.Property(27, "YViewEnd", "Конец вертикальной шкалы", &C::GetYHi, nullptr);
    }

    VerticalGraph() {
        core_.ShowCursor(false);
        core_.SetTraceCount(1);
        core_.TraceAt(0).kind = TraceKind::Curve;
        core_.TraceAt(0).color = QColor(0, 0, 128);
        core_.TraceAt(0).width = 1;
        // Reversed so that smaller depths lie at the top and the axis grows downward.
        core_.YAxis().setRangeReversed(true);
        // The plot owns its items, so cursor_ is a borrowed pointer and is not deleted here.
        cursor_ = new QCPItemStraightLine(&core_.Plot());
        cursor_->setPen(QPen(QColor(200, 30, 30), 1, Qt::DashLine));
    }

    std::int32_t Setup(double a, double b, double) {
        if (b > a) core_.SetYView({a, b});
        Touch();
        return 1;
    }
    // Answers the distance between neighbouring points: 100, 200 and 11 give 100 / 10 = 10. Fewer
    // than two points have no distance and give 0, which also keeps the divisor from being zero.
    double SetDepth(double top, double bottom, std::int32_t count) {
        top_ = top, bottom_ = bottom, count_ = std::max(0, count);
        Touch();
        return count_ > 1 ? (bottom_ - top_) / (count_ - 1) : 0.0;
    }
    void SetXRange(double lo, double hi) {
        if (hi > lo) core_.SetXView({lo, hi}), Touch();
    }
    // Bounds given in reverse are swapped, so 200 and 100 show 100 to 200. Equal bounds or a NaN
    // pass neither comparison and leave the view as it was.
    void SetYRange(double lo, double hi) {
        if (hi > lo)
            core_.SetYView({lo, hi}), Touch();
        else if (lo > hi)
            core_.SetYView({hi, lo}), Touch();
    }
    void SetMode(std::int32_t) {}
    // Reads no more than the array holds.
    void SetData(tv::ArrayView data, std::int32_t count, std::int32_t) {
        const auto floats = data.Floats();
        // The count is raised to zero before the cast, because a negative one would become a huge
        // unsigned number and limit nothing.
        const std::size_t n = std::min<std::size_t>(floats.size(), static_cast<std::size_t>(std::max(0, count)));
        values_.assign(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(n));
        Touch();
    }
    void SetCursor(std::int32_t position) { cursorAt_ = position, Touch(); }
    void AutoscaleX() {
        SyncNow();
        // The bounds start crossed, so without a single finite value hi stays below lo and the
        // view is kept.
        double lo = 1e300, hi = -1e300;
        for (float v : values_)
            if (std::isfinite(v)) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
        if (hi >= lo) {
            // Values from 10 to 30 get a margin of 1 on both sides. Equal values have no spread to
            // take 5% of, so 50 alone shows 45 to 55 and 0 alone shows -1 to 1.
            const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo) * 0.1);
            core_.SetXView({lo - pad, hi + pad});
        }
        Invalidate();
    }
    double GetTop() const { return top_; }
    double GetBottom() const { return bottom_; }
    std::int32_t GetCount() const { return count_; }
    double GetXLo() const { return core_.XView().lo; }
    double GetXHi() const { return core_.XView().hi; }
    std::int32_t GetCursor() const { return cursorAt_; }
    double GetYLo() const { return core_.YView().lo; }
    double GetYHi() const { return core_.YView().hi; }

private:
    // Position of element i down the axis: the values spread evenly over the vertical range, or the index
    // without one.
    double DepthOf(std::size_t i) const {
        const std::size_t n = values_.size();
        // The spacing follows the number of values held; count_ only tells whether a range
        // applies. With 100 to 200 and five values, element 2 lies at 100 + 100 * 2 / 4 = 150. A
        // single value falls through to its index, as n - 1 would be zero.
        if (count_ > 0 && n > 1) return top_ + (bottom_ - top_) * static_cast<double>(i) / static_cast<double>(n - 1);
        return static_cast<double>(i);
    }

    void Sync() override {
        Trace& t = core_.TraceAt(0);
        t.x.clear(), t.y.clear();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // A curve's x is the value and its y the depth: the plotting core draws a Curve as given.
            t.x.push_back(values_[i]);
            t.y.push_back(static_cast<float>(DepthOf(i)));
        }
        // A negative position is drawn at element 0, while GetCursor still answers the number that
        // was set.
        const double depth = DepthOf(static_cast<std::size_t>(std::max(0, cursorAt_)));
        // Equal depths make the line horizontal; the two x values need only differ, as the item
        // extends past both points.
        cursor_->point1->setCoords(0, depth);
        cursor_->point2->setCoords(1, depth);
    }

    std::vector<float> values_;
    double top_ = 0, bottom_ = 0;
    std::int32_t count_ = 0, cursorAt_ = 1;
    QCPItemStraightLine* cursor_ = nullptr;
};

}  // namespace

TV_CONTROL_LIBRARY(VerticalGraph,
                   {.progId = "Suite.VerticalGraph.1", .classId = "{7E37C6AD-C9A2-44A9-BEAB-2E9B9051F7D3}"})
