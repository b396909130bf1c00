// Waveform parameters of one screen: levels from histograms, crossings with hysteresis, interpolated in time.
#include "suite/units/programs/hf_scope_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace tv::units::hfscope {
namespace {

// An even count, since FindLevels splits the bins at the half: 0 to 49 for low, 50 to 99 for high.
constexpr int kHistogramBins = 100;
constexpr double kHysteresis = 0.05;  // of the swing, around the mid level

// Minimum and maximum are the extreme samples, overshoot included, while high and low are the
// levels the signal rests at. A flat screen has all four equal, so Swing() is 0 and both the
// crossing and the edge search give up on it.
struct Levels {
    double minimum = 0, maximum = 0, high = 0, low = 0;
    double Swing() const { return high - low; }
    double Mid() const { return (high + low) / 2; }
};

// The mean of the samples in the fullest histogram bin among bins [first, last).
double Mode(std::span<const float> samples, double minimum, double width, int first, int last) {
    std::array<int, kHistogramBins> counts{};
    std::array<double, kHistogramBins> sums{};
    for (const float x : samples) {
        // The maximum itself divides to about 100, one past the last bin, so the clamp puts it
        // into bin 99.
        const int bin = std::clamp(static_cast<int>((x - minimum) / width), 0, kHistogramBins - 1);
        ++counts[static_cast<std::size_t>(bin)];
        sums[static_cast<std::size_t>(bin)] += x;
    }
    int best = first;
    // The strict comparison keeps the lowest bin when several are equally full.
    for (int b = first; b < last; ++b)
        if (counts[static_cast<std::size_t>(b)] > counts[static_cast<std::size_t>(best)]) best = b;
    const auto at = static_cast<std::size_t>(best);
    // Averaging the bin's own samples keeps the level from being rounded to a hundredth of the
    // peak-to-peak range, as the bin centre would be.
    return counts[at] != 0 ? sums[at] / counts[at] : minimum + (best + 0.5) * width;
}

// Needs at least one sample, because both iterators are dereferenced; Measure and Phase check this
// before they call.
Levels FindLevels(std::span<const float> samples) {
    Levels l;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    l.minimum = *lo;
    l.maximum = *hi;
    const double width = (l.maximum - l.minimum) / kHistogramBins;
    if (!(width > 0)) {
        l.high = l.maximum;
        l.low = l.minimum;
        return l;
    }
    l.high = Mode(samples, l.minimum, width, kHistogramBins / 2, kHistogramBins);
    l.low = Mode(samples, l.minimum, width, 0, kHistogramBins / 2);
    return l;
}

// The time where the straight line between samples i-1 and i reaches `level`.
double CrossingTime(std::span<const float> s, std::size_t i, double level, double dt) {
    // Needs i >= 1. With samples 0.8 and 1.2 at i = 5 and level 1, f is 0.5 and the time is 4.5
    // dt.
    const double a = s[i - 1], b = s[i];
    const double f = b != a ? (level - a) / (b - a) : 0.0;
    return (static_cast<double>(i) - 1 + std::clamp(f, 0.0, 1.0)) * dt;
}

// Seconds from the first sample, ascending, with rising and falling entries taking turns. Width's
// binary search relies on the order.
struct Crossings {
    std::vector<double> rising, falling;
};

// Mid-level crossings: the signal must pass the hysteresis band for a crossing to count, and the crossing is placed
// where it last passed the mid level itself.
Crossings FindCrossings(std::span<const float> s, const Levels& l, double dt) {
    Crossings c;
    const double mid = l.Mid(), band = kHysteresis * l.Swing();
    if (!(band > 0)) return c;
    // From Unknown, the first side reached only sets the state: a screen that starts high has not
    // shown its rise, so no crossing is recorded for it.
    enum class State { Unknown, Low, High } state = State::Unknown;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        if (x > mid + band && state != State::High) {
            if (state == State::Low) {
                // Walks back from the sample that left the band to the pair around the mid level.
                // With mid 1, band 0.1 and samples 0.8, 0.95, 1.05, 1.2, the state changes at i =
                // 3, j stops at 2 and the crossing lies at 1.5 dt.
                std::size_t j = i;
                while (j > 1 && s[j - 1] > mid)
                    --j;
                if (j >= 1) c.rising.push_back(CrossingTime(s, j, mid, dt));
            }
            state = State::High;
        } else if (x < mid - band && state != State::Low) {
            if (state == State::High) {
                std::size_t j = i;
                while (j > 1 && s[j - 1] < mid)
                    --j;
                if (j >= 1) c.falling.push_back(CrossingTime(s, j, mid, dt));
            }
            state = State::Low;
        }
    }
    return c;
}

// The mean over all periods between the first and last crossing: rises at 2.5, 12.5 and 22.5 µs
// give 20 / 2 = 10 µs. Falling crossings serve when there are fewer than two rises; 0 means no
// period was found.
double Period(const Crossings& c) {
    for (const auto* times : {&c.rising, &c.falling})
        if (times->size() >= 2) return (times->back() - times->front()) / static_cast<double>(times->size() - 1);
    return 0;
}

// The samples of whole periods, or all of them when the screen holds less than a period.
std::span<const float> WholePeriods(std::span<const float> s, const Crossings& c, double dt) {
    const std::vector<double>& times = c.rising.size() >= 2 ? c.rising : c.falling;
    if (times.size() < 2) return s;
    // Rounding both ends up makes a half-open range that counts no boundary sample twice:
    // crossings at 2.5 dt and 12.5 dt select samples 3 to 12, ten in all.
    const auto first = static_cast<std::size_t>(std::ceil(times.front() / dt));
    const auto last = std::min(s.size(), static_cast<std::size_t>(std::ceil(times.back() / dt)));
    return last > first ? s.subspan(first, last - first) : s;
}

// 10 % to 90 % of the swing (rising) or 90 % to 10 % (falling), on the first whole edge.
double EdgeTime(std::span<const float> s, const Levels& l, double dt, bool rising) {
    const double swing = l.Swing();
    if (!(swing > 0)) return 0;
    // Mirrored for a falling edge, so that one rising search serves both.
    const double sign = rising ? 1 : -1;
    // For low 0 and high 2, a rising edge runs from 0.2 to 1.8, and a mirrored falling edge from
    // -1.8 to -0.2, upward again.
    const double from = sign * (l.low + (rising ? 0.1 : 0.9) * swing);
    const double to = sign * (l.low + (rising ? 0.9 : 0.1) * swing);
    std::optional<double> start;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const double a = sign * s[i - 1], b = sign * s[i];
        // An edge already under way at the first sample never passes `from`, so it is skipped.
        // Start is set before the end test below, so an edge that fits between two samples still
        // gets a time: 0.8 dt for a step from low to high.
        if (a < from && b >= from) start = (static_cast<double>(i) - 1 + (from - a) / (b - a)) * dt;
        if (start && b < from) start.reset();  // fell back before the edge was done
        if (start && a < to && b >= to) return (static_cast<double>(i) - 1 + (to - a) / (b - a)) * dt - *start;
    }
    return 0;
}

// From the first start to the first end strictly after it, so an end that precedes every start is
// passed over: a rise at 2.5 µs with falls at 0.5 and 5.5 µs gives 3 µs. It is 0 when the screen
// finishes before the pulse does.
double Width(const std::vector<double>& starts, const std::vector<double>& ends) {
    if (starts.empty()) return 0;
    const auto end = std::upper_bound(ends.begin(), ends.end(), starts.front());
    return end != ends.end() ? *end - starts.front() : 0;
}

double Phase(const Crossings& c, double dt, std::span<const float> other) {
    const double period = Period(c);
    if (other.empty() || c.rising.empty() || !(period > 0)) return 0;
    // The other input is judged by its own levels, so differing amplitudes or offsets do not shift
    // the result.
    const Crossings o = FindCrossings(other, FindLevels(other), dt);
    if (o.rising.empty()) return 0;
    // Positive when the other input rises later: 2.5 µs in a 10 µs period is 90 degrees. The
    // remainder keeps its sign, so the two corrections below fold it into (-180, 180], turning 270
    // into -90 and -180 into 180.
    double degrees = std::fmod((o.rising.front() - c.rising.front()) / period * 360.0, 360.0);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return degrees;
}

}  // namespace

double Measure(Measurement what, std::span<const float> samples, double dt, std::span<const float> other) {
    if (samples.size() < 2 || !(dt > 0)) return 0;
    const Levels l = FindLevels(samples);
    const Crossings c = FindCrossings(samples, l, dt);
    switch (what) {
        case Measurement::Frequency: {
            const double period = Period(c);
            return period > 0 ? 1 / period : 0;
        }
        case Measurement::Period:
            return Period(c);
        case Measurement::Mean: {
            const std::span<const float> w = WholePeriods(samples, c, dt);
            double sum = 0;
            for (const float x : w)
                sum += x;
            // WholePeriods falls back to the full screen instead of an empty range, so the divisor
            // is not 0.
            return sum / static_cast<double>(w.size());
        }
        case Measurement::Rms: {
            const std::span<const float> w = WholePeriods(samples, c, dt);
            double sum = 0;
            for (const float x : w)
                sum += static_cast<double>(x) * x;
            // The mean is not removed first, so a DC offset counts towards the RMS.
            return std::sqrt(sum / static_cast<double>(w.size()));
        }
        case Measurement::PeakToPeak:
            return l.maximum - l.minimum;
        case Measurement::Minimum:
            return l.minimum;
        case Measurement::Maximum:
            return l.maximum;
        case Measurement::RiseTime:
            return EdgeTime(samples, l, dt, true);
        case Measurement::FallTime:
            return EdgeTime(samples, l, dt, false);
        case Measurement::PositiveWidth:
            return Width(c.rising, c.falling);
        case Measurement::NegativeWidth:
            // The same search with the lists swapped measures from a fall to the next rise.
            return Width(c.falling, c.rising);
        case Measurement::PositiveOvershoot:
            // In the samples' own unit, not as a percentage of the swing.
            return l.maximum - l.high;
        case Measurement::NegativeOvershoot:
            return l.low - l.minimum;
        case Measurement::High:
            return l.high;
        case Measurement::Low:
            return l.low;
        case Measurement::Phase:
            return Phase(c, dt, other);
    }
    return 0;
}

}  // namespace tv::units::hfscope
