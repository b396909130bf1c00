// The fundamental of a periodic signal, its harmonics up to half the rate, and the harmonic coefficient.
#include "suite/units/estimators/harmonics.h"

#include "suite/units/estimators/levels.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tv::estimators {

double HarmonicContent::HarmonicsRms() const {
    double sum = 0;
    for (std::size_t n = 1; n < amplitudes.size(); ++n)
        sum += amplitudes[n] * amplitudes[n];
    return std::sqrt(sum / 2);
}

double HarmonicContent::Coefficient() const {
    return amplitudes.empty() || !(amplitudes[0] > 0) ? 0 : HarmonicsRms() / (amplitudes[0] / std::sqrt(2.0));
}

std::optional<HarmonicContent> Harmonics(std::span<const float> x, double rate, std::size_t most) {
    if (!(rate > 0) || x.size() < 16 || most < 1) return std::nullopt;
    const std::optional<double> peak = PeakFrequency(x, rate);
    if (!peak || !(*peak > 0)) return std::nullopt;
    double f = *peak;
    // The crossings give the period exactly for any periodic wave; they count only where they agree with the line.
    if (const std::optional<double> c = ZeroCrossingFrequency(x, rate); c && std::abs(*c - f) < 0.02 * f) f = *c;
    const double period = rate / f;
    const double periods = std::floor(static_cast<double>(x.size()) / period);
    if (periods < 4) return std::nullopt;
    const auto length = std::min(x.size(), static_cast<std::size_t>(std::llround(periods * period)));
    const std::span<const float> part = x.last(length);
    const double mean = Mean(part);

    std::vector<double> weighted(length);
    double weights = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
        weighted[i] = (part[i] - mean) * w;
        weights += w;
    }
    HarmonicContent content;
    content.frequency = f;
    for (std::size_t n = 1; n <= most && static_cast<double>(n) * f < 0.45 * rate; ++n) {
        // One turn of the phasor per sample, kept on the unit circle by a rotation rather than a sine per sample.
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(n) * f / rate);
        std::complex<double> turn = 1, sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            sum += weighted[i] * turn;
            turn *= step;
        }
        content.amplitudes.push_back(2 * std::abs(sum) / weights);
    }
    if (content.amplitudes.empty() || !(content.amplitudes[0] > 0)) return std::nullopt;
    return content;
}

}  // namespace tv::estimators
