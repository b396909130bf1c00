// The oscilloscope's automatic measurements over one screen of samples, as textbooks on pulse and waveform
// parameters define them: high and low as the histogram modes of the upper and lower halves, edges between 10 % and
// 90 %, widths and periods between mid-level crossings, mean and RMS over whole periods. A measurement that the
// screen cannot give (no edge, no whole period) is 0.
#pragma once

#include <cstdint>
#include <span>

namespace tv::units::hfscope {

// In the order of the measurement numbers that the component writes.
enum class Measurement : std::int32_t {
    Frequency,
    Period,
    Mean,
    PeakToPeak,
    Rms,
    Minimum,
    Maximum,
    RiseTime,
    FallTime,
    PositiveWidth,
    NegativeWidth,
    PositiveOvershoot,
    NegativeOvershoot,
    High,
    Low,
    Phase,  // degrees from this input's rising mid-level crossing to the other's, in (-180, 180]
};
inline constexpr std::int32_t kMeasurements = 16;

// `samples` are `dt` seconds apart; `other` is the other input's screen, for the phase.
double Measure(Measurement what, std::span<const float> samples, double dt, std::span<const float> other);

}  // namespace tv::units::hfscope
