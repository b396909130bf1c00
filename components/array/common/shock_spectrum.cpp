// The shock response spectrum: the peak response of a damped oscillator at each natural frequency of the series.
#include "components/array/common/shock_spectrum.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace jov::array {

std::vector<double> OctaveFrequencies(double first, double last, int pointsPerOctave) {
    std::vector<double> frequencies;
    // A start of 0 would never grow by doubling and the loop below would not end; the negated test
    // turns away NaN as well.
    if (!(first > 0)) return frequencies;
    const int perOctave = pointsPerOctave - 1 > 1 ? pointsPerOctave - 1 : 1;
    // Four points per octave make three steps of 2^(1/3), about 1.26: from 10 to 30 the series is
    // 10, 12.6, 15.9, 20, 25.2, 31.7. An octave once begun is completed, so the series can pass
    // `last`. With one point the ratio is not used.
    const double ratio = std::exp(std::log(2.0) / static_cast<double>(pointsPerOctave - 1));
    // Each octave starts again from the doubled start, so rounding in the repeated products does
    // not build up.
    for (double start = first; start < last; start *= 2) {
        double f = start;
        frequencies.push_back(f);
        for (int j = 1; j < perOctave; ++j)
            frequencies.push_back(f *= ratio);
    }
    return frequencies;
}

Srs::Srs() : signal_(1, 0.0), response_(1, 0.0), spectrum_(1, 0.0), frequencies_(1, 0.0), dampings_(1, 0.0) {}

Srs::Srs(std::span<const double> samples, int pointsPerOctave, double fs, double firstFrequency, double lastFrequency,
         double damping)
    : fs_(fs),
      Length_th(static_cast<int>(samples.size())),
      signal_(samples.begin(), samples.end()),
      response_(samples.size(), 0.0),
      frequencies_(OctaveFrequencies(firstFrequency, lastFrequency, pointsPerOctave)) {
    // Spectrum and dampings are sized from the finished frequency series, because Compute reads
    // all three by one index.
    spectrum_.assign(frequencies_.size(), 0.0);
    dampings_.assign(frequencies_.size(), damping);
}

// The recurrence's coefficients, from the series of the exact ramp-invariant ones in w dt.
void Srs::Coefficients(double fn, double z, double fs) {
    const double w = 6.28318530718 * fn;
    const double dt = 1 / fs;
    const double wdt = w * dt;
    const double W = std::pow(wdt, 2.0);
    // a1_ + a2_ equals W, and so does b0_ + b1_ + b2_; a constant input therefore has itself as
    // its steady response. A change to one coefficient must keep both sums.
    a1_ = (1 - 2 * z * z) * W + 2 * z * wdt;
    a2_ = 2 * z * z * W - 2 * z * wdt;
    b0_ = (0.16666666666666666 - 0.6666666666666666 * z * z) * W + z * wdt;
    b1_ = 0.6666666666666666 * (1 - z * z) * W;
    b2_ = (1.3333333333333333 * z * z + 0.16666666666666666) * W - z * wdt;
}

void Srs::filter(double fn, double xi, double fs) {
    if (Length_th < 1) {
        std::cout << "Error in Srs::filter(const double& fn, const double& xi, const double& fs): wrong Length_th!\n"
                  << "  Length_th = " << Length_th << '\n';
        return;
    }
    Coefficients(fn, xi, fs);
    // This only warns; the response is still computed.
    if (fn > 0.5 * fs) {
        std::cout << "Warning: mass-spring-damper system eigenfrequency is not small\n"
                  << "  compared to sampling frequency! Response may get wrong!\n"
                  << "    mass-spring-damper system eigenfrequency: " << fn << '\n'
                  << "    sampling frequency:                       " << fs << '\n';
    }
    const std::vector<double>& x = signal_;
    std::vector<double>& s = response_;
    // The signal and response before the first sample count as zero, so the first two elements are
    // the recurrence without the terms that would reach back there.
    s[0] = b0_ * x[0];
    if (Length_th >= 2) s[1] = b0_ * x[1] + b1_ * x[0] + 2 * s[0] - a1_ * s[0];
    // The recurrence is 2 s[i - 1] - s[i - 2] less the a1_ and a2_ terms. Keeping these small
    // terms apart from the 2 and the 1 saves their digits when w dt is small.
    for (int i = 2; i < Length_th; ++i)
        s[i] = b1_ * x[i - 1] + b0_ * x[i] + b2_ * x[i - 2] + s[i - 1] + (s[i - 1] - s[i - 2]) - a1_ * s[i - 1] -
               a2_ * s[i - 2];
}

void Srs::Compute(PeakMode mode) {
    // Every pass overwrites response_, so its peak must be taken before the next frequency.
    for (std::size_t i = 0; i < frequencies_.size(); ++i) {
        filter(frequencies_[i], dampings_[i], fs_);
        // Without samples there is no extreme to dereference, and the spectrum keeps its zeros.
        if (response_.empty()) continue;
        const auto [lowest, highest] = std::minmax_element(response_.begin(), response_.end());
        const double low = std::abs(*lowest), high = std::abs(*highest);
        // A response between -3 and 2 gives 3 for a negative mode, 2 for a positive one and 3 for
        // zero.
        spectrum_[i] = mode < 0 ? low : mode > 0 ? high : std::max(low, high);
    }
}

}  // namespace jov::array
