// One window of the imbalance: 1 s of a 25 kHz tacho and accelerometer, 200 revolutions, turned into displacement,
// resampled and reduced, at a whole and at a fractional number of samples per revolution. The window's pass must
// not allocate: it reports its allocations per window.
#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "components/meters/JOVImBalance/imbalance_math.h"

namespace {

constexpr int kRate = 25000;

void Window(benchmark::State& state) {
    const double rotation = static_cast<double>(state.range(0)) / 10;  // Hz
    std::vector<float> tacho(kRate), acceleration(kRate), work(kRate);
    for (int i = 0; i < kRate; ++i) {
        const double turns = i * rotation / kRate;
        tacho[static_cast<std::size_t>(i)] = turns - std::floor(turns) < 0.2 ? 5.0f : 0.0f;
        acceleration[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2 * std::numbers::pi * turns + 0.4));
    }
    jov::meters::CRevolutionAnalyser analyser;
    analyser.SetPoints(125);
    const std::span<float> windows[] = {work};
    const auto pass = [&] {
        work = acceleration;
        analyser.Process(tacho, windows);
    };
    pass();
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t passes = 0;
    for (auto _ : state) {
        pass();
        benchmark::DoNotOptimize(analyser.Speed());
        ++passes;
    }
    state.counters["allocations/window"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(passes, 1));
    state.counters["rev/min"] = analyser.Speed();
}

}  // namespace

// 200 Hz: 125 samples a revolution, copied; 173.3 Hz: about 144.3, resampled.
BENCHMARK(Window)->Name("Meters/Imbalance")->Arg(2000)->Arg(1733)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
