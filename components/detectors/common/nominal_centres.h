// The nominal centre frequencies of the octave and fractional-octave bands, one cycle of each fraction.
#pragma once

#include <array>
#include <span>

namespace jov::detectors {

// Fraction indices: octave, third, sixth, twelfth and twenty-fourth octave.
inline constexpr int kFractionCount = 5;

namespace centres_detail {
inline constexpr double kOctave[] = {1, 2, 4, 8, 16, 31.5, 63, 125, 250, 500};
inline constexpr double kThird[] = {1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8};
inline constexpr double kSixth[] = {1,    1.12, 1.25, 1.4, 1.6, 1.8, 2,   2.24, 2.5, 2.8,
                                    3.15, 3.55, 4,    4.5, 5,   5.6, 6.3, 7.1,  8,   9};
inline constexpr double kTwelfth[] = {1,    1.06, 1.12, 1.19, 1.25, 1.33, 1.4,  1.5,  1.6,  1.68, 1.8, 1.9,  2,   2.12,
                                      2.24, 2.38, 2.5,  2.67, 2.8,  3,    3.15, 3.36, 3.55, 3.78, 4,   4.24, 4.5, 4.76,
                                      5,    5.34, 5.6,  6,    6.3,  6.73, 7.1,  7.55, 8,    8.48, 9,   9.5};
inline constexpr double kTwentyFourth[] = {
    1,   1.03, 1.06, 1.09, 1.12, 1.16, 1.19, 1.22, 1.25, 1.3,  1.33, 1.37, 1.4,  1.46, 1.5,  1.54,
    1.6, 1.63, 1.68, 1.73, 1.8,  1.83, 1.9,  1.94, 2,    2.06, 2.12, 2.18, 2.24, 2.31, 2.38, 2.45,
    2.5, 2.59, 2.67, 2.75, 2.8,  2.91, 3,    3.08, 3.15, 3.27, 3.36, 3.46, 3.55, 3.67, 3.78, 3.89,
    4,   4.12, 4.24, 4.36, 4.5,  4.62, 4.76, 4.9,  5,    5.19, 5.34, 5.5,  5.6,  5.82, 6,    6.12,
    6.3, 6.54, 6.73, 6.92, 7.1,  7.34, 7.55, 7.77, 8,    8.23, 8.48, 8.72, 9,    9.24, 9.5,  9.79};
}  // namespace centres_detail

// The table of fraction `index` (0..4); the next cycle is the same times `CycleFactor`.
inline constexpr std::array<std::span<const double>, kFractionCount> NominalCentres = {
    centres_detail::kOctave, centres_detail::kThird, centres_detail::kSixth, centres_detail::kTwelfth,
    centres_detail::kTwentyFourth};

inline constexpr double CycleFactor(int fraction) {
    return fraction == 0 ? 1000 : 10;
}

}  // namespace jov::detectors
