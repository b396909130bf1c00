// What the station detector measures in an event window: the vector amplitude and energy of the three axes, the
// entry of a wave, the zig-zag trough of the polarization signal and the main period of each axis.
//
// Each is a plain function over arrays that the caller owns and sizes; none keeps state or throws.
#pragma once

#include <array>
#include <span>

namespace jov::detectors::seismo {

using Axes = std::array<std::span<const float>, 3>;
using AxesOut = std::array<std::span<float>, 3>;

// out[i] = sqrt(x² + y² + z²) over the first n samples. False when an array is shorter than n or n <= 0.
bool VectorAmplitude(const Axes& in, std::span<float> out, int n);
// out[i] = x² + y² + z². On failure the output's first n samples (as far as it reaches) become 0.
bool SumOfSquares(const Axes& in, std::span<float> out, int n);

// The entry of a wave: each axis denoised by the wavelet packets (thresholds from its first r samples, only the
// coefficients above them kept) into `out` (which may hold the inputs; empty spans take scratch arrays), and the
// first sample whose summed energy is not 0 into *index. False, the outputs untouched, unless 0 < r < n; false too
// when a step of the transform fails or nothing stands above the noise.
bool FindWaveEntry(const Axes& in, const AxesOut& out, int n, int r, int wavelet, int level, int* index);

// The first lasting trough on the way from `start` towards `target`, with w samples of zig-zag tolerance: after a
// lasting fall, the first rise that no drop follows within the next w + 1 samples, ending with a strict rise. The
// look-ahead stops at the signal's ends; the last candidate is returned when the walk reaches the target or an end,
// 0 when there was none.
int FindZigZagTrough(std::span<const float> s, int start, int target, int w);

// The next local extremum of the wanted kind (-1 minimum, 1 maximum, 0 either) from `start` in one direction,
// plateaus collapsed. Start 0 finds nothing, as in the detector's search.
struct Extremum {
    int index = 0;
    float value = 0;
    int kind = 0;
};
bool FindExtremum(int wanted, std::span<const float> s, int start, bool forward, Extremum* found);

// The main period of one smoothed motion signal around the index m of the motion maximum, in samples: the length of
// the cycle with the largest swing among the three around the nearest extremum. 0 when a search finds nothing.
int MainPeriodSamples(std::span<const float> smoothed, int m);
// The periods of the three motion signals in seconds: each smoothed with a centred moving average of
// (int)(averageTime × rate) samples made odd. False, all periods 0, unless the rate > 0 and that width > 2; an axis
// whose smoothing fails keeps 0.
bool ComputeMainPeriods(const Axes& motion, int m, double rate, double averageTime, std::array<float, 3>* periods);

}  // namespace jov::detectors::seismo
