// Waveform figures of a block, and the measuring chain's filters that run sample by sample across blocks.
#include "suite/units/estimators/waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv::estimators {

// Measures a block's peak and half swing, and designs and runs the filters that carry an
// acceleration on to velocity and displacement. VibrationChain is built from Butterworth cascades
// and must be designed successfully before it runs; filter and integrator states then carry over
// from sample to sample until a reset.
double Peak(std::span<const float> x, double centre) {
    double peak = 0;
    for (const float v : x)
        peak = std::max(peak, std::abs(v - centre));
    return peak;
}

double HalfSwing(std::span<const float> x) {
    if (x.empty()) return 0;
    const auto [low, high] = std::ranges::minmax_element(x);
    return (static_cast<double>(*high) - *low) / 2;
}

bool Butterworth::Design(Kind kind, int order, double cutoff, double rate) {
    sections_.clear();
    // The sections are already cleared, so a refusal leaves a filter that passes its input
    // unchanged.
    if (!(rate > 0 && cutoff > 0 && cutoff < rate / 2) || order < 2 || order % 2 != 0) return false;
    const double w0 = 2 * std::numbers::pi * cutoff / rate;
    const double c = std::cos(w0), s = std::sin(w0);
    for (int k = 1; k <= order / 2; ++k) {
        // The poles' quality factors of a Butterworth filter of this order.
        const double q = 1 / (2 * std::sin((2 * k - 1) * std::numbers::pi / (2 * order)));
        // Order 4 gives q = 1.307 and 0.541, one for each section. Dividing by a0 below normalises
        // the section to the form Biquad runs. The numerator's sum is 0 for the high-pass, so a
        // constant is blocked.
        const double alpha = s / (2 * q);
        const double a0 = 1 + alpha;
        const double edge = kind == Kind::LowPass ? (1 - c) / 2 : (1 + c) / 2;
        const double middle = kind == Kind::LowPass ? 1 - c : -(1 + c);
        sections_.emplace_back(std::array{edge / a0, middle / a0, edge / a0},
                               std::array{-2 * c / a0, (1 - alpha) / a0});
    }
    return true;
}

void Butterworth::Reset() {
    for (Biquad& s : sections_)
        s.Reset();
}

bool VibrationChain::Design(double low, double high, double rate) {
    rate_ = rate;
    // At a rate of 1000 Hz, a `high` of 500 becomes 450.
    high = std::min(high, 0.45 * rate);
    if (!(low < high)) return false;
    for (Butterworth& stage : highPass_)
        if (!stage.Design(Butterworth::Kind::HighPass, kOrder, low, rate)) return false;
    if (!lowPass_.Design(Butterworth::Kind::LowPass, kOrder, high, rate)) return false;
    Reset();
    return true;
}

VibrationChain::Sample VibrationChain::Run(double acceleration) {
    Sample out;
    out.acceleration = lowPass_.Run(highPass_[0].Run(acceleration));
    const double dt = 1 / rate_;
    // The trapezoid needs the previous filtered sample, so lastAcceleration_ is replaced only
    // afterwards. The integrator keeps its unfiltered sum; the high-pass acts on the output alone.
    velocity_ += (out.acceleration + lastAcceleration_) * dt / 2;
    lastAcceleration_ = out.acceleration;
    out.velocity = highPass_[1].Run(velocity_);
    // Integrates the high-passed velocity, so the offset of the first integral does not grow into
    // a ramp here.
    displacement_ += (out.velocity + lastVelocity_) * dt / 2;
    lastVelocity_ = out.velocity;
    out.displacement = highPass_[2].Run(displacement_);
    return out;
}

void VibrationChain::Reset() {
    for (Butterworth& stage : highPass_)
        stage.Reset();
    lowPass_.Reset();
    lastAcceleration_ = lastVelocity_ = velocity_ = displacement_ = 0;
}

}  // namespace tv::estimators
