// The plotting core that every chart control of the suite draws with: one hidden QCustomPlot that renders into the
// painter a control is given, traces whose data the core owns and reduces to the pixels at each frame, axes with
// units and precision, a cursor with a read-out, the operator's zoom and pan, and the exports (picture, data text).
//
// A control that uses it:
//   - keeps one PlotCore, describes its traces (`SetTraceCount`, `TraceAt(i)`), hands over data with `SetUniform`,
//     `SetXY` or `SetPoints` and calls `Changed()`; several arrivals before the next paint cost one frame, since the
//     reduction and drawing happen only in `Render`;
//   - calls `Render(painter, size)` from its OnDraw and `Mouse(input, size)` from its OnMouse, and invalidates itself
//     when Mouse answers a gesture;
//   - may add plottables or items of its own to `Plot()` (rings of a polar chart, a colour map with its colour scale
//     for a spectrogram: `AddColorMap`), which are drawn with the rest.
// Kinds of trace: a Graph has rising x (evenly spaced or given) and is reduced to the extremes of each pixel column;
// a Curve is a path through its points in their order (polar, XY), thinned evenly when it is very long.
#pragma once

#include "platform/automation/input.h"
#include "suite/displays/plot/reduce.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCustomPlot;
class QCPAxis;
class QCPColorMap;
class QCPColorScale;
class QPainter;

namespace tv::plot {

// A colour of the system (0x00BBGGRR) as an opaque colour.
QColor FromColorRef(std::uint32_t colorRef);

// OLE dates (days since 1899-12-30) and seconds since 1970, the time axes' unit.
double OleDateToSeconds(double oleDate);
double SecondsToOleDate(double seconds);

struct Range {
    double lo = 0, hi = 1;
    double Size() const { return hi - lo; }
    bool operator==(const Range&) const = default;
};

enum class TraceKind { Graph, Curve };
enum class AxisScale { Linear, Logarithmic };

struct Trace {
    TraceKind kind = TraceKind::Graph;
    QString name;
    QColor color = Qt::darkBlue;
    double width = 1;
    bool visible = true;
    bool steps = false;  // a Graph drawn as steps (left-aligned) instead of straight lines
    QString readout;     // format of its value at the cursor (FormatValues, one value); empty: "name = value"
    // Data: a Graph has either `x` (rising) or x0 + i * dx; a Curve has `x` and `y` of equal length.
    std::vector<float> y;
    std::vector<double> x;
    double x0 = 0, dx = 1;
};

class PlotCore {
public:
    PlotCore();
    ~PlotCore();
    PlotCore(const PlotCore&) = delete;
    PlotCore& operator=(const PlotCore&) = delete;

    QCustomPlot& Plot();
    QCPAxis& XAxis();
    QCPAxis& YAxis();

    // Traces, numbered from 0; new ones are empty Graphs.
    void SetTraceCount(int count);
    Trace& TraceAt(int index) { return traces_.at(static_cast<std::size_t>(index)); }
    const Trace& TraceAt(int index) const { return traces_.at(static_cast<std::size_t>(index)); }
    void SetUniform(int index, std::span<const float> y, double x0, double dx);
    void SetXY(int index, std::span<const double> x, std::span<const float> y);
    // Asks for a new frame: the next Render reduces the traces again.
    void Changed() { dirty_ = true; }

    // The visible ranges. A view that is empty or not finite is refused.
    void SetXView(Range view);
    void SetYView(Range view);
    Range XView() const;
    Range YView() const;
    void SetScale(QCPAxis& axis, AxisScale scale);
    // The extent of the visible traces' data (x), and of their values within the x view (y); none without data.
    std::optional<Range> DataX() const;
    std::optional<Range> DataY() const;
    // The view fitted to the data with a small margin; nothing without data.
    void FitX();
    void FitY();

    // Axis texts: the unit under the axis and the number of decimals of its labels (-1: as the ticker likes). A plot
    // smaller than 140 x 90 shows neither these nor its numbers, only the traces and the grid.
    void SetAxisText(QCPAxis& axis, const QString& unit, int precision);
    // Time on the x axis: x values are OLE dates, labels show local date and time; the cursor's read-out format
    // then takes hour, minute, second, year, month and day.
    void SetTimeAxis(bool on);

    // Colours of the whole plot.
    void SetBackground(QColor color);
    // Pixels kept free above the plot, for a read-out that the chart draws there itself.
    void SetTopBand(int pixels) { topBand_ = std::max(0, pixels); }
    void SetGridColor(QColor color);
    void SetTextColor(QColor color);

    // The cursor: a vertical line at x with the read-out of every visible trace there.
    void ShowCursor(bool show);
    void SetCursorX(double x);
    double CursorX() const { return cursorX_; }
    void SetCursorReadoutX(const QString& format) { cursorFormat_ = format; }

    // Draws the plot in the size given, at the painter's pixel ratio.
    void Render(QPainter& painter, QSize size);
    // The plot as a picture of that size.
    QImage Picture(QSize size, double ratio = 1.0);

    // Operator's gestures: the wheel zooms x about the pointer (with Ctrl, y); a left drag draws a box and zooms
    // into it; a left click places the cursor when it is shown; a right or middle drag pans; a double click fits
    // the data. The answer says what changed.
    enum class Gesture { None, Band, View, Cursor };
    Gesture Mouse(const tv::MouseInput& input, QSize size);
    // Whether the operator may change the view at all.
    void SetInteractive(bool on) { interactive_ = on; }

    // The data of the visible Graphs as text: one line per x of the first of them, x then each trace's value,
    // tab-separated, in the C locale with `decimals` decimals. A trace shorter than the longest is padded with zeros.
    QString DataText(int decimals = 6) const;

    // A colour map over the x and y ranges, with a colour scale at the right, for controls that show a surface.
    QCPColorMap* AddColorMap(int columns, int rows, Range x, Range y, const QString& scaleUnit);

    // The pixel rectangle of the axes at the last Render.
    QRect AxisRect() const;

private:
    struct Impl;
    void Rebuild(QSize size);
    void DrawOverlay(QPainter& p);
    double ValueAt(const Trace& t, double x) const;

    std::unique_ptr<Impl> impl_;
    std::vector<Trace> traces_;
    bool dirty_ = true;
    bool cursorShown_ = false;
    double cursorX_ = 0;
    QString cursorFormat_;
    bool interactive_ = true;
    bool timeAxis_ = false;
    bool compact_ = false;
    int topBand_ = 0;
    QColor background_ = Qt::white;
    QImage frame_;
    QSize frameSize_;
    std::vector<Point> scratch_;
};

}  // namespace tv::plot
