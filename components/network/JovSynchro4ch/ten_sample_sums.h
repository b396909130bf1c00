// The sliding sums by which the four-channel synchroniser finds a channel's first strong sample.
#pragma once

#include <cstddef>
#include <span>

namespace jov::network {

// The ten-sample sums of a block: sum[i] = data[i] + ... + data[i + 9], samples past the block counted as zero.
inline void TenSampleSums(std::span<const float> data, std::span<float> sums) {
    constexpr std::size_t kTerms = 10;
    for (std::size_t i = 0; i < data.size() && i < sums.size(); ++i) {
        float sum = 0;
        for (std::size_t j = 0; j < kTerms && i + j < data.size(); ++j)
            sum += data[i + j];
        sums[i] = sum;
    }
}

}  // namespace jov::network
