// The trend graph: samples that arrive in arrays are laid along a time axis (OLE dates) one step apart, the newest
// at the present, and the view follows them. It keeps at most the samples that its time range holds at its step
// (bounded), so a trend fed for days keeps the same memory.
#include "platform/automation/library.h"
#include "platform/window/clock.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <QDateTime>

#include <cmath>
#include <deque>

namespace {

using namespace tv::plot;

// At most this many samples are kept, whatever the range and step.
constexpr std::size_t kMostSamples = 2'000'000;

double OleNow() {
    const QDateTime now = tv::Clock::WallNow().toLocalTime();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return static_cast<double>(epoch.msecsTo(QDateTime(now.date(), now.time()))) / 86400000.0;
}

class TrendGraph final : public PageColouredChart {
public:
    static void Describe(tv::Members<TrendGraph>& m) {
        using C = TrendGraph;
        m.Method(2, "SetAxis", "Ось времени: начало, конец, шаг", &C::SetAxis);
        m.Method(4, "SetSecondRange", "Второй диапазон времени", &C::SetSecondRange);
        m.Method(6, "SetView", "Видимый диапазон времени", &C::SetView);
        DescribeColours(m);
        m.Method(14, "SetFollow", "Следовать за новыми отсчётами", &C::SetFollow);
        m.Method(15, "AddData", "Добавить отсчёты", &C::AddData);
        m.Method(16, "Place", "Положение и размер", &C::Place);
        m.Method(17, "SampleCount", "Количество хранимых отсчётов", &C::SampleCount);
        m.Property(20, "AxisStart", "Начало оси времени", &C::GetStart, nullptr);
        m.Property(21, "AxisEnd", "Конец оси времени", &C::GetEnd, nullptr);
        m.Property(22, "AxisStep", "Шаг оси времени", &C::GetStep, nullptr);
    }

    TrendGraph() {
        core_.SetTimeAxis(true);
        core_.ShowCursor(false);
        core_.SetTraceCount(1);
        core_.TraceAt(0).color = QColor(0, 0, 128);
        core_.TraceAt(0).width = 1;
    }

    std::int32_t SetAxis(double start, double end, double step) {
        if (!(end > start) || !std::isfinite(start) || !std::isfinite(end)) return 0;
        start_ = start, end_ = end;
        if (step > 0 && std::isfinite(step)) step_ = step;
        Trim();
        core_.SetXView({start_, end_});
        Touch();
        return 1;
    }
    void SetSecondRange(double a, double b) { second_ = {a, b}; }
    void SetView(double start, double end) {
        if (end > start) core_.SetXView({start, end}), Touch();
    }
    void SetFollow(std::int32_t on) { follow_ = on != 0; }

    // The samples, one step apart, the last at the present (never before the samples already held).
    void AddData(tv::ArrayView data, std::int32_t count, std::int32_t) {
        const auto floats = data.Floats();
        const std::size_t n = std::min<std::size_t>(floats.size(), static_cast<std::size_t>(std::max(0, count)));
        if (n == 0) return;
        double t = OleNow() - step_ * static_cast<double>(n - 1);
        if (!times_.empty() && t <= times_.back()) t = times_.back() + step_;
        for (std::size_t i = 0; i < n; ++i, t += step_) {
            times_.push_back(t);
            values_.push_back(floats[i]);
        }
        Trim();
        if (follow_ && times_.back() > core_.XView().hi) {
            const double len = core_.XView().Size();
            core_.SetXView({times_.back() - len * 0.95, times_.back() + len * 0.05});
        }
        Touch();
    }
    double GetStart() const { return start_; }
    double GetEnd() const { return end_; }
    double GetStep() const { return step_; }
    std::int32_t SampleCount() const { return static_cast<std::int32_t>(values_.size()); }

private:
    // Holds what the time range spans at the step, bounded.
    std::size_t Capacity() const {
        const double span = (end_ - start_) / step_;
        return static_cast<std::size_t>(std::clamp(std::ceil(span) + 1, 2.0, static_cast<double>(kMostSamples)));
    }
    void Trim() {
        const std::size_t most = Capacity();
        while (values_.size() > most)
            values_.pop_front(), times_.pop_front();
    }

    void Sync() override {
        Trace& t = core_.TraceAt(0);
        t.x.assign(times_.begin(), times_.end());
        t.y.assign(values_.begin(), values_.end());
        core_.FitY();
    }

    double start_ = 0, end_ = 1, step_ = 1.0 / 86400;
    Range second_;
    bool follow_ = true;
    std::deque<double> times_;
    std::deque<float> values_;
};

}  // namespace

TV_CONTROL_LIBRARY(TrendGraph, {.progId = "Suite.TrendGraph.1", .classId = "{B3634FE1-6FB1-4A71-9E0A-DD2872C3B1FA}"})
