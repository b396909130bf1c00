// The XY plotter: up to three series X, Y and Z of one point count, drawn against each other or against time (the
// point's number times a step from a start) by a coordinate system code, as a path coloured from a start colour to
// an end colour along the points. Each axis keeps its own view; the operator zooms and pans the two shown, and a
// click puts the cursor on the nearest point, whose values the header shows through the label formats.
#include "platform/automation/library.h"
#include "platform/files/numbers.h"
#include "platform/files/value_format.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <QPainter>

#include <array>
#include <cmath>

namespace {

using namespace tv::plot;
using tv::FormatValues;

// Stores the three series as copies, with a view and a label format per axis, and draws the two
// axes that ShownAxes picks for the current system. Sync cuts the path into pieces of stepped
// colour and hands the stored views to the plotting core, while OnMouse copies the core's views
// back after the operator's input. Count and Values give the drawing, scaling and cursor code one
// common number of points. The point count has to be set before the data, since Take cuts a series
// to the count in force when it arrives.
enum Axis { kX = 0, kY, kZ, kT };

// The shown axes of a coordinate system: horizontal, vertical. 7 and codes outside the list show X against Y.
std::pair<Axis, Axis> ShownAxes(std::int32_t system) {
    switch (system) {
        case 1:
            return {kT, kX};
        case 2:
            return {kT, kY};
        case 3:
            return {kT, kZ};
        case 5:
        case 9:
            return {kX, kZ};
        case 6:
        case 10:
            return {kY, kZ};
        default:
            return {kX, kY};
    }
}

// The colour ramp is drawn as this many pieces of the path.
constexpr int kRampPieces = 16;

class XYPlotter final : public ChartControl {
public:
    static void Describe(tv::Members<XYPlotter>& m) {
        using C = XYPlotter;
        m.Method(1, "SetXLabel", "Формат подписи X", &C::SetXLabel);
        m.Method(2, "SetYLabel", "Формат подписи Y", &C::SetYLabel);
        m.Method(49, "SetZLabel", "Формат подписи Z", &C::SetZLabel);
        m.Method(3, "SetTLabel", "Формат подписи времени", &C::SetTLabel);
        m.Method(5, "SetXData", "Данные X", &C::SetXData);
        m.Method(6, "SetYData", "Данные Y", &C::SetYData);
        m.Method(45, "SetZData", "Данные Z", &C::SetZData);
        m.Method(24, "ShowNothing", "Ничего не показывать", &C::ShowNothing);
        m.Method(46, "SetBlocks", "Данные X, Y и Z", &C::SetBlocks);
        m.Method(54, "CopyPicture", "Копировать рисунок", &C::CopyPictureMethod);
        m.Method(55, "Autoscale", "Автомасштаб", &C::Autoscale);
        m.Method(63, "CopyData", "Копировать данные", &C::CopyData);
        m.Property(7, "BackColor", "Цвет фона", &C::GetColour<kBack>, &C::SetColour<kBack>);
        m.Property(8, "StartGraphColor", "Начальный цвет графика", &C::GetColour<kStart>, &C::SetColour<kStart>);
        m.Property(9, "EndGraphColor", "Конечный цвет графика", &C::GetColour<kEnd>, &C::SetColour<kEnd>);
        m.Property(10, "GridColor", "Цвет сетки", &C::GetColour<kGrid>, &C::SetColour<kGrid>);
        m.Property(11, "HeaderColor", "Цвет шапки", &C::GetColour<kHeader>, &C::SetColour<kHeader>);
        m.Property(12, "DigitsColor", "Цвет надписей на осях", &C::GetColour<kDigits>, &C::SetColour<kDigits>);
        m.Property(31, "CursorColor", "Цвет курсора", &C::GetColour<kCursor>, &C::SetColour<kCursor>);
        m.Property(13, "XLength", "Длина видимой области X", &C::GetLength<kX>, &C::SetLength<kX>);
        m.Property(14, "XStart", "Начало видимой области X", &C::GetStart<kX>, &C::SetStart<kX>);
        m.Property(15, "YLength", "Длина видимой области Y", &C::GetLength<kY>, &C::SetLength<kY>);
        m.Property(16, "YStart", "Начало видимой области Y", &C::GetStart<kY>, &C::SetStart<kY>);
        m.Property(17, "TLength", "Длина видимой области времени", &C::GetLength<kT>, &C::SetLength<kT>);
        m.Property(18, "TStart", "Начало видимой области времени", &C::GetStart<kT>, &C::SetStart<kT>);
        m.Property(50, "ZLength", "Длина видимой области Z", &C::GetLength<kZ>, &C::SetLength<kZ>);
        m.Property(51, "ZStart", "Начало видимой области Z", &C::GetStart<kZ>, &C::SetStart<kZ>);
        m.Property(19, "PointCount", "Количество точек", &C::GetPoints, &C::SetPoints);
        m.Property(20, "CoordinateSystem", "Тип координат", &C::GetSystem, &C::SetSystem);
        m.Property(21, "CoordinateGrid", "Вид координатной сетки", &C::GetGridKind, &C::SetGridKind);
        m.Property(25, "XLowest", "Нижний предел X", &C::GetOuter<0>, &C::SetOuter<0>);
        m.Property(26, "XHighest", "Верхний предел X", &C::GetOuter<1>, &C::SetOuter<1>);
        m.Property(27, "YLowest", "Нижний предел Y", &C::GetOuter<2>, &C::SetOuter<2>);
        m.Property(28, "YHighest", "Верхний предел Y", &C::GetOuter<3>, &C::SetOuter<3>);
        m.Property(52, "ZLowest", "Нижний предел Z", &C::GetOuter<4>, &C::SetOuter<4>);
        m.Property(53, "ZHighest", "Верхний предел Z", &C::GetOuter<5>, &C::SetOuter<5>);
        m.Property(29, "TimeStart", "Начало диапазона времени", &C::GetTimeStart, &C::SetTimeStart);
        m.Property(30, "TimeEnd", "Конец диапазона времени", &C::GetTimeEnd, &C::SetTimeEnd);
        m.Property(32, "DrawLines", "Соединять точки линиями", &C::lines_);
        m.Property(33, "Persistent", "Сохранять прежний вид при новых данных", &C::persistent_);
        m.Property(34, "ShowPoints", "Отмечать точки", &C::marks_);
        m.Property(36, "TimeStep", "Время между точками", &C::GetStep, &C::SetStep);
        m.Property(42, "SmallestLength", "Наименьшая длина видимой области", &C::smallest_);
    }

    XYPlotter() {
        core_.ShowCursor(false);
        Restyle();
    }

    // These numbers index colours_, whose starting values stand in the same order; kColours gives
    // the array its size, so it must stay last.
    enum Colour { kBack, kStart, kEnd, kGrid, kHeader, kDigits, kCursor, kColours };
    template <int I>
    std::uint32_t GetColour() const {
        return colours_[I];
    }
    // The start and end colours are read in Sync and the cursor and header colours in DrawOver, so
    // a new colour goes through Restyle, which applies the rest and ends in Touch.
    template <int I>
    void SetColour(std::uint32_t v) {
        colours_[I] = v;
        Restyle();
    }
    template <int A>
    float GetStart() const {
        return static_cast<float>(views_[A].lo);
    }
    // Moves the view without changing its length: a view of -100 to 100 given a start of 0 becomes
    // 0 to 200. Infinite and NaN starts are ignored, as they would spoil both ends.
    template <int A>
    void SetStart(float v) {
        if (!std::isfinite(v)) return;
        const double len = views_[A].Size();
        views_[A] = {v, v + len};
        Touch();
    }
    template <int A>
    float GetLength() const {
        return static_cast<float>(views_[A].Size());
    }
    template <int A>
    void SetLength(float v) {
        if (!std::isfinite(v)) return;
        // The start stays and only the end moves. A length that is zero, negative or too small is
        // raised to smallest_, or to 1e-9 when none is set, so the range can neither collapse nor
        // turn over: with smallest_ at 0.5, a length of 0 gives 0.5.
        views_[A].hi = views_[A].lo + std::max<double>(v, smallest_ > 0 ? smallest_ : 1e-9);
        Touch();
    }
    template <int I>
    float GetOuter() const {
        return outer_[I];
    }
    template <int I>
    void SetOuter(float v) {
        outer_[I] = v;
    }

    std::int32_t GetPoints() const { return points_; }
    // Negative counts become 0, which Take and Count rely on when they cast the count to an
    // unsigned size. The series already held are not cut here, since Count limits them when they
    // are read; raising the count does not bring back values that Take has dropped.
    void SetPoints(std::int32_t v) {
        points_ = std::max(0, v);
        Touch();
    }
    std::int32_t GetSystem() const { return system_; }
    void SetSystem(std::int32_t v) {
        system_ = v;
        Touch();
    }
    std::int32_t GetGridKind() const { return gridKind_; }
    void SetGridKind(std::int32_t v) {
        gridKind_ = v;
        Restyle();
    }
    float GetTimeStart() const { return timeStart_; }
    void SetTimeStart(float v) { timeStart_ = v, Touch(); }
    float GetTimeEnd() const { return timeEnd_; }
    void SetTimeEnd(float v) { timeEnd_ = v; }
    float GetStep() const { return step_; }
    // Only a finite step above zero is accepted, so time grows from point to point; any other
    // value leaves the old step in force.
    void SetStep(float v) {
        if (std::isfinite(v) && v > 0) step_ = v, Touch();
    }

    std::int32_t SetXLabel(QString f) { return Label(kX, std::move(f)); }
    std::int32_t SetYLabel(QString f) { return Label(kY, std::move(f)); }
    std::int32_t SetZLabel(QString f) { return Label(kZ, std::move(f)); }
    std::int32_t SetTLabel(QString f) { return Label(kT, std::move(f)); }

    // A series keeps at most the point count of values, never more than the array holds.
    std::int32_t SetXData(tv::ArrayView a) { return Take(kX, a); }
    std::int32_t SetYData(tv::ArrayView a) { return Take(kY, a); }
    std::int32_t SetZData(tv::ArrayView a) { return Take(kZ, a); }
    std::int32_t SetBlocks(tv::ArrayView x, tv::ArrayView y, tv::ArrayView z) {
        Take(kX, x), Take(kY, y), Take(kZ, z);
        return 1;
    }
    // The point count, views and labels stay. As the vertical axis is a series in each coordinate
    // system, emptying the series is enough to bring Count to 0, even when time runs along the
    // horizontal.
    std::int32_t ShowNothing() {
        for (auto& s : series_)
            s.clear();
        Touch();
        return 1;
    }
    // Fits only the two shown axes and leaves the stored views of the others alone. The result
    // goes into views_, from where Sync passes it to the core.
    std::int32_t Autoscale() {
        const auto [h, v] = ShownAxes(system_);
        for (Axis a : {h, v}) {
            const std::vector<double> values = Values(a);
            double lo = INFINITY, hi = -INFINITY;
            for (double x : values)
                if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
            // Without a finite value the bounds stay crossed, and this axis keeps its view while
            // the other is still fitted.
            if (lo > hi) continue;
            // Eleven points at times 0 to 10 get a margin of 0.5, giving -0.5 to 10.5. A constant
            // series has no spread, so the margin is a tenth of its size but at least 1: a
            // constant 3 shows 2 to 4.
            const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo) * 0.1);
            views_[a] = {lo - pad, hi + pad};
        }
        Touch();
        return 1;
    }
    void CopyPictureMethod() { CopyPicture(); }
    // The points as text: number, time, X, Y, Z, tab-separated.
    void CopyData() {
        QString text;
        // Values sizes its answer by Count, the same bound as the loop below, so t[i] exists for
        // each row. Rows are numbered from 0.
        const std::vector<double> t = Values(kT);
        for (std::size_t i = 0; i < Count(); ++i) {
            text += QString::number(i) + u'\t' + tv::FormatFixed(t[i]);
            for (int a = kX; a <= kZ; ++a)
                text += u'\t' + tv::FormatFixed(i < series_[a].size() ? series_[a][i] : 0.0f);
            text += u'\n';
        }
        CopyText(text);
    }

    bool OnMouse(const tv::MouseInput& input) override {
        // The base class goes first, because it may zoom or pan and the views are read from the
        // core afterwards. Without the copy below, the next Sync would put the old views_ back and
        // undo what the operator did.
        const bool handled = ChartControl::OnMouse(input);
        // What the operator left is what the view properties answer.
        const auto [h, v] = ShownAxes(system_);
        views_[h] = core_.XView();
        views_[v] = core_.YView();
        return handled;
    }

private:
    std::int32_t Label(Axis a, QString format) {
        labels_[a] = std::move(format);
        // Formats are read only in DrawOver, so a repaint is enough and the traces need no
        // rebuilding.
        Invalidate();
        return 1;
    }
    // Valid for kX, kY and kZ only, as time has no series. The new values replace the old ones
    // whole: with a point count of 100, an array of 250 keeps its first 100 and an array of 80
    // keeps all 80.
    std::int32_t Take(Axis a, const tv::ArrayView& array) {
        const auto floats = array.Floats();
        const std::size_t n = std::min<std::size_t>(floats.size(), static_cast<std::size_t>(points_));
        series_[a].assign(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(n));
        Touch();
        return 1;
    }
    // Points that every series shown has.
    std::size_t Count() const {
        const auto [h, v] = ShownAxes(system_);
        std::size_t n = static_cast<std::size_t>(points_);
        for (Axis a : {h, v})
            if (a != kT) n = std::min(n, series_[a].size());
        return n;
    }
    // The axis must be kT or one of the shown pair: the length comes from Count, which does not
    // look at the third series, so reading that one could run past its end.
    std::vector<double> Values(Axis a) const {
        std::vector<double> out(Count());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = a == kT ? timeStart_ + static_cast<double>(i) * step_ : series_[a][i];
        return out;
    }

    void Restyle() {
        core_.SetBackground(FromColorRef(colours_[kBack]));
        core_.SetGridColor(FromColorRef(colours_[kGrid]));
        core_.SetTextColor(FromColorRef(colours_[kDigits]));
        // Grid kinds: 2 none, 4 along X only, 1 along Y only, any other both.
        core_.XAxis().grid()->setVisible(gridKind_ != 2 && gridKind_ != 1);
        core_.YAxis().grid()->setVisible(gridKind_ != 2 && gridKind_ != 4);
        // The ramp between the start and end colours is built in Sync, so the traces have to be
        // renewed as well.
        Touch();
    }

    void Sync() override {
        const auto [h, v] = ShownAxes(system_);
        // Both vectors have Count elements, so one index serves the two and n holds for both.
        const std::vector<double> xs = Values(h), ys = Values(v);
        const std::size_t n = xs.size();
        core_.SetTraceCount(kRampPieces);
        const QColor from = FromColorRef(colours_[kStart]), to = FromColorRef(colours_[kEnd]);
        for (int k = 0; k < kRampPieces; ++k) {
            Trace& t = core_.TraceAt(k);
            t.kind = TraceKind::Curve;
            // Runs from 0 for the first piece to 1 for the last, so the path begins in exactly the
            // start colour and ends in exactly the end colour.
            const double f = kRampPieces > 1 ? double(k) / (kRampPieces - 1) : 0;
            t.color = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * f,
                                       from.greenF() + (to.greenF() - from.greenF()) * f,
                                       from.blueF() + (to.blueF() - from.blueF()) * f);
            // Pieces overlap by one point so that the path has no gaps.
            const std::size_t a = n * static_cast<std::size_t>(k) / kRampPieces;
            const std::size_t b = std::min(n, n * static_cast<std::size_t>(k + 1) / kRampPieces + 1);
            t.x.assign(xs.begin() + static_cast<std::ptrdiff_t>(a), xs.begin() + static_cast<std::ptrdiff_t>(b));
            t.y.resize(b - a);
            for (std::size_t i = a; i < b; ++i)
                t.y[i - a] = static_cast<float>(ys[i]);
            // A lone point has no path to draw; the last piece, the newest one's colour, shows it as a dot.
            t.visible = b > a + 1 || (n == 1 && k == kRampPieces - 1);
        }
        // The core's views are overwritten with the stored ones here, so a view change has to
        // reach views_ to last.
        core_.SetXView(views_[h]);
        core_.SetYView(views_[v]);
    }

    void OnCursorMoved() override {
        // The point whose horizontal value lies nearest the click.
        const auto [h, v] = ShownAxes(system_);
        const std::vector<double> xs = Values(h);
        // Starting from infinity lets the first finite distance win. A NaN or infinite value never
        // compares as less and is passed over, and of two equally near points the earlier stays.
        // With times 0, 0.5, 1, 1.5 and a click at 1.3, the distances 0.3 and 0.2 choose index 3.
        // Without points the cursor stays unset.
        double best = INFINITY;
        cursor_.reset();
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (const double d = std::abs(xs[i] - core_.CursorX()); d < best) best = d, cursor_ = i;
    }

    void DrawOver(QPainter& p, QSize size) override {
        // The stored index can outlive the data it was picked from, so it is checked against the
        // present count; past it, neither cross nor header is drawn.
        if (!cursor_ || *cursor_ >= Count()) return;
        const std::size_t i = *cursor_;
        const auto [h, v] = ShownAxes(system_);
        const double px = core_.XAxis().coordToPixel(Values(h)[i]);
        const double py = core_.YAxis().coordToPixel(Values(v)[i]);
        p.setPen(QPen(FromColorRef(colours_[kCursor]), 1));
        // The arms are measured in pixels, so the cross keeps its size at any zoom.
        p.drawLine(QPointF(px - 6, py), QPointF(px + 6, py));
        p.drawLine(QPointF(px, py - 6), QPointF(px, py + 6));
        QStringList parts;
        for (Axis a : {kT, kX, kY, kZ}) {
            // An axis with an empty format is left out of the header. Time is tested before the
            // series size because series_ has no entry for it, and a series that is not shown may
            // be too short to hold point i.
            if (labels_[a].isEmpty() || (a != kT && i >= series_[a].size())) continue;
            const double value[] = {a == kT ? timeStart_ + double(i) * step_ : double(series_[a][i])};
            parts << FormatValues(labels_[a], value);
        }
        QFont font = p.font();
        font.setPointSizeF(8);
        p.setFont(font);
        p.setPen(FromColorRef(colours_[kHeader]));
        p.drawText(QRect(4, 2, size.width() - 8, QFontMetrics(font).height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                   parts.join(QStringLiteral("   ")));
    }

    std::array<std::uint32_t, kColours> colours_{0xF0FBFF, 0xC0C0C0, 0x101060, 0x20BFBF, 0x9400, 0xBE0000, 0x800000};
    // Indexed by Axis like labels_, time included, whereas series_ has room for X, Y and Z only;
    // kT must therefore stay the last of the four.
    std::array<Range, 4> views_{Range{-100, 100}, Range{-100, 100}, Range{-100, 100}, Range{0, 1}};
    std::array<float, 6> outer_{-1e6f, 1e6f, -1e6f, 1e6f, -1e6f, 1e6f};
    std::array<std::vector<float>, 3> series_;
    std::array<QString, 4> labels_;
    // Holds the index of the picked point, not its values, so the header follows new data at the
    // same index.
    std::optional<std::size_t> cursor_;
    std::int32_t points_ = 0, system_ = 1, gridKind_ = 5;
    float timeStart_ = 0, timeEnd_ = 1, step_ = 1, smallest_ = 0;
    tv::VBool lines_{true}, persistent_{false}, marks_{false};
};

}  // namespace

TV_CONTROL_LIBRARY(XYPlotter, {.progId = "Suite.XYPlotter.1", .classId = "{558AB7D7-D1D6-401C-B737-6DD9AE03F45E}"})
