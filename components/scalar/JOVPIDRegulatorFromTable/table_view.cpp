// The table regulator's operator view, drawn antialiased: a black panel with the table's curve in green, a progress
// track below it and the measured value as a red dot over the track's end. A run draws over its own earlier pictures,
// so the dots leave the measured values' trace.
#include "components/scalar/JOVPIDRegulatorFromTable/table_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace jov::scalar {
namespace {

constexpr QRgb kPanel = 0xFF000000;
constexpr QRgb kCurveShadow = 0xFF000000;
constexpr QRgb kCurve = 0xFF00FF00;
constexpr QRgb kTrackTop = 0xFF505050, kTrackBottom = 0xFF272727;
constexpr QRgb kBarStart = 0xFF7F0000, kBarEnd = 0xFFF40000;
constexpr QRgb kMeasured = 0xFFFF0000;
constexpr double kBarFocus = 0.3, kBarScale = 0.8;

// A coordinate in whole pixels; a value that is not finite (a broken table) lands on the edge instead of overflowing.
int Pixel(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -1e6, 1e6)));
}

void FillRounded(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, brush);
}

// The vertical gradient of the bar: from the start colour up to `kBarScale` of the way to the end colour at
// `kBarFocus` of the height, and back to the start colour at the bottom.
QLinearGradient BarGradient(const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    const QColor start(kBarStart), end(kBarEnd);
    const auto mix = [&](double a, double b) { return static_cast<int>(std::lround(a + (b - a) * kBarScale)); };
    gradient.setColorAt(0.0, start);
    gradient.setColorAt(
        kBarFocus, QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue())));
    gradient.setColorAt(1.0, start);
    return gradient;
}

class Layout {
public:
    Layout(const tv::Rect& bounds, const SetPointTable& table)
        : w_(bounds.Width()), h_(bounds.Height()), m_(std::min(w_, h_) / 5), table_(table) {}

    int Margin() const { return m_; }
    int Span() const { return w_ - 2 * m_; }
    int X(std::size_t row) const {
        const float last = table_.LastTime();
        if (!(last > 0.0f)) return m_;
        return m_ + Pixel(static_cast<double>(table_.Time(row)) / last * Span());
    }
    // A flat table is a level line across the middle.
    int Y(float value) const {
        const double range = static_cast<double>(table_.Max()) - table_.Min();
        if (!(range > 0.0)) return h_ / 2;
        return Pixel((static_cast<double>(value) - table_.Min()) * (2 * m_ - h_) / range + (h_ - m_));
    }
    // The progress bar's length at `seconds` of the run.
    int Progress(float seconds) const {
        const float last = table_.LastTime();
        const int p = last <= seconds ? Span() : Pixel(static_cast<double>(seconds) / last * Span());
        return std::min(p, w_ - m_);
    }

private:
    int w_, h_, m_;
    const SetPointTable& table_;
};

}  // namespace

void PaintBackground(QPainter& painter, const tv::Rect& bounds, QRgb background) {
    painter.fillRect(QRect(0, 0, bounds.Width(), bounds.Height()), QColor(background));
}

void PaintTablePanel(QPainter& painter, const tv::Rect& bounds, QRgb background) {
    PaintBackground(painter, bounds, background);
    painter.setRenderHint(QPainter::Antialiasing);
    FillRounded(painter, QRectF(0, 0, bounds.Width() - 1, bounds.Height() - 1), 8, QColor(kPanel));
}

void PaintTableProcess(QPainter& painter, const tv::Rect& bounds, const TableViewState& state) {
    const int h = bounds.Height();
    painter.setRenderHint(QPainter::Antialiasing);
    const SetPointTable& table = state.table;
    if (!table.Complete()) return;

    const Layout layout(bounds, table);
    const std::size_t rows = table.Rows();
    for (QRgb colour : {kCurveShadow, kCurve}) {
        painter.setPen(QPen(QColor(colour), 2));
        for (std::size_t i = 0; i + 1 < rows; ++i)
            painter.drawLine(layout.X(i), layout.Y(table.Value(i)), layout.X(i + 1), layout.Y(table.Value(i + 1)));
    }

    const int m = layout.Margin();
    const int barHeight = std::min(m / 2, 10);
    const int top = h - barHeight - 4;
    const int p = layout.Progress(static_cast<float>(state.elapsedMs / 1000));
    const QRectF track(m, top, layout.Span(), barHeight);
    QLinearGradient trackGradient(track.topLeft(), track.bottomLeft());
    trackGradient.setColorAt(0.0, QColor(kTrackTop));
    trackGradient.setColorAt(1.0, QColor(kTrackBottom));
    FillRounded(painter, track, 3, trackGradient);
    if (p > 0) {
        const QRectF bar(m, top, p, barHeight);
        painter.fillRect(bar, BarGradient(bar));
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kMeasured));
    painter.drawEllipse(QRectF(m + p - 2, layout.Y(state.measured) - 2, 4, 4));
}

}  // namespace jov::scalar
