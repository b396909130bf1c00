// The imbalance computation over one window: integration to displacement, revolutions, and the amplitude and angle.
#include "components/meters/JOVImBalance/imbalance_math.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>

namespace jov::meters {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesPerRadian = 57.29578f;

int Length(std::span<const float> s) {
    return static_cast<int>(s.size());
}

// Subtracts the window's average from each sample in place. The window must not be empty; Process
// guarantees at least two samples.
void RemoveMean(std::span<float> w) {
    float mean = 0;
    ippsMean_32f(w.data(), Length(w), &mean, ippAlgHintNone);
    ippsSubC_32f_I(mean, w.data(), Length(w));
}

}  // namespace

void ResampleRevolution(std::span<const float> src, int samples, std::span<float> out) {
    const int n = Length(out);
    // Returns with out untouched. The one sample beyond samples is required because the last point
    // ends at position 1 and reads src[samples].
    if (n < 1 || samples < 1 || Length(src) < samples + 1) return;
    if (samples == n) {
        ippsCopy_32f(src.data(), out.data(), n);
        return;
    }
    // Positions are fractions of the revolution: dt is the width of a source sample, dp that of an
    // output point.
    const double dt = 1.0 / samples;
    const double dp = 1.0 / n;
    int p = 0;
    double f = 0;  // how far into sample p the previous point ended
    for (int k = 1; k <= n; ++k) {
        const double pos = k * dp;
        // The clamp keeps j at src[samples] if rounding pushes the quotient for the last point
        // past it.
        const int j = std::min(static_cast<int>(pos / dt), samples);
        const double g = pos - j * dt;
        float& point = out[static_cast<std::size_t>(k - 1)];
        // Both ends of the point lie in one source sample, as happens when there are more points
        // than samples, so its value is taken as it stands.
        if (j == p) {
            point = src[static_cast<std::size_t>(p)];
        } else {
            float sum = 0;
            ippsSum_32f(src.data() + p, j - p, &sum, ippAlgHintNone);
            // The divisor is the sum of the weights, so a constant signal keeps its level. With 5
            // samples and 2 points, the first point has j = 2 and g = 0.1 and becomes (0.4 src[0]
            // + 0.2 src[1] + 0.1 src[2]) / 0.7.
            const double weighted =
                sum * dt + src[static_cast<std::size_t>(j)] * g + (dt - f) * src[static_cast<std::size_t>(p)];
            point = static_cast<float>(weighted / ((j - p) * dt + dt - f + g));
        }
        p = j;
        f = g;
    }
}

RevolutionComponent ReduceRevolution(std::span<const float> row, std::span<const float> sine,
                                     std::span<const float> cosine) {
    const int n = Length(row);
    if (n < 1 || Length(sine) < n || Length(cosine) < n) return {};
    float c = 0, s = 0;
    ippsDotProd_32f(row.data(), cosine.data(), n, &c);
    ippsDotProd_32f(row.data(), sine.data(), n, &s);
    // The row is fitted as A cos(x + phi), where c is proportional to cos(phi) and s to -sin(phi),
    // hence tan(phi) = -s / c.
    float phi = c != 0 ? std::atan(-s / c) : kPi;
    float amplitude = (c * std::cos(phi) - s * std::sin(phi)) * 2 / static_cast<float>(n);
    // The arctangent covers only half a turn, so a negative amplitude means the opposite half.
    // Turning phi by pi makes the amplitude positive without changing the fitted wave.
    if (amplitude < 0) {
        amplitude = -amplitude;
        phi += kPi;
    }
    // The wave peaks where x = -phi. Equal positive c and s give phi = -45 degrees, a maximum at
    // 45 and a minimum at 225; equal negative ones give phi = 135 after the turn, a maximum at 225
    // and a minimum at 45.
    const float angle = (phi < 0 ? -phi : kTwoPi - phi) * kDegreesPerRadian;
    return {amplitude, angle, angle < 180 ? angle + 180 : angle - 180};
}

CRevolutionAnalyser::CRevolutionAnalyser() {
    // The integrator keeps the address of fs_, so SetRate needs no call to it; the object cannot
    // be copied, which keeps that address valid.
    integrator_.SetSampleRate(&fs_);
    integrator_.SetFilter(array::iir::kIntegral, 0);
    // Called directly because SetPoints returns early when the count equals the current one, as
    // the default does here.
    BuildTables();
    SetVibrationChannels(1);
}

void CRevolutionAnalyser::SetPoints(int points) {
    if (points == points_ || points < 1) return;
    points_ = points;
    BuildTables();
    for (auto& row : rows_)
        row.assign(static_cast<std::size_t>(points_), 0.0f);
}

void CRevolutionAnalyser::SetVibrationChannels(int count) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (n == rows_.size()) return;
    rows_.assign(n, std::vector<float>(static_cast<std::size_t>(points_), 0.0f));
    results_.assign(n, {});
}

void CRevolutionAnalyser::BuildTables() {
    const auto n = static_cast<std::size_t>(points_);
    sine_.resize(n);
    cosine_.resize(n);
    scratch_.assign(n, 0.0f);
    const float step = kTwoPi / static_cast<float>(points_);
    for (std::size_t i = 0; i < n; ++i) {
        const float angle = static_cast<float>(i) * step;
        sine_[i] = std::sin(angle);
        cosine_[i] = std::cos(angle);
    }
}

void CRevolutionAnalyser::ToDisplacement(std::span<float> window) {
    RemoveMean(window);
    for (int pass = 0; pass < 2; ++pass) {
        // One integrator serves both passes and all channels, so its state must be cleared before
        // each run.
        integrator_.Reset();
        integrator_.Filtration(window.data(), Length(window));
        // A constant left after the first pass would become a ramp in the second.
        RemoveMean(window);
    }
}

void CRevolutionAnalyser::Accumulate(std::span<const std::span<float>> vibration, int first, int samples) {
    for (std::size_t c = 0; c < rows_.size(); ++c) {
        ResampleRevolution(vibration[c].subspan(static_cast<std::size_t>(first)), samples, scratch_);
        ippsAdd_32f_I(scratch_.data(), rows_[c].data(), points_);
    }
}

void CRevolutionAnalyser::Process(std::span<const float> tacho, std::span<const std::span<float>> vibration) {
    // Clearing the outputs before the checks means a rejected window reads as zero, not as the
    // previous result.
    speed_ = 0;
    std::ranges::fill(results_, RevolutionComponent{});
    const int length = Length(tacho);
    if (length < 2 || vibration.size() != rows_.size()) return;
    // Sample positions found in the tacho are used to index the vibration windows, so the lengths
    // must match.
    if (std::ranges::any_of(vibration, [&](std::span<float> w) { return Length(w) != length; })) return;
    for (std::size_t c = 0; c < rows_.size(); ++c) {
        ippsZero_32f(rows_[c].data(), points_);
        ToDisplacement(vibration[c]);
    }

    // The mark of a revolution is the middle of a tacho pulse, between the edge where the signal leaves its resting
    // side of the threshold and the edge where it comes back.
    float low = 0, high = 0, mean = 0;
    ippsMinMax_32f(tacho.data(), length, &low, &high);
    ippsMean_32f(tacho.data(), length, &mean, ippAlgHintNone);
    const float mid = (high + low) * 0.6f;
    bool falling = mean > mid;
    const float threshold = falling ? mid + (high - low) / 6 : mid - (high - low) / 6;
    int opening = -1, previous = -1, firstMark = -1, revolutions = 0;
    for (int i = 1; i < length; ++i) {
        const float before = tacho[static_cast<std::size_t>(i - 1)], now = tacho[static_cast<std::size_t>(i)];
        const bool edge = falling ? (before > threshold && threshold >= now) : (before < threshold && threshold <= now);
        if (!edge) continue;
        // Edges alternate in direction across the same threshold: one opens a pulse, the next
        // closes it.
        falling = !falling;
        if (opening < 0) {
            opening = i;
            continue;
        }
        const int mark = (opening + i) / 2;
        opening = -1;
        if (previous < 0) {
            firstMark = mark;
        } else {
            // The earliest possible mark is (1 + 2) / 2 = 1, so starting one sample before it
            // stays inside the window. Marks strictly increase, so the length is at least 1.
            Accumulate(vibration, previous - 1, mark - previous);
            ++revolutions;
        }
        previous = mark;
    }

    const int span = previous - firstMark;
    if (revolutions < 1 || span < 1) return;
    // At 25000 Hz, 10 revolutions over 5000 samples give 25000 * 60 * 10 / 5000 = 3000 rev/min.
    speed_ = fs_ * 60 * static_cast<float>(revolutions) / static_cast<float>(span);
    for (std::size_t c = 0; c < rows_.size(); ++c) {
        ippsMulC_32f_I(1.0f / static_cast<float>(revolutions), rows_[c].data(), points_);
        results_[c] = ReduceRevolution(rows_[c], sine_, cosine_);
    }
}

}  // namespace jov::meters
