// Filtering and resampling 500,000 floats (the host's buffer) through the band, the double integration chain and
// the spline, and the shock spectrum of a record of 25,000 samples at the default 135 frequencies. The filters'
// loops must not allocate: each reports its allocations per block.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "components/array/common/iir_filters.h"
#include "components/array/common/interpolation.h"
#include "components/array/common/shock_spectrum.h"

namespace {

constexpr int kCount = 500000;

std::vector<float> Signal(int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            std::sin(0.002f * static_cast<float>(i)) + 0.3f * std::sin(0.4f * static_cast<float>(i));
    return x;
}

template <class Filter>
void Blocks(benchmark::State& state, Filter& filter) {
    const std::vector<float> x = Signal(kCount);
    std::vector<float> y(kCount);
    filter(x.data(), y.data());  // the first block makes the scratch
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        filter(x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations/block"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCount);
}

// A band from `low` to `high` Hz passes it; one whose low edge lies above the high one stops it.
void Band(benchmark::State& state, float low, float high) {
    float rate = 25000;
    jov::array::CIirFiltrBand band;
    band.SetSampleRate(&rate);
    band.SetBand(low, high);
    auto run = [&](const float* x, float* y) { band.Filtration(x, y, kCount); };
    Blocks(state, run);
}

void DoubleIntegration(benchmark::State& state) {
    float rate = 25000;
    jov::array::CIirFiltrSmartInt chain;
    chain.SetSampleRate(&rate);
    chain.Build(3, 2);
    auto run = [&](const float* x, float* y) { chain.Filtration(x, y, kCount); };
    Blocks(state, run);
}

void Spline(benchmark::State& state) {
    std::vector<float> x1(1000), y1(1000), x2(kCount), y2(kCount);
    for (int i = 0; i < 1000; ++i) {
        x1[static_cast<std::size_t>(i)] = static_cast<float>(i);
        y1[static_cast<std::size_t>(i)] = std::sin(0.05f * static_cast<float>(i));
    }
    for (int k = 0; k < kCount; ++k)
        x2[static_cast<std::size_t>(k)] = 999.0f * static_cast<float>(k) / kCount;
    const auto spline = jov::array::MakeInterpolation(jov::array::interpolation::kSpline);
    for (auto _ : state) {
        spline->Interpolate(x1, y1, x2, y2);
        benchmark::DoNotOptimize(y2.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void ShockSpectrum(benchmark::State& state) {
    const std::vector<float> record = Signal(25000);
    const std::vector<double> samples(record.begin(), record.end());
    for (auto _ : state) {
        jov::array::Srs srs(samples, 16, 25000, 10, 5000, 0.05);
        srs.Compute(jov::array::Srs::kAbsolute);
        benchmark::DoNotOptimize(srs.Spectrum().data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(Band, pass, 10.0f, 100.0f)->Name("ArrayDsp/BandPass")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Band, stop, 5000.0f, 500.0f)->Name("ArrayDsp/BandStop")->Unit(benchmark::kMillisecond);
BENCHMARK(DoubleIntegration)->Name("ArrayDsp/DoubleIntegration")->Unit(benchmark::kMillisecond);
BENCHMARK(Spline)->Name("ArrayDsp/Spline")->Unit(benchmark::kMillisecond);
BENCHMARK(ShockSpectrum)->Name("ArrayDsp/ShockSpectrum")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
