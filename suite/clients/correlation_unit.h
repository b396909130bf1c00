// The parameters and result kinds of the correlation unit as its front-end and its program both number them.
// Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::correlation {

enum Index : std::int32_t {
    kFirstChannel = 0,
    kSecondChannel = 1,
    kAveraging = 2,    // seconds
    kDecimation = 3,   // n of the decimation 10^n
    kFilter = 4,       // the band filter on
    kHighPass = 5,     // Hz
    kLowPass = 6,      // Hz
    kNormalised = 10,  // 1 the correlation coefficient, 0 the function in the channels' units squared
    kSegment = 11,     // samples per segment; the function has half as many points
    kCompensation = 12,
    kDiscreteLines = 13,
    kInversion = 14,   // the second channel inverted
    kResultFile = 16,  // a text: where the next function is written
    kRestart = 17,     // the averages begin again
    kOn = 255,
    kOff = 127,
};

// Each result is three blocks of the same length, in this order.
enum Kind : std::int32_t { kFunction = 9, kDelays = 8, kEnvelope = 10 };

inline constexpr const char* kProgramName = "CrossCorrelation";

}  // namespace tv::units::correlation
