// Finding impacts in a block of samples and measuring each pulse's amplitude, widths and edges.
#include "suite/units/estimators/pulses.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv::estimators {

namespace {

NoiseLevel FromSums(double sum, double squares, std::size_t n) {
    if (n == 0) return {};
    const double mean = sum / static_cast<double>(n);
    return {mean, std::sqrt(std::max(squares / static_cast<double>(n) - mean * mean, 0.0))};
}

// The side a sample stands out on, or 0.
int Outstanding(double deviation, double threshold, bool positiveOnly) {
    if (deviation > threshold) return 1;
    if (!positiveOnly && -deviation > threshold) return -1;
    return 0;
}

// The pulse in its own sense: positive where it stands out.
class Pulse {
public:
    Pulse(std::span<const float> x, const Impact& impact) : y_(x.size()) {
        for (std::size_t i = 0; i < x.size(); ++i)
            y_[i] = impact.polarity * (static_cast<double>(x[i]) - impact.noise.baseline);
    }
    double operator[](std::size_t i) const { return y_[i]; }
    std::size_t size() const { return y_.size(); }

    // The first and last samples of the run above `level` that holds i.
    std::size_t RunStart(std::size_t i, double level) const {
        while (i > 0 && y_[i - 1] > level)
            --i;
        return i;
    }
    std::size_t RunEnd(std::size_t i, double level) const {
        while (i + 1 < y_.size() && y_[i + 1] > level)
            ++i;
        return i;
    }
    // Where the signal rises through `level` before the peak, and falls through it after, in samples.
    double Leading(std::size_t peak, double level) const {
        const std::size_t j = RunStart(peak, level);
        if (j == 0) return 0;
        return static_cast<double>(j - 1) + (level - y_[j - 1]) / (y_[j] - y_[j - 1]);
    }
    double Trailing(std::size_t peak, double level) const {
        const std::size_t j = RunEnd(peak, level);
        if (j + 1 == y_.size()) return static_cast<double>(j);
        return static_cast<double>(j) + (y_[j] - level) / (y_[j] - y_[j + 1]);
    }

private:
    std::vector<double> y_;
};

}  // namespace

NoiseLevel NoiseOf(std::span<const float> x) {
    double sum = 0, squares = 0;
    for (float v : x) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    return FromSums(sum, squares, x.size());
}

std::optional<Impact> FindImpact(std::span<const float> x, std::size_t from, std::size_t noiseLength,
                                 const PulseThreshold& threshold) {
    if (noiseLength == 0) return std::nullopt;
    from = std::max(from, noiseLength);
    if (from >= x.size()) return std::nullopt;
    double sum = 0, squares = 0;
    for (std::size_t i = from - noiseLength; i < from; ++i) {
        sum += x[i];
        squares += static_cast<double>(x[i]) * x[i];
    }
    for (std::size_t i = from; i < x.size(); ++i) {
        // The sums are taken afresh now and then, so that a long scan gathers no rounding.
        if ((i - from) % 65536 == 65535) {
            sum = squares = 0;
            for (std::size_t j = i - noiseLength; j < i; ++j) {
                sum += x[j];
                squares += static_cast<double>(x[j]) * x[j];
            }
        }
        const NoiseLevel noise = FromSums(sum, squares, noiseLength);
        const double level = threshold.For(noise);
        const int side = Outstanding(x[i] - noise.baseline, level, threshold.positiveOnly);
        if (side != 0) return Impact{i, side, noise, level};
        const double in = x[i], out = x[i - noiseLength];
        sum += in - out;
        squares += in * in - out * out;
    }
    return std::nullopt;
}

std::optional<Impact> FirstOutstanding(std::span<const float> x, std::size_t from, const NoiseLevel& noise,
                                       const PulseThreshold& threshold) {
    const double level = threshold.For(noise);
    for (std::size_t i = from; i < x.size(); ++i) {
        const int side = Outstanding(x[i] - noise.baseline, level, threshold.positiveOnly);
        if (side != 0) return Impact{i, side, noise, level};
    }
    return std::nullopt;
}

std::optional<Impact> LargestExcursion(std::span<const float> x, std::size_t from, const NoiseLevel& noise,
                                       bool positiveOnly) {
    std::optional<Impact> best;
    double largest = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
        const double d = x[i] - noise.baseline;
        const double size = positiveOnly ? d : std::abs(d);
        if (size > largest) {
            largest = size;
            best = Impact{i, d > 0 ? 1 : -1, noise, 0};
        }
    }
    return best;
}

std::optional<PulseFigures> PulseOf(std::span<const float> x, const Impact& impact, double rate) {
    if (impact.index >= x.size() || !(rate > 0)) return std::nullopt;
    const Pulse y(x, impact);
    // The run beyond the baseline that holds the impact, and its peak (the first of equal largest values).
    const std::size_t first = y.RunStart(impact.index, 0), last = y.RunEnd(impact.index, 0);
    std::size_t peak = impact.index;
    for (std::size_t i = first; i <= last; ++i)
        if (y[i] > y[peak]) peak = i;
    const double a = y[peak];
    if (!(a > 0)) return std::nullopt;

    const double dt = 1 / rate;
    const auto width = [&](double fraction) {
        return (y.Trailing(peak, fraction * a) - y.Leading(peak, fraction * a)) * dt;
    };
    PulseFigures f;
    f.amplitude = impact.polarity * a;
    f.width50 = width(0.5);
    f.width10 = width(0.1);
    f.width0 = width(0);
    f.arrival = y.Leading(peak, 0.5 * a) * dt;
    f.rise = (y.Leading(peak, 0.9 * a) - y.Leading(peak, 0.1 * a)) * dt;
    f.fall = (y.Trailing(peak, 0.1 * a) - y.Trailing(peak, 0.9 * a)) * dt;

    // Trapezoids from the sample before the run to the one after it, in the signal's own sense.
    const std::size_t from = first > 0 ? first - 1 : first, to = last + 1 < y.size() ? last + 1 : last;
    double v = 0, s = 0, work = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double f0 = impact.polarity * y[i], f1 = impact.polarity * y[i + 1];
        const double v1 = v + 0.5 * (f0 + f1) * dt;
        const double s1 = s + 0.5 * (v + v1) * dt;
        work += 0.5 * (f0 * s + f1 * s1) * dt;
        v = v1;
        s = s1;
    }
    f.integral = v;
    f.integral2 = s;
    f.workIntegral = work;

    double lowest = 0;
    for (std::size_t i = 0; i < first; ++i)
        lowest = std::min(lowest, y[i]);
    f.dip = impact.polarity * lowest;
    return f;
}

}  // namespace tv::estimators
