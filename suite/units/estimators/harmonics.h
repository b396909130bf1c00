// The harmonic content of a periodic signal: its fundamental, the amplitudes of the harmonics up to half the rate,
// and from them the harmonic coefficient.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

struct HarmonicContent {
    double frequency = 0;            // of the fundamental, Hz
    std::vector<double> amplitudes;  // [0] the fundamental's, then the 2nd, 3rd ... harmonic's, peak values
    // The RMS of the harmonics from the second on, and its ratio to the fundamental's RMS.
    double HarmonicsRms() const;
    double Coefficient() const;
};

// The fundamental is the strongest line, refined by the signal's own period where its crossings give one; each
// harmonic's amplitude is taken over the same whole number of fundamental periods at the block's end, Hann-weighted,
// so that the lines do not leak into one another. Harmonics up to `most` (counting the fundamental as the first)
// and below 0.45 times the rate. None for a block without a line or with fewer than four periods.
std::optional<HarmonicContent> Harmonics(std::span<const float> x, double rate, std::size_t most = 40);

}  // namespace tv::estimators
