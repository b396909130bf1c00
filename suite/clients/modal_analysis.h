// The parameters and the result layout of the modal-analysis unit as its front-end and its program both number them.
// Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::modal {

enum Index : std::int32_t {
    kReferenceChannel = 0,
    kMeasuringChannel = 1,
    kFrequencyRange = 2,  // the channels read at rate / 10^index
    kInterval = 3,        // the length of a pulse's window, s
    kReferenceInversion = 4,
    kMeasuringInversion = 5,
    kReferenceNormalization = 6,
    kThresholdType = 7,  // 0 adaptive (noise RMS times the coefficient), 1 absolute
    kCoefficient = 8,
    kAbsoluteReference = 9,
    kAbsoluteMeasuring = 10,
    kFrontType = 11,        // 0 either side of the baseline, 1 only above it
    kQualityInterval = 12,  // the noise before a pulse, ms
    kAuto = 13,             // a window is sent also when no pulse came for the automatic time
    kAutoTime = 14,         // s
    kResultFile = 15,       // a text: where the next window is written
    kOn = 255,
    kOff = 127,
};

// A block: the thirty figures, by channel in pairs (reference first) where a figure has one for each, then the
// reference data, the measuring data and the times of the window, M values each.
enum Figure : std::int32_t {
    kAmplitude = 0,
    kWidth50 = 2,
    kWidth10 = 4,
    kNoise = 6,
    kThreshold = 8,
    kIntegral = 10,
    kIntegral2 = 12,
    kWorkIntegral = 14,
    kArrival = 16,
    kSignalToNoise = 18,
    kAmplitudeRatio = 20,
    kTimeDifference = 21,
    kRise = 22,
    kFall = 24,
    kDip = 26,
    kWidth0 = 28,
    kFigures = 30,
};

inline constexpr std::int32_t kResultKind = 0;
// The longest window: three arrays and the figures fill the front-end's read area of 500000 values.
inline constexpr std::int32_t kMaxWindow = (500000 - kFigures) / 3;

inline constexpr const char* kProgramName = "ModalAnalysis";

}  // namespace tv::units::modal
