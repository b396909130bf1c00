// The parameters of the harmonic-distortion unit as its front-end and its program both number them.
// Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::distortion {

enum Index : std::int32_t {
    kChannel = 0,
    kScale = 1,       // 0 linear, 1 decibels
    kRange = 2,       // 0 .. 4: the band up to half of the rate / 10^range
    kAveraging = 3,   // seconds of samples in each estimate
    kResultFile = 4,  // a text: where the next estimate is written
};

inline constexpr const char* kProgramName = "HarmonicDistortion";
// The channel the unit publishes for an analysed channel is named with this prefix.
inline constexpr const char* kChannelPrefix = "КНИ ";

}  // namespace tv::units::distortion
