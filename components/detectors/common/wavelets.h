// The 23 wavelets of the packet transforms: their names, in the order that settings store as an index, and their
// stored decomposition low-pass filters.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace jov::detectors {

inline constexpr int kWaveletCount = 23;
inline constexpr int kMaxWaveletTaps = 30;

// The names by index: "Haar", "db1" to "db10", "sym1" to "sym7", "coif1" to "coif5".
extern const std::array<std::string_view, kWaveletCount> kWaveletNames;

// The decomposition low-pass filter of wavelet `index` (1..22), in single precision. "sym1" to "sym7" are the
// symlets of 8 to 20 taps stored in reverse, and "coif1" has six values of its own; settings made with these
// filters rely on both. Empty for "Haar" (index 0), whose four filters are explicit, and for an unknown index.
std::span<const float> WaveletLowPass(int index);

// "Haar": the decomposition and reconstruction filters, not derived from one another.
struct HaarFilters {
    static constexpr std::array<float, 2> kDecompositionLow{0.5f, 0.5f};
    static constexpr std::array<float, 2> kDecompositionHigh{-0.5f, 0.5f};
    static constexpr std::array<float, 2> kReconstructionLow{1.0f, 1.0f};
    static constexpr std::array<float, 2> kReconstructionHigh{1.0f, -1.0f};
};

}  // namespace jov::detectors
