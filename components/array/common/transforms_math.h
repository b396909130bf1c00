// Fourier transforms, the envelope through the analytic signal, and conversions of complex arrays between cartesian
// and polar form, as plain functions over spans.
//
// Each function writes as many results as fit in its output spans and returns how many it computed, so a caller
// that sends from a fixed-size buffer sends min(result, capacity) values. Work arrays are private to the call.
#pragma once

#include <cstddef>
#include <span>

namespace jov::array {

// The integer part of log2(n) for n >= 1.
int FloorLog2(std::size_t n);

// The forward transform of `x` (at least two samples) zero-padded to N, the smallest power of two not below its
// length; unscaled. The first N/2 real and imaginary coefficients go to `re` and `im`; returns N/2 (0 for fewer
// than two samples).
std::size_t ForwardFourier(std::span<const float> x, std::span<float> re, std::span<float> im);

// The inverse transform, unscaled, of the first K coefficients re[k] + i im[k] followed by K zeros, K the largest
// power of two not above the shorter input: the 2K real parts go to `out`. Returns 2K (0 when an input is empty).
std::size_t InverseFourier(std::span<const float> re, std::span<const float> im, std::span<float> out);

// The magnitude of the analytic signal of `x` (more than ten samples), zero-padded to N = 2^(floor(log2 n) + 1)
// samples: the forward transform keeps the DC and Nyquist terms, doubles the positive frequencies and drops the
// negative ones; the inverse is scaled by 1/N. The first n magnitudes go to `out`; returns n (0 for ten or fewer).
std::size_t Envelope(std::span<const float> x, std::span<float> out);

// Element-wise conversions over the shorter pair of inputs; the phase is in radians, atan2(im, re). Return the
// count converted (the shorter input's length).
std::size_t CartesianToPolar(std::span<const float> re, std::span<const float> im, std::span<float> magnitude,
                             std::span<float> phase);
std::size_t PolarToCartesian(std::span<const float> magnitude, std::span<const float> phase, std::span<float> re,
                             std::span<float> im);

}  // namespace jov::array
