// Forward complex FFT of 65,536 points through the signal-processing primitives against a bare FFTW plan.
#include <fftw3.h>

#include <cmath>

#include <benchmark/benchmark.h>

#include "suite/ipp/jov_ipp.h"

namespace {

// The primitives take the order and FFTW the number of points; deriving one from the other keeps
// both transforms at 2^16 = 65,536.
constexpr int kOrder = 16;
constexpr int kPoints = 1 << kOrder;

// Writes real and imaginary parts in turn, so point 1 takes values[2] and values[3]. Both
// benchmarks transform this same signal.
void Fill(float* values) {
    for (int i = 0; i < 2 * kPoints; ++i)
        values[i] = std::sin(0.001f * i) + 0.25f * std::cos(0.37f * i);
}

void FftJovIpp(benchmark::State& state) {
    Ipp32fc* src = ippsMalloc_32fc(kPoints);
    Ipp32fc* dst = ippsMalloc_32fc(kPoints);
    IppsFFTSpec_C_32fc* spec = nullptr;
    // No division in either direction matches FFTW, which leaves its results unscaled, so neither
    // side does extra work.
    if (ippsFFTInitAlloc_C_32fc(&spec, kOrder, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone) != ippStsNoErr) {
        state.SkipWithError("no FFT spec");
        return;
    }
    Fill(&src->re);
    ippsFFTFwd_CToC_32fc(src, dst, spec, nullptr);  // the first call makes the plan
    for (auto _ : state) {
        ippsFFTFwd_CToC_32fc(src, dst, spec, nullptr);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    ippsFFTFree_C_32fc(spec);
    ippsFree(src);
    ippsFree(dst);
}

void FftFftw(benchmark::State& state) {
    auto* in = fftwf_alloc_complex(kPoints);
    auto* out = fftwf_alloc_complex(kPoints);
    const fftwf_plan plan = fftwf_plan_dft_1d(kPoints, in, out, FFTW_FORWARD, FFTW_MEASURE);
    // Planning with FFTW_MEASURE overwrites both arrays, so the input must be filled after the
    // plan is made; filled earlier, it would be lost.
    Fill(&in[0][0]);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

}  // namespace

BENCHMARK(FftJovIpp)->Name("Fft/JovIpp")->Unit(benchmark::kMicrosecond);
BENCHMARK(FftFftw)->Name("Fft/Fftw")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
