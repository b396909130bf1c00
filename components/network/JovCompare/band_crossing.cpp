// The band crossings of a block of samples.
#include "components/network/JovCompare/band_crossing.h"

#include <cmath>

namespace jov::network {

// Hysteresis over the block: with centre 1 and half-width 0.5, fresh state and samples 0, 2, 1,
// 0.4 give an upward crossing at 1 and a downward one at 3.
std::vector<Crossing> FindBandCrossings(std::span<const float> samples, const Band& band, BandState& state) {
    std::vector<Crossing> crossings;
    // Leaves `first` set, so an empty block does not use up the initialisation.
    if (samples.empty()) return crossings;
    const float upper = band.centre + band.halfWidth;
    const float lower = band.centre - band.halfWidth;
    // A signal that starts above the band is thus not reported as crossing it.
    if (state.first) {
        const float v = band.absolute ? std::fabs(samples[0]) : samples[0];
        state.above = v > upper;
        state.first = false;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        if (!std::isfinite(v)) continue;
        if (band.absolute) v = std::fabs(v);
        if (state.above && v < lower) {
            state.above = false;
            crossings.push_back({false, i});
        } else if (!state.above && v > upper) {
            state.above = true;
            crossings.push_back({true, i});
        }
    }
    return crossings;
}

}  // namespace jov::network
