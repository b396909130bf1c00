// The shock response spectrum: for each natural frequency of a series spaced evenly per octave, the peak response
// of a damped single-degree-of-freedom system driven by an acceleration record, all in double precision.
#pragma once

#include <span>
#include <vector>

namespace jov::array {

// The natural frequencies from `first` up: octaves start at first, 2 first, 4 first, ... while the start is below
// `last` (the last octave may reach past it); with m points per octave each octave holds m - 1 frequencies a ratio
// of 2^(1/(m - 1)) apart, or only its start when m - 1 is not above 1. `first` must be above 0.
std::vector<double> OctaveFrequencies(double first, double last, int pointsPerOctave);

class Srs {
public:
    // Which peak of the response a spectrum value is: of the lowest values (below 0), the highest (above 0) or the
    // larger in magnitude (0).
    enum PeakMode { kNegative = -1, kAbsolute = 0, kPositive = 1 };

    // One sample, one frequency, everything 0.
    Srs();
    Srs(std::span<const double> samples, int pointsPerOctave, double fs, double firstFrequency, double lastFrequency,
        double damping);

    // The response to the signal of the system of natural frequency fn and damping ratio xi, sampled at fs. Writes
    // the diagnostics to the standard output when fn is above half of fs (the response then goes wrong).
    void filter(double fn, double xi, double fs);
    // The spectrum value of every frequency, in order.
    void Compute(PeakMode mode);

    std::span<const double> Response() const { return response_; }
    std::span<const double> Spectrum() const { return spectrum_; }
    std::span<const double> Frequencies() const { return frequencies_; }

private:
    void Coefficients(double fn, double xi, double fs);

    double fs_ = 1.0;
    double a1_ = 0, a2_ = 0, b0_ = 0, b1_ = 0, b2_ = 0;
    int Length_th = 1;
    std::vector<double> signal_;
    std::vector<double> response_;
    std::vector<double> spectrum_, frequencies_, dampings_;
};

}  // namespace jov::array
