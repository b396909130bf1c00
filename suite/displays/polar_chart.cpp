// The polar chart: up to 60 graphs whose element index runs round the circle and whose value is the radius, over
// rings and spokes, with a radial view that the wheel zooms and a double click fits, an angle cursor with the
// graphs' read-out, and the data as text (to the clipboard or to its caller).
#include "platform/automation/library.h"
#include "platform/files/numbers.h"
#include "platform/files/value_format.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace tv::plot;
using tv::FormatValues;

// Calls from outside change plain fields and per-graph slots, and most setters then call Touch().
// Sync turns that state into Cartesian curves for the plotting core, in a plane where the outer
// ring has radius 1. DrawOver adds the labels and the cursor's read-out as text on top, using the
// same angle and radius mapping. OnMouse changes the radial view or inverts the angle mapping to
// place the cursor. AngleOf, Direction and Radius hold that mapping, so a change to one of them
// must be matched in OnMouse and in DrawOver's inverse steps.
constexpr int kSlots = 60;
constexpr int kRings = 4, kSpokes = 12;
// On a 400 x 400 chart 200 pixels stand for 1.18 units, so the outer ring has a radius of about
// 169 pixels.
constexpr double kReach = 1.18;  // the plot's half width in ring radii: room for the labels

// Graph members take no index: they work on the slot that SelectedGraph names, so a caller selects
// first and then sets colour, format or data.
class PolarChart final : public ChartControl {
public:
    // SelectedGraph is bound straight to its field, with no setter of this class to check it; the
    // members that use it therefore ask Valid() first.
    static void Describe(tv::Members<PolarChart>& m) {
        using C = PolarChart;
        m.Property(3, "AngleStart", "Начальный угол, градусы", &C::angleStart_);
        m.Property(4, "AngleRange", "Диапазон углов, градусы", &C::GetAngleRange, &C::SetAngleRange);
        m.Property(6, "PointCount", "Количество точек графиков", &C::GetPoints, &C::SetPoints);
        m.Property(8, "Clockwise", "Углы по часовой стрелке", &C::clockwise_);
        m.Property(9, "ShowGrid", "Показывать сетку", &C::showGrid_);
        m.Property(10, "SelectedGraph", "Выбранный график", &C::selected_);
        m.Property(11, "BackColor", "Цвет фона", &C::GetBack, &C::SetBack);
        m.Property(12, "RadialLength", "Длина радиальной шкалы", &C::GetLength, &C::SetLength);
        m.Property(13, "RadialStart", "Начало радиальной шкалы", &C::GetStart, &C::SetStart);
        m.Property(18, "CursorColor", "Цвет курсора", &C::cursorColor_);
        m.Property(19, "TextColor", "Цвет подписей", &C::textColor_);
        m.Property(20, "GridColor", "Цвет сетки", &C::GetGrid, &C::SetGrid);
        m.Property(21, "ZeroAngle", "Направление нулевого угла, градусы", &C::zeroAngle_);
        m.Property(23, "Reserved23", "Не используется", &C::reserved23_);
        m.Property(27, "GraphCount", "Количество графиков", &C::GetGraphs, &C::SetGraphs);
        m.Property(28, "GraphColor", "Цвет выбранного графика", &C::GetGraphColor, &C::SetGraphColor);
        m.Method(29, "SetGraphFormat", "Формат показания выбранного графика", &C::SetGraphFormat);
        m.Method(30, "SetAngleFormat", "Формат показания угла", &C::SetAngleFormat);
        m.Method(32, "SetGraphData", "Данные выбранного графика", &C::SetGraphData);
        m.Method(40, "CopyPicture", "Копировать рисунок", &C::CopyPictureMethod);
        m.Method(41, "CopyData", "Копировать данные", &C::CopyData);
        m.Method(42, "DataText", "Данные текстом: угол и значения графиков", &C::DataText);
    }

    // The core's own gestures and axes are off, as this chart handles the mouse and draws its grid
    // as curves. Zero margins let the axes fill the control, which puts the origin at its centre,
    // where OnMouse takes it to be.
    PolarChart() {
        core_.SetInteractive(false);
        core_.XAxis().setVisible(false);
        core_.YAxis().setVisible(false);
        core_.XAxis().grid()->setVisible(false);
        core_.YAxis().grid()->setVisible(false);
        core_.Plot().axisRect()->setAutoMargins(QCP::msNone);
        core_.Plot().axisRect()->setMargins(QMargins(0, 0, 0, 0));
    }

    float GetAngleRange() const { return angleRange_; }
    void SetAngleRange(float v) { angleRange_ = v, Touch(); }
    std::int32_t GetPoints() const { return points_; }
    // Negative counts become 0, because SetGraphData casts the count to an unsigned type. With the
    // initial 0 no samples are taken, so the count has to be set before the data.
    void SetPoints(std::int32_t v) { points_ = std::max(0, v), Touch(); }
    std::uint32_t GetBack() const { return back_; }
    void SetBack(std::uint32_t v) { back_ = v, Touch(); }
    std::uint32_t GetGrid() const { return grid_; }
    void SetGrid(std::uint32_t v) { grid_ = v, Touch(); }
    float GetLength() const { return length_; }
    void SetLength(float v) {
        // A zero, negative or non-finite length is ignored and the old one stays, since Radius
        // divides by it.
        if (std::isfinite(v) && v > 0) length_ = v, Touch();
    }
    float GetStart() const { return start_; }
    void SetStart(float v) {
        if (std::isfinite(v)) start_ = v, Touch();
    }
    std::int32_t GetGraphs() const { return graphs_; }
    // The clamp keeps every loop up to graphs_ inside the slot array. Lowering the count hides
    // graphs but leaves their data in the slots.
    void SetGraphs(std::int32_t v) { graphs_ = std::clamp(v, 0, kSlots), Touch(); }
    std::uint32_t GetGraphColor() const { return Valid() ? slots_[selected_].color : 0; }
    void SetGraphColor(std::uint32_t v) {
        if (Valid()) slots_[selected_].color = v, Touch();
    }
    std::int32_t SetGraphFormat(QString f) {
        if (!Valid()) return 0;
        slots_[selected_].format = std::move(f);
        return 1;
    }
    std::int32_t SetAngleFormat(QString f) {
        angleFormat_ = std::move(f);
        return 1;
    }
    // Takes at most the point count's worth of the array, never beyond its own count.
    std::int32_t SetGraphData(tv::ArrayView data) {
        if (!Valid()) return 0;
        const auto floats = data.Floats();
        const std::size_t n = std::min({floats.size(), data.Count(), static_cast<std::size_t>(points_)});
        // Replaces the graph's former data; an empty array leaves it empty, and Sync then hides
        // it.
        slots_[selected_].data.assign(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(n));
        Touch();
        return static_cast<std::int32_t>(n);
    }
    void CopyPictureMethod() { CopyPicture(); }
    void CopyData() { CopyText(DataText()); }

    // One line per point: the angle, then each graph's value (0 beyond a graph's own count).
    QString DataText() const {
        QString text;
        // Graphs without data get no column, so with data in graphs 0 and 2 a line holds the
        // angle, graph 0 and graph 2.
        std::vector<int> shown;
        for (int i = 0; i < graphs_; ++i)
            if (!slots_[i].data.empty()) shown.push_back(i);
        if (shown.empty()) return text;
        for (int k = 0; k < points_; ++k) {
            text += tv::FormatFixed(AngleOf(k));
            for (int i : shown) {
                const auto& d = slots_[i].data;
                // NaN and infinite samples are also written as 0, which keeps the columns aligned.
                const double v = static_cast<std::size_t>(k) < d.size() && std::isfinite(d[k]) ? d[k] : 0.0;
                text += u'\t';
                text += tv::FormatFixed(v);
            }
            text += u'\n';
        }
        return text;
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        const QSize s = Size();
        const QPointF c(s.width() / 2.0, s.height() / 2.0);
        if (in.type == Type::Wheel && in.wheel != 0) {
            // A wheel step of 120 scales the length by 0.85, so 2000000 becomes 1700000, and -120
            // undoes it. The start is untouched, so the value at the centre stays put.
            length_ = static_cast<float>(length_ * std::pow(0.85, in.wheel / 120.0));
            Touch();
            return true;
        }
        if (in.type == Type::DoubleClick) {
            FitRadius();
            Touch();
            return true;
        }
        if (in.type == Type::Press && in.button == tv::button::kLeft) {
            // Pixel y grows downwards, so dy is flipped to point up as in Direction.
            const double dx = in.x - c.x(), dy = c.y() - in.y;
            // So near the centre the direction means nothing; the press is answered but the cursor
            // stays where it was.
            if (std::hypot(dx, dy) < 2) return true;
            double screen = std::atan2(dy, dx) * 180 / M_PI;  // counter-clockwise from the right
            // The inverse of Direction: there the screen angle is zero minus or plus the degrees,
            // here it is solved for the degrees.
            double a = clockwise_ != 0 ? zeroAngle_ - screen : screen - zeroAngle_;
            // Brings the angle into one turn from angleStart_. The 720 is there because fmod keeps
            // the sign of its first argument: clockwise from 0, a press straight above the centre
            // gives -90, then 630, then 270.
            a = std::fmod(a - angleStart_ + 720.0, 360.0) + angleStart_;
            cursorAngle_ = a;
            cursorShown_ = true;
            Touch();
            return true;
        }
        return in.type != Type::Move;
    }

private:
    struct Slot {
        // Colours are 0x00BBGGRR, so this default is pure red.
        std::uint32_t color = 0xFF;
        std::vector<float> data;
        QString format;
    };

    // Checks against the slots and not against graphs_, so a graph can be filled before the count
    // makes it visible.
    bool Valid() const { return selected_ >= 0 && selected_ < kSlots; }
    // The range is divided by the number of points, not by the gaps between them: 36 points over
    // 360 degrees stand 10 apart and the last is at 350. Without points it gives the start angle.
    double AngleOf(int k) const { return angleStart_ + (points_ > 0 ? angleRange_ * k / points_ : 0.0); }

    // The unit-radius point of an angle in degrees on the screen: zero at `zeroAngle_` from the right, turning
    // clockwise or counter-clockwise.
    QPointF Direction(double degrees) const {
        // The plot's y axis points up, so subtracting turns clockwise. With zeroAngle_ 90 and
        // clockwise on, 0 is at the top and 90 at the right.
        const double a = (clockwise_ != 0 ? zeroAngle_ - degrees : zeroAngle_ + degrees) * M_PI / 180;
        return {std::cos(a), std::sin(a)};
    }
    // Maps the start to the centre and start + length to the outer ring; at the defaults a value
    // of 0 lands at 0.5. Lower values collapse into the centre, and higher ones stop at 1.05, just
    // outside the ring.
    double Radius(double v) const { return length_ > 0 ? std::clamp((v - start_) / length_, 0.0, 1.05) : 0.0; }

    void FitRadius() {
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < graphs_; ++i)
            for (float v : slots_[i].data)
                if (std::isfinite(v)) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
        // Leaves a tenth of the spread free at both ends: values from 0 to 100 give start -10 and
        // length 120. With no finite value, or with all values equal, hi is not above lo and the
        // view stays as it was.
        if (hi > lo) start_ = static_cast<float>(lo - (hi - lo) * 0.1), length_ = static_cast<float>((hi - lo) * 1.2);
    }

    void Sync() override {
        core_.SetBackground(FromColorRef(back_));
        const QSize s = Size();
        // The shorter side sets the scale for both axes, which keeps circles round: 600 x 400
        // gives x ±1.77 and y ±1.18, the same units per pixel. The 1 avoids a division by zero.
        const double m = std::max(1, std::min(s.width(), s.height()));
        core_.SetXView({-kReach * s.width() / m, kReach * s.width() / m});
        core_.SetYView({-kReach * s.height() / m, kReach * s.height() / m});
        // Counts all the grid's traces, rings and spokes: 16, or 0 with the grid off. The graphs
        // follow from this index and the cursor comes last, so their trace numbers shift with the
        // grid.
        const int rings = showGrid_ != 0 ? kRings + kSpokes : 0;
        core_.SetTraceCount(rings + kSlots + 1);
        // The grid: rings, then spokes.
        for (int r = 0; r < rings; ++r) {
            Trace& t = core_.TraceAt(r);
            t.kind = TraceKind::Curve;
            t.name.clear();
            t.color = FromColorRef(grid_);
            t.width = r == kRings - 1 ? 1.2 : 0.8;
            t.x.clear(), t.y.clear();
            if (r < kRings) {
                const double radius = (r + 1.0) / kRings;
                // 121 points, 3 degrees apart; the last repeats the first and closes the ring.
                for (int k = 0; k <= 120; ++k) {
                    const double a = k * 2 * M_PI / 120;
                    t.x.push_back(radius * std::cos(a));
                    t.y.push_back(static_cast<float>(radius * std::sin(a)));
                }
            } else {
                // The first spoke lies at the start angle and the others a twelfth of the range
                // apart, 30 degrees on a full circle.
                const QPointF d = Direction(angleStart_ + angleRange_ * (r - kRings) / kSpokes);
                t.x = {0.0, d.x()};
                t.y = {0.0f, static_cast<float>(d.y())};
            }
        }
        for (int i = 0; i < kSlots; ++i) {
            Trace& t = core_.TraceAt(rings + i);
            const Slot& slot = slots_[i];
            t.kind = TraceKind::Curve;
            t.visible = i < graphs_ && !slot.data.empty();
            t.color = FromColorRef(slot.color);
            t.width = 1.5;
            t.name.clear();
            t.x.clear(), t.y.clear();
            if (!t.visible) continue;
            for (std::size_t k = 0; k < slot.data.size(); ++k) {
                // A non-finite sample is dropped from both x and y, so they keep equal lengths and
                // the line joins its neighbours directly.
                if (!std::isfinite(slot.data[k])) continue;
                const QPointF d = Direction(AngleOf(static_cast<int>(k))) * Radius(slot.data[k]);
                t.x.push_back(d.x());
                t.y.push_back(static_cast<float>(d.y()));
            }
            // A full circle closes.
            if (std::abs(angleRange_) >= 360 && !t.x.empty()) t.x.push_back(t.x.front()), t.y.push_back(t.y.front());
        }
        Trace& cursor = core_.TraceAt(rings + kSlots);
        cursor.kind = TraceKind::Curve;
        cursor.visible = cursorShown_;
        cursor.color = FromColorRef(cursorColor_);
        cursor.width = 1;
        // The cursor reaches 1.05, as far as Radius lets a graph go.
        const QPointF d = Direction(cursorAngle_) * 1.05;
        cursor.x = {0.0, d.x()};
        cursor.y = {0.0f, static_cast<float>(d.y())};
    }

    // Places its texts with the axes' coordToPixel, so it depends on the views that Sync has set.
    void DrawOver(QPainter& p, QSize s) override {
        QCPAxis& xa = core_.XAxis();
        QCPAxis& ya = core_.YAxis();
        auto at = [&](QPointF v) { return QPointF(xa.coordToPixel(v.x()), ya.coordToPixel(v.y())); };
        QFont font = p.font();
        font.setPointSizeF(7.5);
        p.setFont(font);
        // On a dark background the chosen text colour gives way to light grey, so that the labels
        // stay readable.
        const QColor ink = FromColorRef(back_).lightness() < 110 ? QColor(230, 230, 230) : FromColorRef(textColor_);
        p.setPen(ink);
        const QFontMetrics fm(font);
        if (showGrid_ != 0 && std::min(s.width(), s.height()) >= 60) {
            // Centred where it belongs, but never cut by the edge of the chart.
            const auto inside = [&](QPointF centre, const QString& label) {
                const double w = fm.horizontalAdvance(label) + 2.0, h = fm.height();
                // The inner max covers a label wider or taller than the chart: std::clamp must not
                // get an upper bound below its lower one.
                return QRectF(std::clamp(centre.x() - w / 2.0, 0.0, std::max(0.0, s.width() - w)),
                              std::clamp(centre.y() - h / 2.0, 0.0, std::max(0.0, s.height() - h)), w, h);
            };
            std::vector<QRectF> drawn;
            for (int k = 0; k < kSpokes; ++k) {
                const double a = angleStart_ + angleRange_ * k / kSpokes;
                // Past a full turn the labels would land on earlier ones. A range of 720 puts
                // spokes 60 degrees apart, so labelling stops before the one at 360.
                if (k > 0 && std::abs(angleRange_) >= 360 && std::abs(a - angleStart_) >= 360) continue;
                const QString label = QString::number(a, 'g', 4) + u'°';
                drawn.push_back(inside(at(Direction(a) * 1.1), label));
                p.drawText(drawn.back(), Qt::AlignCenter, label);
            }
            // The rings' values beside the ray between the first two spokes, outwards; one that would run into a
            // label already drawn is left out, as on a small chart with long numbers.
            for (int r = 1; r <= kRings; ++r) {
                // The inverse of Radius at r quarters of the way out; at the defaults the second
                // ring reads 0.
                const double v = start_ + length_ * r / kRings;
                const QString label = QString::number(v, 'g', 4);
                const QPointF pt = at(Direction(angleStart_ + angleRange_ / (2.0 * kSpokes)) * (r / double(kRings)));
                const QRectF box =
                    inside(pt + QPointF(fm.horizontalAdvance(label) / 2.0 + 3, -fm.height() / 2.0 - 2), label);
                if (std::any_of(drawn.begin(), drawn.end(), [&](const QRectF& d) { return d.intersects(box); }))
                    continue;
                drawn.push_back(box);
                p.drawText(box, Qt::AlignCenter, label);
            }
        }
        if (!cursorShown_) return;
        // The read-out of the cursor's angle.
        QStringList lines;
        std::vector<QColor> colours;
        const double angle[] = {cursorAngle_};
        lines << (angleFormat_.isEmpty() ? QStringLiteral("%1°").arg(cursorAngle_, 0, 'f', 1)
                                         : FormatValues(angleFormat_, angle));
        // Each line is added together with its colour, so one index serves both lists below.
        colours.push_back(ink);
        // Degrees per point, as in AngleOf; 1 stands in when there are no points or no range,
        // since the next line divides by it.
        const double span = points_ > 0 && angleRange_ != 0 ? angleRange_ / points_ : 1;
        // Takes the nearest point: with 10 degrees a point, a cursor at 94 reads sample 9.
        const long k = std::lround((cursorAngle_ - angleStart_) / span);
        // Stops at eight lines, the angle included, so at most seven graphs are read out.
        for (int i = 0; i < graphs_ && lines.size() < 8; ++i) {
            const auto& d = slots_[i].data;
            if (d.empty() || k < 0 || static_cast<std::size_t>(k) >= d.size()) continue;
            const double v[] = {d[static_cast<std::size_t>(k)]};
            lines << (slots_[i].format.isEmpty() ? QString::number(v[0], 'g', 6) : FormatValues(slots_[i].format, v));
            colours.push_back(FromColorRef(slots_[i].color));
        }
        for (int i = 0; i < lines.size(); ++i) {
            p.setPen(colours[static_cast<std::size_t>(i)]);
            // drawText at a point takes the baseline, hence the ascent added to the top margin.
            p.drawText(QPointF(4, 4 + fm.ascent() + i * fm.height()), lines[i]);
        }
    }

    std::array<Slot, kSlots> slots_;
    float angleStart_ = 0, angleRange_ = 360, length_ = 2000000, start_ = -1000000, zeroAngle_ = 0;
    std::int32_t points_ = 0, graphs_ = 0, selected_ = 0, clockwise_ = 1, showGrid_ = 1, reserved23_ = 0;
    // Also 0x00BBGGRR: the background 0xD8E9EC is red EC, green E9 and blue D8, a light beige.
    std::uint32_t back_ = 0xD8E9EC, grid_ = 0xC0C0, cursorColor_ = 0xC02020, textColor_ = 0x600000;
    QString angleFormat_;
    // In the graphs' degrees, not the screen's, so the cursor turns along when the zero angle or
    // direction changes. It is shown from the first left press that is far enough from the centre.
    double cursorAngle_ = 0;
    bool cursorShown_ = false;
};

}  // namespace

TV_CONTROL_LIBRARY(PolarChart, {.progId = "Suite.PolarChart.1", .classId = "{BD059969-690A-4F19-840D-5272EBB2FF43}"})
