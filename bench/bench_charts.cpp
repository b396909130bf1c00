// The chart controls: a frame of the grid chart with 8 graphs of 500,000 points at 1600 x 900 on one core (new
// data each frame, and a redraw of unchanged data), the reduction alone, and a trend fed for a simulated day, whose
// resident memory must stay flat.
#include "platform/automation/array.h"
#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "suite/clients/grid_chart_ids.h"
#include "suite/displays/plot/reduce.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

namespace ids = tv::grid_chart;

constexpr int kWidth = 1600, kHeight = 900, kGraphs = 8, kPoints = 500000;

// The second field of statm is the resident set in pages, hence the factor of the page size. If
// the file cannot be read, both numbers stay 0 and so does the result.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Gives null when no class is registered under the id, so a caller has to test the result before
// using the control.
std::unique_ptr<tv::Control> Make(const char* classId, int w, int h) {
    auto c = tv::classes::Create(QUuid(QString::fromLatin1(classId)));
    if (c == nullptr) return nullptr;
    c->InitNew();
    c->CreateControl(nullptr, nullptr, 1001, tv::Rect::FromSize(0, 0, w, h), true);
    return c;
}

void Put(tv::Control& c, tv::DispId id, tv::Variant v) {
    tv::Variant arg[] = {std::move(v)};
    c.Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr);
}
// If Invoke writes no result, the default Variant comes back; TrendDay turns one without a number
// into 0.
tv::Variant Call(tv::Control& c, tv::DispId id, std::vector<tv::Variant> args) {
    tv::Variant r;
    c.Invoke(id, tv::InvokeKind::Method, args, &r);
    return r;
}

// The grid chart as the array chart drives it: 8 noisy graphs, each with a spike that must survive the reduction.
std::unique_ptr<tv::Control> LoadedGrid() {
    auto grid = Make("{2C9986C7-18D6-4474-BD2D-DE6CA0362B99}", kWidth, kHeight);
    if (grid == nullptr) return nullptr;
    Put(*grid, ids::kPoints, kPoints);
    Put(*grid, ids::kGraphs, kGraphs);
    Put(*grid, ids::kLineType, 1);
    Put(*grid, ids::kXMin, 1.0);
    // The range runs from 1 to 500,001 and the view from 0 over a length of 500,001, so every
    // graph is in view from end to end.
    Put(*grid, ids::kXMax, kPoints + 1.0);
    Put(*grid, ids::kXViewStart, 0.0);
    Put(*grid, ids::kXViewLength, kPoints + 1.0);
    for (int g = 0; g < kGraphs; ++g) {
        // A new array for each graph, so no two graphs can share their points, whatever the
        // control keeps of them.
        auto data = tv::ArrayView::NewFloats(kPoints);
        auto values = data.WritableFloats();
        for (int i = 0; i < kPoints; ++i)
            values[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(i * 0.0003 * (g + 1)) + 0.1 * std::sin(i * 0.7) + g);
        // Adding g lifts each graph above the last, but the highest wave stays below 8.2, so 20
        // stands clear. The spikes sit at points 166,666 to 166,673. With about 312 points to a
        // pixel column, a reduction that merely skipped points would lose them.
        values[static_cast<std::size_t>(kPoints / 3 + g)] = 20.0f;
        // The calls below carry no graph number: they act on the selected graph, so the selection
        // has to come first.
        Put(*grid, ids::kSelect, g);
        Put(*grid, ids::kShown, 1);
        Put(*grid, ids::kGraphColour, static_cast<std::uint32_t>(0x400000 * (g + 1)) | 0x80u);
        Call(*grid, ids::kData, {data});
    }
    // Scaling waits until the last graph has its data, so that the range can take in all eight.
    Call(*grid, ids::kAutoscaleY, {});
    return grid;
}

// The grid is loaded before the timed loop. newData does not replace the points; it only asks for
// a refresh ahead of each draw.
void Frame(benchmark::State& state, bool newData) {
    auto grid = LoadedGrid();
    if (grid == nullptr) {
        state.SkipWithError("no grid chart");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (newData) Call(*grid, ids::kRefresh, {});  // what each arrival asks: bring the graphs up to date
        // The painter ends with each pass, as an image can be painted by only one painter at a
        // time.
        QPainter p(&image);
        grid->OnDraw(p, tv::Rect::FromSize(0, 0, kWidth, kHeight));
    }
    // A rate is divided by the measured time, by default CPU time: 60 frames in 3 s give 20.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FrameWithNewData(benchmark::State& state) {
    Frame(state, true);
}
void FrameRedrawn(benchmark::State& state) {
    Frame(state, false);
}

void Reduction(benchmark::State& state) {
    std::vector<float> y(kPoints);
    for (int i = 0; i < kPoints; ++i)
        y[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(i * 0.001));
    // Kept outside the loop so that its storage can be reused from one pass to the next.
    std::vector<tv::plot::Point> out;
    for (auto _ : state) {
        tv::plot::ReduceUniform(y, 0, 1, 0, kPoints - 1.0, kWidth, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// A day of a trend over one hour at a tenth of a second, 10 samples a second in arrays of 10, drawn once a minute.
void TrendDay(benchmark::State& state) {
    // The clock is switched to manual before the trend is made, so the trend never runs on real
    // time here.
    tv::Clock::SetManual(true);
    auto trend = Make("{B3634FE1-6FB1-4A71-9E0A-DD2872C3B1FA}", 800, 400);
    if (trend == nullptr) {
        state.SkipWithError("no trend graph");
        return;
    }
    const double now = 46000;
    // Times are in days: 1/24 is an hour and 1/864000 a tenth of a second.
    Call(*trend, 2, {now - 1.0 / 24, now + 1.0 / 24, 1.0 / 864000});
    auto block = tv::ArrayView::NewFloats(10);
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    double afterHour = 0, afterDay = 0;
    for (auto _ : state) {
        for (int second = 0; second < 86400; ++second) {
            for (std::size_t k = 0; k < 10; ++k)
                block.WritableFloats()[k] = static_cast<float>(std::sin(second * 0.01 + k));
            // The same block is refilled every second, so the bench itself keeps no growing store
            // of samples. A day sends 86,400 blocks, or 864,000 samples.
            Call(*trend, 15, {block, 10, 0});
            tv::Clock::Advance(1000);
            if (second % 60 == 0) {
                QPainter p(&image);
                trend->OnDraw(p, tv::Rect::FromSize(0, 0, 800, 400));
            }
            // Taken once 3,601 blocks are in. This is the baseline: the figure after the day
            // should lie close to it if old samples are let go.
            if (second == 3600) afterHour = ResidentBytes();
        }
        afterDay = ResidentBytes();
    }
    state.counters["samples"] = Call(*trend, 17, {}).ToDouble().value_or(0);
    state.counters["MB_after_hour"] = afterHour / 1e6;
    state.counters["MB_after_day"] = afterDay / 1e6;
    tv::Clock::SetManual(false);
}

}  // namespace

BENCHMARK(FrameWithNewData)->Name("Chart/Frame")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(FrameRedrawn)->Name("Chart/Frame/Unchanged")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Reduction)->Name("Chart/Reduce/500000")->Unit(benchmark::kMillisecond);
// One iteration is already a whole day. A second would go on with the same trend and overwrite the
// first hour's figure with that of a trend a day old.
BENCHMARK(TrendDay)->Name("Chart/Trend/Day")->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    // Widgets need the application before any control is made. Qt also removes its own options
    // from argc and argv, leaving the rest to the benchmark library.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
