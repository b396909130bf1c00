// The parameters and result kinds of the two cross spectrum units, the narrow-band and the fractional-octave one, as
// their front-ends and their programs both number them. Header-only: each front-end writes what its program reads.
#pragma once

#include <cstdint>

namespace tv::units::cross {

// The narrow-band cross spectrum of two channels.
namespace narrow {

enum Index : std::int32_t {
    kFirstChannel = 0,
    kSecondChannel = 1,
    kRange = 2,  // 0 .. 4: the analysed band is half the rate over 10^range
    kAveraging = 3,
    kAnalysisType = 4,  // 0 fast, 1 discrete transform
    kWindow = 5,
    kProcessing = 6,
    kAveragingType = 7,  // 0 linear, 1 exponential
    kSegment = 8,        // twice the number of lines
    kRestart = 12,       // the averaging starts afresh
    kRealFlag = 14,
    kImaginaryFlag = 15,
    kPhaseFlag = 16,
    kCoherenceFlag = 17,
    kTransferFlag = 18,
    kResultFile = 19,  // a text: where the next result is written
    kOn = 255,
    kOff = 127,
};

// The kind of each result block; every block holds one array of the line count.
enum Kind : std::int32_t {
    kFrequencies = 0,
    kCrossSpectrum = 1,
    kReal = 2,
    kImaginary = 3,
    kPhase = 4,
    kCoherence = 5,
    kTransferReal = 6,
    kTransferImaginary = 7,
};

inline constexpr std::int32_t kMinLines = 50, kMaxLines = 25000;
inline constexpr const char* kProgramName = "CrossSpectrum";

}  // namespace narrow

// The cross spectrum of two channels in fractional-octave bands.
namespace octave {

enum Index : std::int32_t {
    kFirstChannel = 0,
    kSecondChannel = 1,
    kAveraging = 2,
    kRestart = 5,    // the averaging starts afresh
    kBandType = 11,  // 0 octave, 1 third, 2 twelfth, 3 twenty-fourth
    kScale = 12,     // 0 linear, 1 decibels
    kRealFlag = 13,
    kImaginaryFlag = 14,
    kPhaseFlag = 15,
    kCoherenceFlag = 16,
    kResultFile = 17,  // a text: where the next result is written
    kOn = 255,
    kOff = 127,
};

// One block of six sections of the band count: the band series, the cross spectrum, its real and imaginary parts,
// its phase and the coherence.
inline constexpr std::int32_t kSections = 6;
inline constexpr const char* kProgramName = "CrossOctaveSpectrum";

}  // namespace octave

}  // namespace tv::units::cross
