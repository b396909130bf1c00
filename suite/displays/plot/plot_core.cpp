// The plotting core: traces reduced to the pixels and drawn by a hidden QCustomPlot into the control's painter.
#include "suite/displays/plot/plot_core.h"

#include "platform/files/value_format.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tv::plot {

namespace {

constexpr double kOleEpochOffsetDays = 25569.0;  // 1899-12-30 to 1970-01-01
constexpr int kClickSlop = 4;                    // pixels a press may move and still be a click
constexpr int kCurvePointsPerColumn = 64;
constexpr int kCompactWidth = 140, kCompactHeight = 90;
constexpr int kMostTicks = 5;  // the ticker's own default, which a plot with room to spare keeps

// The hidden widget whose drawing goes into any painter: the viewport follows the size asked for.
class Surface final : public QCustomPlot {
public:
    // Must run before anything reads the axis rectangle or converts between pixels and
    // coordinates, since both depend on the viewport last laid out.
    void Layout(QSize size) {
        setViewport(QRect(QPoint(0, 0), size));
        updateLayout();
    }
    void PaintOn(QCPPainter& painter) {
        // In this mode the library draws the tick labels straight into the painter instead of
        // through its cached pixmaps.
        painter.setMode(QCPPainter::pmNoCaching);
        draw(&painter);
    }
};

// Date and time labels on an axis whose unit is the OLE day: ticks are chosen in seconds and given back in days.
class OleDateTicker final : public QCPAxisTickerDateTime {
public:
    // The base class picks its steps in units of time, which it can do only on a range in seconds:
    // a span of 0.5 days reaches it as 43200. It also writes the labels from those seconds, so
    // only the tick positions need turning back.
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override {
        const QCPRange seconds(OleDateToSeconds(range.lower), OleDateToSeconds(range.upper));
        QCPAxisTickerDateTime::generate(seconds, locale, formatChar, precision, ticks, subTicks, tickLabels);
        for (double& t : ticks)
            t = SecondsToOleDate(t);
        // FitTicks asks for no subticks, so the pointer may be null.
        if (subTicks != nullptr)
            for (double& t : *subTicks)
                t = SecondsToOleDate(t);
    }
};

// Also refuses an empty or reversed range, so a range that passes has a positive width.
bool Finite(Range r) {
    return std::isfinite(r.lo) && std::isfinite(r.hi) && r.hi > r.lo;
}

// Adds 5 % of the span on either side: 0 to 100 becomes -5 to 105. A span of no width is opened by
// a tenth of its value (5 gives 4.5 to 5.5), or by 1 around zero.
Range Padded(double lo, double hi) {
    if (hi > lo) {
        const double margin = (hi - lo) * 0.05;
        return {lo - margin, hi + margin};
    }
    const double pad = lo != 0 ? std::abs(lo) * 0.1 : 1.0;
    return {lo - pad, hi + pad};
}

// Whether the labels of these ticks stand clear of each other along the axis, `gap` pixels at least between two.
bool LabelsStandApart(const QCPAxis& axis, const QVector<double>& ticks, const QVector<QString>& labels, int gap) {
    const QFontMetrics metrics(axis.tickLabelFont());
    const bool horizontal = axis.orientation() == Qt::Horizontal;
    std::vector<std::pair<double, double>> spans;  // each label's extent along the axis, in pixels
    spans.reserve(static_cast<std::size_t>(ticks.size()));
    for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
        // Line breaks count here, so a two-line date label is as wide as its wider line and as
        // tall as both.
        const QRect box = metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, labels[i]);
        const double extent = horizontal ? box.width() : box.height();
        const double at = axis.coordToPixel(ticks[i]);
        spans.emplace_back(at - extent / 2, at + extent / 2);
    }
    // On a vertical axis pixels fall as values rise, so the spans are put in pixel order before
    // neighbours are compared. With a gap of 12, labels covering 80 to 120 and 125 to 165 are
    // refused, because the second starts before 132.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second + gap) return false;
    return true;
}

// Gives the axis the most ticks, up to the ticker's default, whose labels do not run together in the length the
// axis has; where even the fewest would, the labels are left out. Tells whether the labels changed.
bool FitTicks(QCPAxis& axis) {
    // Labels already switched off, by compact mode or by an earlier pass, stay off for this frame.
    if (!axis.visible() || !axis.tickLabels()) return false;
    QCPAxisTicker& ticker = *axis.ticker();
    const int before = ticker.tickCount();
    const QString format = axis.numberFormat();
    const QChar formatChar = format.isEmpty() ? QChar(u'g') : format[0];
    // Two characters of room keep numbers side by side apart at a glance; stacked ones need only a little.
    const int character = QFontMetrics(axis.tickLabelFont()).averageCharWidth();
    const int gap = axis.orientation() == Qt::Horizontal ? 2 * character : character / 2;
    // Each fit starts again from the most ticks, so labels thinned out in a narrow plot return
    // once it is widened. The count is only a target for the ticker, which is why the labels it
    // really yields are generated and measured.
    for (int count = kMostTicks; count >= 1; --count) {
        ticker.setTickCount(count);
        QVector<double> ticks;
        QVector<QString> labels;
        ticker.generate(axis.range(), axis.parentPlot()->locale(), formatChar, axis.numberPrecision(), ticks, nullptr,
                        &labels);
        if (LabelsStandApart(axis, ticks, labels, gap)) return ticker.tickCount() != before;
    }
    // Lasts for this frame only: Rebuild switches the labels on again before the next fit, unless
    // the plot is compact.
    axis.setTickLabels(false);
    return true;
}

// A tick label is centred on its tick, and one that would reach past the edge of the plot is not drawn at all. So
// the top margin leaves room for half a label of the y axis, and the right margin grows by what the last label of
// the x axis would stick out. Tells whether the margins changed.
bool MakeRoomForEndLabels(QCustomPlot& plot) {
    QCPAxisRect& rect = *plot.axisRect();
    QMargins room = rect.minimumMargins();
    const QCPAxis& y = *plot.yAxis;
    if (y.visible() && y.tickLabels())
        room.setTop(std::max(room.top(), (QFontMetrics(y.tickLabelFont()).height() + 1) / 2 + 1));
    const QCPAxis& x = *plot.xAxis;
    if (x.visible() && x.tickLabels() && !x.tickVector().isEmpty() && !x.tickVectorLabels().isEmpty()) {
        const QRect box = QFontMetrics(x.tickLabelFont())
                              .boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, x.tickVectorLabels().back());
        const double end = x.coordToPixel(x.tickVector().back()) + box.width() / 2.0;
        // A last label 50 pixels wide centred at 395 ends at 420. In a viewport 400 wide, whose
        // right() is 399, that makes 420 + 1 - 399 = 22 pixels to add to the present margin.
        const int beyond = static_cast<int>(std::ceil(end)) + 1 - plot.viewport().right();
        if (beyond > 0) room.setRight(rect.margins().right() + beyond);
    }
    if (room == rect.minimumMargins()) return false;
    rect.setMinimumMargins(room);
    return true;
}

}  // namespace

// Red sits in the lowest byte: 0xD8E9EC gives red 236, green 233 and blue 216. The top byte is
// ignored and the colour is opaque.
QColor FromColorRef(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Day 25569.5 gives 43200 seconds. No time zone is applied, so the day number counts as UTC, while
// the axis labels and the cursor text show local time.
double OleDateToSeconds(double oleDate) {
    return (oleDate - kOleEpochOffsetDays) * 86400.0;
}

double SecondsToOleDate(double seconds) {
    return seconds / 86400.0 + kOleEpochOffsetDays;
}

struct PlotCore::Impl {
    Surface surface;
    // Entry i draws traces_[i] once Rebuild has run. The surface owns the objects, so a pointer
    // must leave this list when its plottable is removed from the plot.
    std::vector<QCPAbstractPlottable*> plottables;  // one per trace
    QCPItemStraightLine* cursor = nullptr;
    // The drag under way.
    QPoint pressAt, dragAt;
    // The views at the time of the press; a pan is worked out from them on every move.
    Range pressX, pressY;
    std::uint32_t dragButton = 0;
    bool dragging = false;
};

PlotCore::PlotCore() : impl_(std::make_unique<Impl>()) {
    QCustomPlot& plot = impl_->surface;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.setNoAntialiasingOnDrag(false);
    plot.setPlottingHints(QCP::phCacheLabels);
    plot.xAxis->setRange(0, 1);
    plot.yAxis->setRange(0, 1);
    plot.axisRect()->setMinimumMargins(QMargins(4, 4, 8, 4));
    QFont font = plot.font();
    font.setPointSizeF(8);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setTickLabelFont(font);
        axis->setLabelFont(font);
        axis->setLabelPadding(2);
        axis->setTickLabelPadding(3);
    }
    plot.legend->setFont(font);
    plot.legend->setBrush(QColor(255, 255, 255, 210));
    plot.legend->setBorderPen(QPen(QColor(0, 0, 0, 90)));
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // The plot takes ownership of the item, so nothing here deletes it. Rebuild sets its place and
    // visibility for each frame.
    impl_->cursor = new QCPItemStraightLine(&plot);
    impl_->cursor->setPen(QPen(QColor(200, 30, 30), 1, Qt::DashLine));
    impl_->cursor->setVisible(false);
}

PlotCore::~PlotCore() = default;

QCustomPlot& PlotCore::Plot() {
    return impl_->surface;
}
QCPAxis& PlotCore::XAxis() {
    return *impl_->surface.xAxis;
}
QCPAxis& PlotCore::YAxis() {
    return *impl_->surface.yAxis;
}

void PlotCore::SetTraceCount(int count) {
    // Existing traces keep their data when the count grows, and the last ones go when it shrinks;
    // a negative count means none. The plottables follow in the next Rebuild.
    traces_.resize(static_cast<std::size_t>(std::max(0, count)));
    dirty_ = true;
}

void PlotCore::SetUniform(int index, std::span<const float> y, double x0, double dx) {
    Trace& t = TraceAt(index);
    t.y.assign(y.begin(), y.end());
    // An empty x marks the trace as uniform: its sample i lies at x0 + i * dx.
    t.x.clear();
    t.x0 = x0;
    // ValueAt divides by dx, so a zero, negative or NaN step becomes 1.
    t.dx = dx > 0 ? dx : 1;
    dirty_ = true;
}

void PlotCore::SetXY(int index, std::span<const double> x, std::span<const float> y) {
    Trace& t = TraceAt(index);
    // Surplus values of the longer span are dropped, so the two stay paired. A trace of kind Graph
    // needs its x in ascending order: DataX reads only the ends and ValueAt does a binary search.
    const std::size_t n = std::min(x.size(), y.size());
    t.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    t.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    dirty_ = true;
}

void PlotCore::SetXView(Range view) {
    // An empty, reversed or non-finite range is ignored and the old view stays.
    if (Finite(view)) XAxis().setRange(view.lo, view.hi), dirty_ = true;
}
void PlotCore::SetYView(Range view) {
    if (Finite(view)) YAxis().setRange(view.lo, view.hi), dirty_ = true;
}
Range PlotCore::XView() const {
    const QCPRange r = impl_->surface.xAxis->range();
    return {r.lower, r.upper};
}
Range PlotCore::YView() const {
    const QCPRange r = impl_->surface.yAxis->range();
    return {r.lower, r.upper};
}

void PlotCore::SetScale(QCPAxis& axis, AxisScale scale) {
    const bool log = scale == AxisScale::Logarithmic;
    // Asking for the scale already in force changes nothing, so a ticker chosen meanwhile, such as
    // the date ticker, is not replaced.
    if ((axis.scaleType() == QCPAxis::stLogarithmic) == log) return;
    axis.setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (log) {
        axis.setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        // A logarithmic axis cannot include zero. A range still at or below it is moved to
        // positive values: -10 to -1 becomes 0.001 to 1.
        if (axis.range().lower <= 0)
            axis.setRange(std::max(axis.range().upper * 1e-3, 1e-3), std::max(axis.range().upper, 1.0));
    } else {
        axis.setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    dirty_ = true;
}

std::optional<Range> PlotCore::DataX() const {
    std::optional<Range> r;
    auto take = [&r](double lo, double hi) {
        if (!std::isfinite(lo) || !std::isfinite(hi)) return;
        r = r ? Range{std::min(r->lo, lo), std::max(r->hi, hi)} : Range{lo, hi};
    };
    for (const Trace& t : traces_) {
        if (!t.visible || t.y.empty()) continue;
        if (t.x.empty()) {
            // The last of n samples lies n - 1 steps on: x0 = 10, dx = 0.5 and 5 samples give 10
            // to 12.
            take(t.x0, t.x0 + t.dx * static_cast<double>(t.y.size() - 1));
        } else if (t.kind == TraceKind::Graph) {
            take(t.x.front(), t.x.back());
        } else {
            // A curve may run back and forth in x, so its two ends do not give its extent and each
            // point is looked at.
            for (double x : t.x)
                take(x, x);
        }
    }
    return r;
}

std::optional<Range> PlotCore::DataY() const {
    // Graph points count only inside the present x view, so FitY fits what is seen, and FitX has
    // to come first when both are wanted. Visible curves count whole, wherever their points lie.
    const Range view = XView();
    std::optional<Range> r;
    for (const Trace& t : traces_) {
        if (!t.visible) continue;
        for (std::size_t i = 0; i < t.y.size(); ++i) {
            const double y = t.y[i];
            if (!std::isfinite(y)) continue;
            if (t.kind == TraceKind::Graph) {
                const double x = t.x.empty() ? t.x0 + t.dx * static_cast<double>(i) : t.x[i];
                if (x < view.lo || x > view.hi) continue;
            }
            r = r ? Range{std::min(r->lo, y), std::max(r->hi, y)} : Range{y, y};
        }
    }
    return r;
}

void PlotCore::FitX() {
    // Data with some width fill the axis without a margin; a single x value is padded, since
    // SetXView would ignore a range of no width. With no data the view stays.
    if (const auto r = DataX()) SetXView(r->hi > r->lo ? *r : Padded(r->lo, r->hi));
}

void PlotCore::FitY() {
    if (const auto r = DataY()) {
        // Room is given by factors here: 0.5 to 100 is shown as 0.25 to 200. Where the least value
        // is not positive, four decades are shown, so a greatest value of 100 gives 0.02 to 200;
        // with no positive value at all the view is 0.0001 to 1.
        if (YAxis().scaleType() == QCPAxis::stLogarithmic) {
            const double hi = r->hi > 0 ? r->hi * 2 : 1.0;
            SetYView({r->lo > 0 ? r->lo / 2 : hi * 1e-4, hi});
        } else {
            SetYView(Padded(r->lo, r->hi));
        }
    }
}

void PlotCore::SetAxisText(QCPAxis& axis, const QString& unit, int precision) {
    axis.setLabel(unit);
    // Kept apart from the label because Rebuild blanks the label of a compact plot and takes the
    // text from here when there is room again. A label set directly on a visible axis is therefore
    // replaced at the next paint.
    axis.setProperty("unit", unit);
    if (precision >= 0) {
        axis.setNumberFormat(QStringLiteral("f"));
        axis.setNumberPrecision(precision);
    } else {
        // A negative precision asks for the general format, with exponents written as powers of
        // ten and 6 significant digits.
        axis.setNumberFormat(QStringLiteral("gb"));
        axis.setNumberPrecision(6);
    }
    dirty_ = true;
}

void PlotCore::SetTimeAxis(bool on) {
    if (on == timeAxis_) return;
    timeAxis_ = on;
    if (on) {
        auto ticker = QSharedPointer<OleDateTicker>::create();
        ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss\ndd.MM.yy"));
        ticker->setDateTimeSpec(Qt::LocalTime);
        XAxis().setTicker(ticker);
    } else {
        XAxis().setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    dirty_ = true;
}

void PlotCore::SetBackground(QColor color) {
    background_ = color;
    impl_->surface.setBackground(color);
    // The text colour follows the background, so a SetTextColor call has to come after this one to
    // last. White has lightness 255 and takes dark text; black has 0 and takes light text.
    const bool dark = color.lightness() < 110;
    SetTextColor(dark ? QColor(230, 230, 230) : QColor(30, 30, 30));
    dirty_ = true;
}

void PlotCore::SetGridColor(QColor color) {
    for (QCPAxis* axis : {impl_->surface.xAxis, impl_->surface.yAxis}) {
        // A pen of width 0 is cosmetic: one pixel wide whatever the painter's scale.
        axis->grid()->setPen(QPen(color, 0, Qt::DotLine));
        axis->grid()->setZeroLinePen(QPen(color.darker(130), 0, Qt::SolidLine));
    }
    dirty_ = true;
}

void PlotCore::SetTextColor(QColor color) {
    for (QCPAxis* axis : {impl_->surface.xAxis, impl_->surface.yAxis}) {
        axis->setTickLabelColor(color);
        axis->setLabelColor(color);
        axis->setBasePen(QPen(color, 0));
        axis->setTickPen(QPen(color, 0));
        axis->setSubTickPen(QPen(color, 0));
    }
    dirty_ = true;
}

void PlotCore::ShowCursor(bool show) {
    cursorShown_ = show;
    dirty_ = true;
}

void PlotCore::SetCursorX(double x) {
    if (std::isfinite(x)) cursorX_ = x, dirty_ = true;
}

QCPColorMap* PlotCore::AddColorMap(int columns, int rows, Range x, Range y, const QString& scaleUnit) {
    QCustomPlot& plot = impl_->surface;
    auto* map = new QCPColorMap(plot.xAxis, plot.yAxis);
    map->data()->setSize(std::max(1, columns), std::max(1, rows));
    // The ranges name the centres of the outermost cells, so the map reaches half a cell further
    // on each side.
    map->data()->setRange(QCPRange(x.lo, x.hi), QCPRange(y.lo, y.hi));
    auto* scale = new QCPColorScale(&plot);
    plot.plotLayout()->addElement(0, 1, scale);
    scale->setType(QCPAxis::atRight);
    scale->axis()->setLabel(scaleUnit);
    map->setColorScale(scale);
    map->setGradient(QCPColorGradient::gpJet);
    auto* group = new QCPMarginGroup(&plot);
    // The shared margin group keeps the colour scale's top and bottom level with the axis
    // rectangle when labels change the margins. The plot owns the objects made here, so the
    // returned pointer must not outlive it. Rebuild leaves the map alone, as it is not in the list
    // of trace plottables.
    plot.axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    scale->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    dirty_ = true;
    return map;
}

QRect PlotCore::AxisRect() const {
    return impl_->surface.axisRect()->rect();
}

// Runs on every Render that draws: adapts the axes to the size, matches the plottables to the
// traces, reduces the graphs to the pixel width and finally fits the labels. The order matters,
// since the reduction needs the axis rectangle's width and that comes from a layout.
void PlotCore::Rebuild(QSize size) {
    Surface& plot = impl_->surface;
    // A plot too small for its numbers shows the traces alone.
    const bool compact = size.width() < kCompactWidth || size.height() < kCompactHeight;
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        if (!axis->visible()) continue;
        axis->setTickLabels(!compact);
        axis->setTicks(!compact);
        axis->setLabelPadding(compact ? 0 : 2);
        axis->setLabel(compact ? QString() : axis->property("unit").toString());
    }
    // Starting from the base margins undoes what MakeRoomForEndLabels added for the last frame;
    // without this they would not shrink again.
    plot.axisRect()->setMinimumMargins(compact ? QMargins(1, 1, 1, 1) : QMargins(4, 4 + topBand_, 8, 4));
    compact_ = compact;
    auto& plottables = impl_->plottables;
    // One plottable per trace, of the trace's kind.
    for (std::size_t i = 0; i < traces_.size(); ++i) {
        const bool curve = traces_[i].kind == TraceKind::Curve;
        if (i < plottables.size()) {
            const bool isCurve = qobject_cast<QCPCurve*>(plottables[i]) != nullptr;
            if (isCurve == curve) continue;
            // The plot deletes the object here, so the slot is cleared and then refilled with one
            // of the other kind.
            plot.removePlottable(plottables[i]);
            plottables[i] = nullptr;
        }
        // The curve registers itself with the plot in its constructor, as addGraph does for a
        // graph, so the plot owns either.
        QCPAbstractPlottable* made = curve ? static_cast<QCPAbstractPlottable*>(new QCPCurve(plot.xAxis, plot.yAxis))
                                           : plot.addGraph(plot.xAxis, plot.yAxis);
        if (i < plottables.size())
            plottables[i] = made;
        else
            plottables.push_back(made);
    }
    while (plottables.size() > traces_.size()) {
        plot.removePlottable(plottables.back());
        plottables.pop_back();
    }

    plot.Layout(size);
    const int columns = std::max(1, plot.axisRect()->width());
    const Range view = XView();
    for (std::size_t i = 0; i < traces_.size(); ++i) {
        const Trace& t = traces_[i];
        QCPAbstractPlottable* p = plottables[i];
        p->setName(t.name);
        p->setPen(QPen(t.color, t.width));
        p->setVisible(t.visible);
        // Smoothing is dropped for lines of width 2 or more with at least 20000 samples. The count
        // is that of the whole trace, before any reduction.
        p->setAntialiased(t.width < 2 || t.y.size() < 20000);
        if (t.visible && !t.name.isEmpty())
            p->addToLegend();
        else
            p->removeFromLegend();
        if (auto* graph = qobject_cast<QCPGraph*>(p)) {
            graph->setLineStyle(t.steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
            // The points are already reduced to the pixel columns, so the library's own thinning
            // is switched off.
            graph->setAdaptiveSampling(false);
            scratch_.clear();
            if (t.visible) {
                if (t.x.empty())
                    ReduceUniform(t.y, t.x0, t.dx, view.lo, view.hi, columns, scratch_);
                else
                    ReduceSorted(t.x, t.y, view.lo, view.hi, columns, scratch_);
            }
            QVector<QCPGraphData> data;
            data.reserve(static_cast<qsizetype>(scratch_.size()));
            for (const Point& pt : scratch_)
                data.push_back(QCPGraphData(pt.x, pt.y));
            // The true tells the library that the points are in ascending x and spares it a sort,
            // so the reduction has to deliver them in that order.
            graph->data()->set(data, true);
        } else if (auto* curve = qobject_cast<QCPCurve*>(p)) {
            QVector<QCPCurveData> data;
            const std::size_t n = std::min(t.x.size(), t.y.size());
            const std::size_t most = static_cast<std::size_t>(columns) * kCurvePointsPerColumn;
            // Rounded up to stay within 64 points per column: 100000 points over 500 columns,
            // where 32000 are allowed, get a stride of 4 and leave 25000. A hidden curve's stride
            // exceeds its data, so at most one point is copied.
            const std::size_t stride =
                t.visible ? std::max<std::size_t>(1, (n + most - 1) / std::max<std::size_t>(most, 1)) : n + 1;
            // The running number serves as the curve's parameter, which keeps the points in
            // drawing order and lets set() skip its sort.
            for (std::size_t k = 0; k < n; k += stride)
                data.push_back(QCPCurveData(static_cast<double>(data.size()), t.x[k], t.y[k]));
            // A curve of one point draws no line: it is shown as a dot of its colour.
            curve->setScatterStyle(n == 1 ? QCPScatterStyle(QCPScatterStyle::ssDisc, t.color, t.color, 7 + t.width)
                                          : QCPScatterStyle());
            curve->data()->set(data, true);
        }
    }
    impl_->cursor->setVisible(cursorShown_);
    // Two points at the same x make the endless line vertical.
    impl_->cursor->point1->setCoords(cursorX_, 0);
    impl_->cursor->point2->setCoords(cursorX_, 1);
    plot.Layout(size);
    // The labels decide the margins and the margins the room for the labels: fit, lay out again, and check.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass runs all three steps before testing them. The passes are limited because new
        // margins can change the ticks and new ticks the margins, which need not settle.
        const bool x = FitTicks(*plot.xAxis);
        const bool y = FitTicks(*plot.yAxis);
        const bool room = MakeRoomForEndLabels(plot);
        if (!x && !y && !room) break;
        plot.Layout(size);
    }
}

double PlotCore::ValueAt(const Trace& t, double x) const {
    if (t.y.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::size_t i = 0;
    if (t.x.empty()) {
        const double k = std::round((x - t.x0) / t.dx);
        // Clamping comes before the cast, as a negative double has no defined value as an index.
        // With x0 = 10 and dx = 0.5, x = 11.3 rounds to sample 3, at 11.5; an x outside the data
        // reads the nearer end.
        i = static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(t.y.size() - 1)));
    } else {
        const std::size_t n = std::min(t.x.size(), t.y.size());
        if (n == 0) return std::numeric_limits<double>::quiet_NaN();
        const auto it = std::lower_bound(t.x.begin(), t.x.begin() + static_cast<std::ptrdiff_t>(n), x);
        i = std::min<std::size_t>(static_cast<std::size_t>(it - t.x.begin()), n - 1);
        // The search finds the first x not below the one asked for, so the nearest is that or the
        // one before. With x of 1, 2 and 4, asking for 2.9 finds 4 and steps back to 2. A tie
        // keeps the later sample.
        if (i > 0 && std::abs(t.x[i - 1] - x) < std::abs(t.x[i] - x)) --i;
    }
    return t.y[i];
}

void PlotCore::DrawOverlay(QPainter& p) {
    const Impl& m = *impl_;
    const QRect area = AxisRect();
    // Only the left button draws a band; a drag with another button pans and shows no mark.
    if (m.dragging && m.dragButton == tv::button::kLeft) {
        p.setPen(QPen(QColor(40, 90, 200), 1, Qt::DashLine));
        p.setBrush(QColor(40, 90, 200, 40));
        p.drawRect(QRect(m.pressAt, m.dragAt).normalized().intersected(area));
    }
    if (!cursorShown_ || compact_) return;
    const Range view = XView();
    if (cursorX_ < view.lo || cursorX_ > view.hi) return;
    QStringList lines;
    std::vector<QColor> colors;
    // The values for cursorFormat_: x alone, or on a time axis six numbers in the order hour,
    // minute, second, year, month, day.
    std::vector<double> xs{cursorX_};
    QString xText = QStringLiteral("x = %1").arg(cursorX_, 0, 'g', 6);
    if (timeAxis_) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(OleDateToSeconds(cursorX_) * 1000));
        xs = {double(t.time().hour()), double(t.time().minute()), double(t.time().second()),
              double(t.date().year()), double(t.date().month()),  double(t.date().day())};
        xText = t.toString(QStringLiteral("hh:mm:ss dd.MM.yyyy"));
    }
    lines << (cursorFormat_.isEmpty() ? xText : FormatValues(cursorFormat_, xs));
    colors.push_back(impl_->surface.xAxis->labelColor());
    for (const Trace& t : traces_) {
        // A curve may have several y values at one x, so only graphs are read out.
        if (!t.visible || t.kind != TraceKind::Graph || t.y.empty()) continue;
        const double v[] = {ValueAt(t, cursorX_)};
        lines << (t.readout.isEmpty() ? QStringLiteral("%1 = %2").arg(t.name).arg(v[0], 0, 'g', 6)
                                      : FormatValues(t.readout, v));
        colors.push_back(t.color);
        // The x line is already in the list, so this stops after twelve traces.
        if (lines.size() > 12) break;
    }
    QFont font = p.font();
    font.setPointSizeF(8);
    p.setFont(font);
    const QFontMetrics fm(font);
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const int h = fm.height() * static_cast<int>(lines.size()) + 6;
    // In an area of 300 by 200 the limits tested next come to 12000 square pixels for the box and
    // 200 pixels for its width.
    QRect box(area.right() - w - 12, area.top() + 4, w + 8, h);
    // A small plot keeps its traces: a read-out that would hide a fifth of it, or span most of its width, is left out.
    if (5 * box.width() * box.height() > area.width() * area.height() || 3 * box.width() > 2 * area.width()) return;
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRect(box);
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(i == 0 ? QColor(30, 30, 30) : colors[static_cast<std::size_t>(i)]);
        p.drawText(QPoint(box.left() + 4, box.top() + 3 + fm.ascent() + i * fm.height()), lines[i]);
    }
}

void PlotCore::Render(QPainter& painter, QSize size) {
    if (size.width() < 2 || size.height() < 2) return;
    // The frame is kept in device pixels while drawing stays in logical ones: 400 by 300 at a
    // ratio of 1.5 makes an image of 600 by 450.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        dirty_ = true;
    }
    frame_.setDevicePixelRatio(ratio);
    frame_.fill(background_);
    Rebuild(size);
    {
        // The block ends this painter before frame_ is drawn into the caller's. The overlay is
        // painted second so that it lies above the traces.
        QCPPainter qp(&frame_);
        impl_->surface.PaintOn(qp);
        DrawOverlay(qp);
    }
    dirty_ = false;
    painter.drawImage(QPointF(0, 0), frame_);
}

QImage PlotCore::Picture(QSize size, double ratio) {
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Render reads the ratio from the painter's device, so it has to be set before the painter is
    // used.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    // Uses the same hidden plot and frame_ as the screen, so a picture of another size leaves its
    // layout behind until the next Render or Mouse.
    Render(p, size);
    return image;
}

// A drag starts with a press inside the axis rectangle, lives in the Impl between calls and ends
// with the release of the same button. The result tells the control what changed; None means there
// is nothing to redraw.
PlotCore::Gesture PlotCore::Mouse(const tv::MouseInput& in, QSize size) {
    using Type = tv::MouseInput::Type;
    Impl& m = *impl_;
    if (!interactive_ || size.isEmpty()) return Gesture::None;
    // The pixel conversions below use the latest layout, which may have been made for a picture of
    // another size.
    impl_->surface.Layout(size);
    QCPAxis& x = XAxis();
    QCPAxis& y = YAxis();
    const QPoint at(in.x, in.y);
    switch (in.type) {
        case Type::Wheel: {
            if (!AxisRect().contains(at) || in.wheel == 0) return Gesture::None;
            // One notch of 120 gives 0.85, so the range shrinks to 85 % of its width; -120 gives
            // about 1.18 and widens it. The value under the pointer keeps its place.
            const double factor = std::pow(0.85, in.wheel / 120.0);
            if ((in.modifiers & tv::modifier::kControl) != 0)
                y.scaleRange(factor, y.pixelToCoord(in.y));
            else
                x.scaleRange(factor, x.pixelToCoord(in.x));
            dirty_ = true;
            return Gesture::View;
        }
        case Type::DoubleClick:
            if (in.button != tv::button::kLeft) return Gesture::None;
            // With no drag left, the release that follows the double click is ignored instead of
            // being taken for a click.
            m.dragging = false;
            FitX();
            FitY();
            return Gesture::View;
        case Type::Press:
            if (!AxisRect().contains(at)) return Gesture::None;
            m.pressAt = m.dragAt = at;
            m.pressX = XView();
            m.pressY = YView();
            m.dragButton = in.button;
            m.dragging = true;
            return Gesture::None;
        case Type::Move: {
            // A move without the drag's button held is ignored, for instance when the release went
            // elsewhere.
            if (!m.dragging || (in.buttons & m.dragButton) == 0) return Gesture::None;
            m.dragAt = at;
            if (m.dragButton == tv::button::kLeft) return Gesture::Band;
            // Pan: the data under the press point follows the pointer.
            x.setRange(m.pressX.lo, m.pressX.hi);
            // Both axes go back to the views at the press first, so each move is measured on the
            // same mapping and the shifts do not add up.
            y.setRange(m.pressY.lo, m.pressY.hi);
            // On a linear axis of 0 to 100 over 200 pixels, a pointer 20 pixels to the right of
            // the press moves the range by -10, to -10 to 90.
            x.moveRange(x.pixelToCoord(m.pressAt.x()) - x.pixelToCoord(in.x));
            y.moveRange(y.pixelToCoord(m.pressAt.y()) - y.pixelToCoord(in.y));
            dirty_ = true;
            return Gesture::View;
        }
        case Type::Release: {
            if (!m.dragging || in.button != m.dragButton) return Gesture::None;
            m.dragging = false;
            if (m.dragButton != tv::button::kLeft) return Gesture::View;
            const QRect band = QRect(m.pressAt, at).normalized();
            // A band this small in both directions is a click, which places the cursor if one is
            // shown. Otherwise Band is returned, so that the control repaints and the band's last
            // trace disappears.
            if (band.width() <= kClickSlop && band.height() <= kClickSlop) {
                if (!cursorShown_) return Gesture::Band;
                SetCursorX(x.pixelToCoord(in.x));
                return Gesture::Cursor;
            }
            // Each direction zooms only if the band is large enough in it: a band 80 wide and 3
            // high changes x and leaves y as it was.
            if (band.width() > kClickSlop) {
                const double a = x.pixelToCoord(band.left()), b = x.pixelToCoord(band.right());
                SetXView({std::min(a, b), std::max(a, b)});
            }
            if (band.height() > kClickSlop) {
                // Pixels grow downwards, so the band's top usually has the greater value; the two
                // are put in order because SetYView ignores a reversed range.
                const double a = y.pixelToCoord(band.top()), b = y.pixelToCoord(band.bottom());
                SetYView({std::min(a, b), std::max(a, b)});
            }
            return Gesture::View;
        }
        case Type::Leave:
            return Gesture::None;
    }
    return Gesture::None;
}

// Writes a line per sample index: x, then the value of each visible graph, separated by tabs. The
// x column is the first visible graph's, and the others are matched to it by index, not by their
// own x.
QString PlotCore::DataText(int decimals) const {
    std::vector<const Trace*> shown;
    std::size_t rows = 0;
    for (const Trace& t : traces_) {
        if (!t.visible || t.kind != TraceKind::Graph) continue;
        shown.push_back(&t);
        rows = std::max(rows, t.y.size());
    }
    QString text;
    if (shown.empty()) return text;
    const Trace& first = *shown.front();
    for (std::size_t i = 0; i < rows; ++i) {
        double xv =
            first.x.empty() ? first.x0 + first.dx * static_cast<double>(i) : (i < first.x.size() ? first.x[i] : 0.0);
        text += QString::number(xv, 'f', decimals);
        for (const Trace* t : shown) {
            // A graph that has run out of samples, or holds a non-finite one, is written as 0, so
            // every line has the same number of columns.
            const double v = i < t->y.size() && std::isfinite(t->y[i]) ? t->y[i] : 0.0;
            text += u'\t';
            text += QString::number(v, 'f', decimals);
        }
        text += u'\n';
    }
    return text;
}

}  // namespace tv::plot
