// A centred moving average over one block of samples: L = 2h + 1 samples wide in the middle of the block, narrowing
// to h + 1 at either end, where the window is cut off by the block's edge.
#pragma once

#include <span>
#include <vector>

namespace jov::detectors {

class CMovingAverageFiltr {
public:
    // The window: `length` samples made odd by setting its lowest bit; not positive leaves the filter not ready.
    void SetLength(int length);
    int Length() const { return length_; }
    int HalfWidth() const { return half_; }
    bool Ready() const { return ready_; }

    // Smooths `source` into the output block. False, leaving the output as it was, when the filter is not ready or
    // the block is not longer than the window.
    bool Filtration(std::span<const float> source);
    // The result of the last call that succeeded: as many samples as its source.
    std::span<const float> Output() const { return {output_.data(), count_}; }

private:
    std::vector<float> output_;  // grows, never shrinks
    std::size_t count_ = 0;
    int length_ = 0;
    int half_ = 0;
    bool ready_ = false;
};

}  // namespace jov::detectors
