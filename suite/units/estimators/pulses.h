// Impacts in a block of samples: where a pulse stands out of the noise before it, and the figures of that pulse
// (amplitude, widths at three levels, edges, integrals, rise and fall times and the dip before it).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace tv::estimators {

// The mean and the standard deviation of a stretch of samples.
struct NoiseLevel {
    double baseline = 0;
    double rms = 0;
};
NoiseLevel NoiseOf(std::span<const float> x);

// How a sample stands out: by more than `coefficient` times the noise RMS (adaptive) or than `absolute`, on either
// side of the baseline or only above it.
struct PulseThreshold {
    bool adaptive = true;
    double coefficient = 10;
    double absolute = 10;
    bool positiveOnly = false;
    double For(const NoiseLevel& noise) const { return adaptive ? coefficient * noise.rms : absolute; }
};

// A sample that stood out: its index, the side (+1 above the baseline, -1 below) and the noise it stood out of.
struct Impact {
    std::size_t index = 0;
    int polarity = 1;
    NoiseLevel noise;
    double threshold = 0;
};

// The first sample at or after `from` that stands out of the noise of the `noiseLength` samples just before it (a
// window that slides with the sample). `from` below `noiseLength` starts at `noiseLength`; none without such a sample.
std::optional<Impact> FindImpact(std::span<const float> x, std::size_t from, std::size_t noiseLength,
                                 const PulseThreshold& threshold);
// The first sample at or after `from` that stands out of a fixed noise.
std::optional<Impact> FirstOutstanding(std::span<const float> x, std::size_t from, const NoiseLevel& noise,
                                       const PulseThreshold& threshold);
// The largest excursion from the baseline at or after `from` (only above it with `positiveOnly`); none for an empty
// stretch or one without any excursion.
std::optional<Impact> LargestExcursion(std::span<const float> x, std::size_t from, const NoiseLevel& noise,
                                       bool positiveOnly);

// The figures of one pulse, times in seconds from the block's first sample. The pulse is the stretch around the
// impact's sample that lies beyond the baseline on the impact's side; its peak is the largest value there. Edges are
// interpolated linearly between the samples around each crossing; an edge that meets the block's end is taken there.
struct PulseFigures {
    double amplitude = 0;     // peak minus baseline, with its sign
    double width50 = 0;       // between the crossings of half the peak
    double width10 = 0;       // of a tenth of the peak
    double width0 = 0;        // of the baseline
    double arrival = 0;       // the leading crossing of half the peak
    double rise = 0;          // from a tenth to nine tenths of the peak on the leading edge
    double fall = 0;          // from nine tenths to a tenth on the trailing edge
    double integral = 0;      // of the pulse over time, between its baseline crossings
    double integral2 = 0;     // of that integral over the same time
    double workIntegral = 0;  // of the pulse times its second integral (force times displacement)
    double dip = 0;           // the lowest value on the pulse's side before it, minus the baseline
};
std::optional<PulseFigures> PulseOf(std::span<const float> x, const Impact& impact, double rate);

}  // namespace tv::estimators
