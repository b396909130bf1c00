// The parameters of the fractional-octave spectrum unit as its front-end and its program both number them.
// Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::octave {

enum Index : std::int32_t {
    kChannel = 0,
    kAveraging = 1,
    kCalcTime = 2,
    kScale = 7,
    kBandType = 8,
    kLevelType = 9,
    kMaxFlag = 10,
    kMinFlag = 11,
    kMeanFlag = 12,
    kResultFile = 13,  // a text: where the next spectrum is written
    kProcessing = 14,
    kCorrection = 15,
    kRestartStatistics = 16,
    kOn = 255,
    kOff = 127,
};

inline constexpr const char* kProgramName = "FractionalOctaveSpectrum";

}  // namespace tv::units::octave
