// The band crossings of a block of samples: a signal crosses the band when it passes from above its upper edge to
// below its lower edge, or back; touching one edge is no crossing.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace jov::network {

struct Band {
    float centre = 0;
    float halfWidth = 0;
    bool absolute = false;  // the samples' absolute values are compared
};

// Where the signal stands against the band, carried from block to block.
struct BandState {
    bool above = false;
    bool first = true;  // the next block with samples only sets `above` from its first sample
};

struct Crossing {
    bool upward = false;
    std::size_t index = 0;  // the sample that crossed
};

// The crossings of `samples` in order; non-finite samples are passed over.
std::vector<Crossing> FindBandCrossings(std::span<const float> samples, const Band& band, BandState& state);

}  // namespace jov::network
