// The grid chart: up to 60 graphs over one X axis (point index spread over a range, given X values, or dates),
// with a point cursor, units and label formats for its read-out, linear, logarithmic or decibel Y, and the export
// of what it shows to a result file with header lines given by its host. Graphs are selected by number and then
// set, shown or coloured; each keeps a copy of its own points, never more than it was given.
#include "platform/automation/library.h"
#include "platform/files/folders.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <array>
#include <cmath>
#include <map>

namespace {

using namespace tv::plot;

// Keeps the host's points, axis settings and header lines in plain fields, and turns them into the
// traces, axes and cursor of core_ in one place, Sync. A setter typically stores its value and
// calls Touch, while MoveView and AutoscaleY call SyncNow first because they work on what core_
// holds. Graph members act on the slot chosen by SelectedGraph and HeaderText on the line chosen
// by HeaderIndex, so the choice comes before the data. PointCount must be set before SetGraphData
// and SetXValues, which cut their input to it. The cursor and the exported rows both take their x
// from XOf.
constexpr int kSlots = 60;

// The numbers are the ones the host passes and reads back through XMode and YScale, so renumbering
// an entry changes what existing hosts get.
enum class XMode { Spread = 0, Values = 1, Dates = 2 };
enum class YScale { Uniform = 0, Logarithmic = 1, Decibel = 2 };

// graphs_ stays within 0..60 and points_ never falls below zero; the array indexing and the casts
// to size_t rely on this. selected_ and cursor_ are stored as given and are checked where they are
// used.
class GridChart final : public ChartControl {
public:
    // Numbers 7 and 25 share one getter and setter, so a host may use either for the point count.
    // The Reserved entries are bound straight to fields that nothing else in the class reads; they
    // only hold what was written to them.
    static void Describe(tv::Members<GridChart>& m) {
        using C = GridChart;
        m.Property(1, "BackColor", "Цвет фона", &C::GetBack, &C::SetBack);
        m.Property(2, "GraphColor", "Цвет выбранного графика", &C::GetGraphColor, &C::SetGraphColor);
        m.Property(3, "GridColor", "Цвет сетки", &C::GetGrid, &C::SetGrid);
        m.Property(4, "CursorColor", "Цвет курсора", &C::GetCursorColor, &C::SetCursorColor);
        m.Property(5, "BandColor", "Цвет рамки увеличения", &C::GetBandColor, &C::SetBandColor);
        m.Property(6, "TextColor", "Цвет подписей осей", &C::GetTextColor, &C::SetTextColor);
        m.Property(7, "PointCount", "Количество точек графиков", &C::GetPoints, &C::SetPoints);
        m.Property(8, "GraphCount", "Количество графиков", &C::GetGraphs, &C::SetGraphs);
        m.Property(9, "LineType", "Тип линий: 0 ступени, иначе ломаная", &C::GetLineType, &C::SetLineType);
        m.Property(11, "XMin", "Начало диапазона X", &C::GetXMin, &C::SetXMin);
        m.Property(12, "XMax", "Конец диапазона X", &C::GetXMax, &C::SetXMax);
        m.Property(13, "XViewStart", "Начало видимой области X", &C::GetXViewStart, &C::SetXViewStart);
        m.Property(14, "XViewLength", "Длина видимой области X", &C::GetXViewLength, &C::SetXViewLength);
        m.Property(15, "YViewStart", "Начало видимой области Y", &C::GetYViewStart, &C::SetYViewStart);
        m.Property(16, "YViewLength", "Длина видимой области Y", &C::GetYViewLength, &C::SetYViewLength);
        m.Property(17, "CursorPosition", "Положение курсора (номер точки)", &C::GetCursor, &C::SetCursor);
        m.Property(18, "SelectedGraph", "Выбранный график", &C::GetSelected, &C::SetSelected);
        m.Property(20, "GraphVisible", "Выбранный график показан", &C::GetShown, &C::SetShown);
        m.Property(21, "Reserved21", "Не используется", &C::reserved21_);
        m.Property(25, "PointCount2", "Количество точек графиков", &C::GetPoints, &C::SetPoints);
        m.Property(36, "XScale", "Шкала X: 0 равномерная, 1 логарифмическая, 2 третьоктавная", &C::GetXScale,
                   &C::SetXScale);
        m.Property(37, "YScale", "Шкала Y: 0 равномерная, 1 логарифмическая, 2 децибелы", &C::GetYScale, &C::SetYScale);
        m.Property(39, "LineWidth", "Толщина линий", &C::GetLineWidth, &C::SetLineWidth);
        m.Property(42, "Reserved42", "Не используется", &C::reserved42_);
        m.Property(43, "Reference", "Опорное значение для дБ", &C::GetReference, &C::SetReference);
        m.Property(45, "YUnit", "Единица измерения по оси Y", &C::GetYUnit, &C::SetYUnit);
        m.Property(46, "XUnit", "Единица измерения по оси X", &C::GetXUnit, &C::SetXUnit);
        m.Property(48, "XMode", "Ось X: 0 по диапазону, 1 по значениям X, 2 по датам", &C::GetXMode, &C::SetXMode);
        m.Property(51, "Reserved51", "Не используется", &C::reserved51_);
        m.Property(59, "HeaderIndex", "Номер строки заголовка файла", &C::headerIndex_);
        m.Property(60, "HeaderText", "Текст строки заголовка файла", &C::GetHeader, &C::SetHeader);
        m.Property(62, "Reserved62", "Не используется", &C::reserved62_);
        m.Method(27, "Refresh", "Перерисовать", &C::Refresh);
        m.Method(28, "SetGraphData", "Данные выбранного графика", &C::SetGraphData);
        m.Method(30, "SetXFormat", "Формат показания X", &C::SetXFormat);
        m.Method(31, "SetGraphFormat", "Формат показания выбранного графика", &C::SetGraphFormat);
        m.Method(32, "SetXValues", "Значения X", &C::SetXValues);
        m.Method(33, "CopyPicture", "Копировать рисунок", &C::CopyPictureMethod);
        m.Method(52, "SetXDates", "Даты по оси X", &C::SetXDates);
        m.Method(56, "CopyData", "Копировать данные", &C::CopyData);
        m.Method(58, "AutoscaleY", "Автомасштаб по Y", &C::AutoscaleY);
        m.Method(61, "WriteFile", "Записать заголовок и данные в файл", &C::WriteFile);
        m.Method(67, "SaveToFile", "Сохранить в файл (рисунок .png, .bmp, .jpg или данные)", &C::SaveToFile);
    }

    // Restyle hands the default colours to core_, so the chart has its look before the host sets
    // any property.
    GridChart() {
        core_.ShowCursor(true);
        Restyle();
    }

    // Colours.
    std::uint32_t GetBack() const { return back_; }
    void SetBack(std::uint32_t v) { back_ = v, Restyle(); }
    std::uint32_t GetGraphColor() const { return Slot().color; }
    void SetGraphColor(std::uint32_t v) {
        if (Valid()) slots_[selected_].color = v, Touch();
    }
    std::uint32_t GetGrid() const { return grid_; }
    void SetGrid(std::uint32_t v) { grid_ = v, Restyle(); }
    std::uint32_t GetCursorColor() const { return cursorColor_; }
    void SetCursorColor(std::uint32_t v) { cursorColor_ = v, Restyle(); }
    std::uint32_t GetBandColor() const { return bandColor_; }
    void SetBandColor(std::uint32_t v) { bandColor_ = v, Restyle(); }
    std::uint32_t GetTextColor() const { return textColor_; }
    void SetTextColor(std::uint32_t v) { textColor_ = v, Restyle(); }

    // Shape of the data.
    std::int32_t GetPoints() const { return points_; }
    // Negative counts become 0, because the count is later cast to an unsigned size. Graphs
    // already stored keep their length: lowering the count does not cut them, and raising it does
    // not bring back points that SetGraphData left out.
    void SetPoints(std::int32_t v) { points_ = std::max(0, v), Touch(); }
    std::int32_t GetGraphs() const { return graphs_; }
    void SetGraphs(std::int32_t v) { graphs_ = std::clamp(v, 0, kSlots), Touch(); }
    std::int32_t GetLineType() const { return lineType_; }
    void SetLineType(std::int32_t v) { lineType_ = v, Touch(); }
    double GetXMin() const { return xMin_; }
    void SetXMin(double v) { xMin_ = v, Touch(); }
    double GetXMax() const { return xMax_; }
    void SetXMax(double v) { xMax_ = v, Touch(); }
    std::int32_t GetXMode() const { return static_cast<std::int32_t>(mode_); }
    void SetXMode(std::int32_t v) {
        // Any number other than 1 or 2 selects the spread axis, so writing 7 reads back as 0.
        mode_ = v == 1 ? XMode::Values : v == 2 ? XMode::Dates : XMode::Spread;
        Touch();
    }

    // Views: what the operator left with the chart's own tools is what a read answers.
    double GetXViewStart() const { return core_.XView().lo; }
    void SetXViewStart(double v) { MoveView(true, v, std::nullopt); }
    double GetXViewLength() const { return core_.XView().Size(); }
    void SetXViewLength(double v) { MoveView(true, std::nullopt, v); }
    // The axis may hold decibels, so its edge is turned back into the host's own units before it
    // is answered.
    double GetYViewStart() const { return FromAxisY(core_.YView().lo); }
    void SetYViewStart(double v) { MoveView(false, v, std::nullopt); }
    // Both edges are converted before subtracting, since a difference in decibels is a ratio and
    // not a length. With a reference of 0.001 and a view of 0 to 60 dB the answer is 1 - 0.001 =
    // 0.999.
    double GetYViewLength() const { return FromAxisY(core_.YView().hi) - FromAxisY(core_.YView().lo); }
    void SetYViewLength(double v) { MoveView(false, std::nullopt, v); }

    // Cursor and selection.
    std::int32_t GetCursor() const { return cursor_; }
    void SetCursor(std::int32_t v) {
        // The number is kept as given, so a read returns it even when it is negative; PlaceCursor
        // then uses point 0. Only the cursor moves, so the traces are not rebuilt.
        cursor_ = v;
        PlaceCursor();
        Invalidate();
    }
    std::int32_t GetSelected() const { return selected_; }
    // Any number is accepted. Outside 0..59 the graph getters answer the defaults of an empty slot
    // and the graph setters do nothing.
    void SetSelected(std::int32_t v) { selected_ = v; }
    std::int32_t GetShown() const { return Slot().shown ? 1 : 0; }
    void SetShown(std::int32_t v) {
        if (Valid()) slots_[selected_].shown = v != 0, Touch();
    }

    // Axes.
    std::int32_t GetXScale() const { return xScale_; }
    // Sync treats every nonzero value alike, as a logarithmic axis, and ignores the setting while
    // the X mode is dates.
    void SetXScale(std::int32_t v) { xScale_ = v, Touch(); }
    std::int32_t GetYScale() const { return yScale_; }
    // A number outside 0..2 is kept and read back, but it plots plain values on a linear axis, as
    // 0 does.
    void SetYScale(std::int32_t v) { yScale_ = v, Touch(); }
    std::int32_t GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(std::int32_t v) { lineWidth_ = std::clamp(v, 1, 20), Touch(); }
    double GetReference() const { return reference_; }
    void SetReference(double v) { reference_ = v, Touch(); }
    QString GetYUnit() const { return yUnit_; }
    void SetYUnit(QString v) { yUnit_ = std::move(v), Touch(); }
    QString GetXUnit() const { return xUnit_; }
    void SetXUnit(QString v) { xUnit_ = std::move(v), Touch(); }

    QString GetHeader() const {
        // Looks the line up with find, so that reading an unset index gives an empty text without
        // adding a blank line to the file.
        const auto it = header_.find(headerIndex_);
        return it != header_.end() ? it->second : QString();
    }
    // Storing at the same index again replaces the line. An empty text still counts as a line and
    // is written as a blank one.
    void SetHeader(QString v) { header_[headerIndex_] = std::move(v); }

    // Methods.
    std::int16_t Refresh() {
        Touch();
        return 0;
    }
    // Takes at most the point count's worth of the array, and never more than it holds.
    std::int32_t SetGraphData(tv::ArrayView data) {
        // Valid tests against all 60 slots and not against GraphCount, so a host may fill graphs
        // first and raise the count afterwards.
        if (!Valid()) return 0;
        auto& slot = slots_[selected_];
        // With PointCount still at its initial 0 nothing is copied. With 100 points and an array
        // of 40 the slot gets 40, and that number is returned.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(points_), data.Count());
        const std::span<const float> floats = data.Floats();
        // The second min keeps the end iterator inside the span if it holds fewer floats than
        // Count reports.
        slot.data.assign(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(std::min(n, floats.size())));
        Touch();
        return static_cast<std::int32_t>(slot.data.size());
    }
    std::int32_t SetXFormat(QString format) {
        xFormat_ = std::move(format);
        Touch();
        return 1;
    }
    std::int32_t SetGraphFormat(QString format) {
        if (!Valid()) return 0;
        slots_[selected_].format = std::move(format);
        Touch();
        return 1;
    }
    void SetXValues(tv::ArrayView x) {
        // Cut to the point count at the time of the call, so raising PointCount later does not
        // bring back the values dropped here.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(points_), x.Count());
        xValues_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            xValues_[i] = x.FloatAt(i);
        Touch();
    }
    void SetXDates(tv::ArrayView dates) {
        // Unlike SetXValues this keeps the whole array, and Sync limits it to the point count when
        // drawing. Dates are therefore accepted before PointCount is set. They are read as doubles
        // because a float holds only about seven digits.
        const std::size_t n = dates.Count();
        dates_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            dates_[i] = dates.DoubleAt(i);
        Touch();
    }
    void CopyPictureMethod() { CopyPicture(); }
    void CopyData() { CopyText(DataRows()); }
    void AutoscaleY() {
        // FitY works on the traces in core_, so data or scale changes still waiting for a sync
        // have to reach them first.
        SyncNow();
        core_.FitY();
        Invalidate();
    }
    std::int32_t WriteFile(QString path) {
        if (path.isEmpty()) return 0;
        QString text;
        // The map is ordered by index, so the header lines come out in numeric order whatever the
        // order they were set in, and gaps in the numbering leave no blank lines. A newline is
        // added only where the host's text does not already end with one.
        for (const auto& [index, line] : header_) {
            text += line;
            if (!line.endsWith(u'\n')) text += u'\n';
        }
        text += DataRows();
        tv::EnsureFileFolder(path);
        return tv::WriteTextFile(path, text) ? 1 : 0;
    }
    std::int32_t SaveToFile(QString path) {
        // The ending is compared in lower case, but the path is used as given. Any other ending,
        // ".jpeg" included, writes the header and data as text.
        const QString lower = path.toLower();
        if (lower.endsWith(u".png") || lower.endsWith(u".bmp") || lower.endsWith(u".jpg"))
            return SavePicture(path) ? 1 : 0;
        return WriteFile(path);
    }

private:
    // One graph's state. It starts hidden and empty, and both have to change before it is drawn;
    // see Shows.
    struct GraphSlot {
        std::uint32_t color = 0x800000;
        bool shown = false;
        std::vector<float> data;
        QString format;
    };

    bool Valid() const { return selected_ >= 0 && selected_ < kSlots; }
    const GraphSlot& Slot() const {
        // A shared empty slot lets the getters return a reference without a check of their own
        // when the selection is out of range.
        static const GraphSlot none;
        return Valid() ? slots_[selected_] : none;
    }
    // The test against graphs_ comes first and also bounds the index, as graphs_ is never above
    // kSlots. Lowering GraphCount hides the higher graphs without losing their data.
    bool Shows(int i) const { return i < graphs_ && slots_[i].shown && !slots_[i].data.empty(); }

    void Restyle() {
        core_.SetBackground(FromColorRef(back_));
        core_.SetGridColor(FromColorRef(grid_));
        core_.SetTextColor(FromColorRef(textColor_));
        Touch();
    }

    // Y as the axis shows it: decibels over the reference, or the value.
    double ToAxisY(double v) const {
        // With the default reference of 0.001 a value of 1 gives 20 * log10(1000) = 60 dB, and so
        // does -1, since the sign is dropped. NaN stands for a value that the chosen scale cannot
        // show.
        if (yScale_ == static_cast<int>(YScale::Decibel))
            return reference_ > 0 ? 20 * std::log10(std::abs(v) / reference_) : std::nan("");
        if (yScale_ == static_cast<int>(YScale::Logarithmic)) return v > 0 ? v : std::nan("");
        return v;
    }
    double FromAxisY(double v) const {
        // The inverse of the decibel branch above, except for the sign: 60 dB over 0.001 gives 1.
        // The logarithmic scale needs no conversion because its axis carries the values
        // themselves.
        if (yScale_ == static_cast<int>(YScale::Decibel)) return reference_ * std::pow(10.0, v / 20);
        return v;
    }

    // Moves one edge of a view and keeps the other quantity: a missing start or length is taken
    // from the present view. Start and length are in the host's units.
    void MoveView(bool x, std::optional<double> start, std::optional<double> length) {
        SyncNow();
        if (x) {
            const Range now = core_.XView();
            const double lo = start.value_or(now.lo), len = length.value_or(now.Size());
            core_.SetXView({lo, lo + len});
        } else {
            // The sum is formed in the host's units and only then converted. With a reference of
            // 0.001, start 0.001 and length 0.999 give edges of 0 and 60 dB.
            const double lo = start.value_or(GetYViewStart()), len = length.value_or(GetYViewLength());
            core_.SetYView({ToAxisY(lo), ToAxisY(lo + len)});
        }
        Invalidate();
    }

    // The x of point i, by the X mode.
    double XOf(std::size_t i) const {
        // In the two listed modes a point beyond the given values has no x and answers NaN, which
        // DataRows writes as 0 and the click search passes over.
        switch (mode_) {
            case XMode::Values:
                return i < xValues_.size() ? xValues_[i] : std::nan("");
            case XMode::Dates:
                return i < dates_.size() ? dates_[i] : std::nan("");
            case XMode::Spread:
                break;
        }
        // The range is divided by the point count and not by the count less one, so the last point
        // lies one step before xMax_: 5 points over 0..10 stand at 0, 2, 4, 6 and 8. An empty or
        // reversed range falls back to a step of 1. Sync and OnCursorMoved repeat this formula,
        // and all three have to change together or the cursor leaves the points.
        const double step = points_ > 0 && xMax_ > xMin_ ? (xMax_ - xMin_) / points_ : 1.0;
        return xMin_ + step * static_cast<double>(i);
    }

    // Carries every setting and graph over to core_ anew, with no record of what changed.
    void Sync() override {
        const bool log = yScale_ == static_cast<int>(YScale::Logarithmic);
        core_.SetScale(core_.YAxis(), log ? AxisScale::Logarithmic : AxisScale::Linear);
        core_.SetScale(core_.XAxis(),
                       xScale_ != 0 && mode_ != XMode::Dates ? AxisScale::Logarithmic : AxisScale::Linear);
        core_.SetTimeAxis(mode_ == XMode::Dates);
        core_.SetAxisText(core_.XAxis(), xUnit_, -1);
        core_.SetAxisText(core_.YAxis(), yScale_ == static_cast<int>(YScale::Decibel) ? QStringLiteral("дБ") : yUnit_,
                          -1);
        core_.SetCursorReadoutX(xFormat_);
        // There is always one trace for each slot, so slot i and trace i match whichever graphs
        // are shown.
        core_.SetTraceCount(kSlots);
        std::vector<double> xs;
        // Every graph shares this one list of x values. The spread axis needs none, as SetUniform
        // takes a start and a step.
        if (mode_ != XMode::Spread) {
            const auto& src = mode_ == XMode::Values ? xValues_ : dates_;
            xs.assign(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(src.size(), static_cast<std::size_t>(points_))));
        }
        std::vector<float> ys;
        for (int i = 0; i < kSlots; ++i) {
            Trace& t = core_.TraceAt(i);
            const GraphSlot& s = slots_[i];
            t.visible = Shows(i);
            t.color = FromColorRef(s.color);
            t.width = lineWidth_;
            t.steps = lineType_ == 0;
            t.readout = s.format;
            t.name = QString::number(i + 1);
            // A hidden graph gives up the points its trace held earlier; its slot keeps them for
            // when it is shown again.
            if (!t.visible) {
                t.y.clear();
                t.x.clear();
                continue;
            }
            ys.resize(s.data.size());
            // On the uniform scale the floats are copied as they are; otherwise each one is
            // converted to axis units, so the trace on a decibel axis holds decibels.
            const bool plain = yScale_ == static_cast<int>(YScale::Uniform);
            for (std::size_t k = 0; k < s.data.size(); ++k)
                ys[k] = plain ? s.data[k] : static_cast<float>(ToAxisY(s.data[k]));
            if (mode_ == XMode::Spread) {
                const double step = points_ > 0 && xMax_ > xMin_ ? (xMax_ - xMin_) / points_ : 1.0;
                core_.SetUniform(i, ys, xMin_, step);
            } else {
                core_.SetXY(i, xs, ys);
            }
        }
        // The cursor is kept as a point number, so its x has to be worked out again after the
        // range, mode or X values change.
        PlaceCursor();
        // Takes the first straight line among the plot's items as the cursor. If there is none,
        // the cast leaves null after the last item and the pen is not set.
        QCPItemStraightLine* line = nullptr;
        for (int k = 0; k < core_.Plot().itemCount(); ++k)
            if ((line = qobject_cast<QCPItemStraightLine*>(core_.Plot().item(k))) != nullptr) break;
        if (line != nullptr) line->setPen(QPen(FromColorRef(cursorColor_), 1, Qt::DashLine));
    }

    void PlaceCursor() { core_.SetCursorX(XOf(static_cast<std::size_t>(std::max(0, cursor_)))); }

    // The operator's click: the nearest point.
    void OnCursorMoved() override {
        const double x = core_.CursorX();
        std::size_t best = 0;
        double gap = std::numeric_limits<double>::infinity();
        const std::size_t n = static_cast<std::size_t>(points_);
        if (mode_ == XMode::Spread) {
            const double step = n > 0 && xMax_ > xMin_ ? (xMax_ - xMin_) / points_ : 1.0;
            // The clamp keeps the result among the existing points, and at 0 when there are none.
            // With xMin_ 0 and a step of 2, a click at 5.2 rounds 2.6 to point 3, whose x is 6.
            best = static_cast<std::size_t>(std::clamp(std::round((x - xMin_) / step), 0.0, n > 0 ? n - 1.0 : 0.0));
        } else {
            // Given X values need not be sorted, so all points are searched. A NaN distance fails
            // the comparison, and of two equally near points the lower number wins.
            for (std::size_t i = 0; i < n; ++i)
                if (const double d = std::abs(XOf(i) - x); d < gap) gap = d, best = i;
        }
        cursor_ = static_cast<std::int32_t>(best);
        // Puts the line exactly on the point found, not where the click fell.
        PlaceCursor();
    }

    // The rows of the data: x, then each shown graph's value; a graph shorter than the point count is padded.
    QString DataRows() const {
        QString text;
        std::vector<int> shown;
        for (int i = 0; i < kSlots; ++i)
            if (Shows(i)) shown.push_back(i);
        // With no graph shown there are no rows at all, not even the x column.
        if (shown.empty()) return text;
        // There is one row for each of points_, whatever the graphs' lengths; points stored beyond
        // that count are not written.
        for (std::size_t k = 0; k < static_cast<std::size_t>(points_); ++k) {
            const double x = XOf(k);
            text += tv::FormatFixed(std::isfinite(x) ? x : 0.0);
            for (int i : shown) {
                const auto& d = slots_[i].data;
                // Values are written in the host's units even when the axis shows decibels.
                // Missing and non-finite ones become 0, so each row has the same number of
                // columns.
                const double v = k < d.size() && std::isfinite(d[k]) ? d[k] : 0.0;
                text += u'\t';
                text += tv::FormatFixed(v);
            }
            text += u'\n';
        }
        return text;
    }

    std::array<GraphSlot, kSlots> slots_;
    std::uint32_t back_ = 0xD8E9EC, grid_ = 0xC0C0, cursorColor_ = 0xC02020, bandColor_ = 0x8000, textColor_ = 0x600000;
    std::int32_t points_ = 0, graphs_ = 0, lineType_ = 0, cursor_ = 0, selected_ = 0;
    std::int32_t xScale_ = 0, yScale_ = 0, lineWidth_ = 1, headerIndex_ = 0;
    std::int32_t reserved21_ = 0, reserved42_ = 0, reserved51_ = 0;
    tv::VBool reserved62_{false};
    double xMin_ = 0, xMax_ = 1, reference_ = 0.001;
    XMode mode_ = XMode::Spread;
    QString yUnit_, xUnit_, xFormat_;
    // Keyed by the HeaderIndex in force when the text was set; negative indexes are allowed and
    // sort first.
    std::map<int, QString> header_;
    std::vector<double> xValues_, dates_;
};

}  // namespace

// COM hosts create the control by these two identifiers, and saved projects keep them, so changing
// either would stop those projects from finding it.
TV_CONTROL_LIBRARY(GridChart, {.progId = "Suite.GridChart.1", .classId = "{2C9986C7-18D6-4474-BD2D-DE6CA0362B99}"})
