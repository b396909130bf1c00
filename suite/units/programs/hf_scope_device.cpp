// The simulated oscilloscope's signals, converter, trigger and averaging.
#include "suite/units/programs/hf_scope_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv::units::hfscope {
namespace {

constexpr double kPeriod = 1.0 / kSignalFrequency;

// The overshoot's shape after an edge has ended: x e^(1-x) rises from 0, peaks at 1 for x = 1 and dies away.
double Bump(double sinceEdgeEnd) {
    if (sinceEdgeEnd < 0) return 0;
    const double x = sinceEdgeEnd / kOvershootTime;
    return x * std::exp(1 - x);
}

double Pulse(double t) {
    const double p = t - std::floor(t / kPeriod) * kPeriod;  // 0 <= p < period
    const double riseStart = kPulseRise - kPulseEdge / 2, riseEnd = kPulseRise + kPulseEdge / 2;
    const double fallMid = kPulseRise + kPulseWidth;
    const double fallStart = fallMid - kPulseEdge / 2, fallEnd = fallMid + kPulseEdge / 2;
    const double swing = kPulseHigh - kPulseLow;
    double v = kPulseLow;
    if (p >= riseStart && p < riseEnd)
        v = kPulseLow + swing * (p - riseStart) / kPulseEdge;
    else if (p >= riseEnd && p < fallStart)
        v = kPulseHigh + kOvershoot * Bump(p - riseEnd);
    else if (p >= fallStart && p < fallEnd)
        v = kPulseHigh - swing * (p - fallStart) / kPulseEdge;
    else if (p >= fallEnd)
        v = kPulseLow - kOvershoot * Bump(p - fallEnd);
    else
        v = kPulseLow - kOvershoot * Bump(p + kPeriod - fallEnd);  // the tail of the last period's fall
    return v;
}

double HalfScreen(const InputSettings& input) {
    return kHalfScreenDivisions * input.voltsPerDivision;
}
double Shift(const InputSettings& input) {
    return input.position / 100 * HalfScreen(input);
}
double ProbeFactor(const InputSettings& input) {
    return input.probe10 ? 10.0 : 1.0;
}

}  // namespace

double TipVoltage(int input, double t) {
    if (input == 0) return kSineOffset + kSineAmplitude * std::sin(2 * std::numbers::pi * kSignalFrequency * t);
    return Pulse(t);
}

double TipDcVoltage(int input) {
    // Linear edges make the pulse's area its height times its mid-point width; the two bumps cancel.
    if (input == 0) return kSineOffset;
    return kPulseLow + (kPulseHigh - kPulseLow) * kPulseWidth / kPeriod;
}

double Device::TriggerSignal(const Settings& settings, double t) {
    const int input = std::clamp(settings.triggerInput, 0, kInputs - 1);
    const InputSettings& in = settings.inputs[static_cast<std::size_t>(input)];
    double v = TipVoltage(input, t);
    if (in.ac) v -= TipDcVoltage(input);
    v *= ProbeFactor(in);
    return in.inverted ? -v : v;
}

double Device::Converted(const Settings& settings, int input, double t) {
    const InputSettings& in = settings.inputs[static_cast<std::size_t>(input)];
    double v = TipVoltage(input, t);
    if (in.ac) v -= TipDcVoltage(input);
    v = (v + noise_(random_)) * ProbeFactor(in);
    if (in.inverted) v = -v;
    // The converter sees the trace as it stands on the screen: limited to it and cut into its steps.
    const double half = HalfScreen(in);
    const double step = 2 * half / kConverterLevels;
    const double shown = std::clamp(v + Shift(in), -half, half);
    const double code = std::clamp(std::round(shown / step), -kConverterLevels / 2.0, kConverterLevels / 2.0 - 1);
    return code * step - Shift(in);
}

std::optional<double> Device::FindTrigger(const Settings& settings, double from, double dt, int steps) const {
    const int input = std::clamp(settings.triggerInput, 0, kInputs - 1);
    const InputSettings& in = settings.inputs[static_cast<std::size_t>(input)];
    // The level is set on the screen; the trace stands `Shift` above the signal.
    const double level = settings.triggerLevel / 100 * HalfScreen(in) - Shift(in);
    double before = TriggerSignal(settings, from);
    for (int k = 1; k <= steps; ++k) {
        const double t = from + k * dt;
        const double after = TriggerSignal(settings, t);
        const bool crossed = settings.falling ? (before > level && after <= level) : (before < level && after >= level);
        if (crossed) return t - dt + dt * (level - before) / (after - before);
        before = after;
    }
    return std::nullopt;
}

std::optional<Screen> Device::Acquire(const Settings& settings, double from) {
    Screen screen;
    const double span = kDivisions * settings.timeBase;
    const double dt = span / kPoints;
    screen.sampleTime = dt;
    const int averages = std::max(settings.averages, 1);
    std::array<std::vector<double>, kInputs> sums;
    for (auto& sum : sums)
        sum.assign(kPoints, 0.0);
    // Both signals repeat every period, so the time is taken within one: a short sample time stays exact however
    // long the clock has run.
    double t0 = std::fmod(from, kPeriod);
    for (int a = 0; a < averages; ++a) {
        const int steps = settings.normalMode ? static_cast<int>(kNormalSearchScreens * kPoints) : kPoints;
        const std::optional<double> trigger = FindTrigger(settings, t0, dt, steps);
        if (!trigger && settings.normalMode) return std::nullopt;
        if (trigger) screen.triggered = true;
        // Automatic mode runs free from where it looked when no trigger came.
        const double at = trigger ? *trigger : t0;
        const double start = at - settings.timePosition / 100 * span;
        for (int input = 0; input < kInputs; ++input) {
            if (!settings.inputs[static_cast<std::size_t>(input)].on) continue;
            std::vector<double>& sum = sums[static_cast<std::size_t>(input)];
            for (int i = 0; i < kPoints; ++i)
                sum[static_cast<std::size_t>(i)] += Converted(settings, input, start + i * dt);
        }
        t0 = std::max(start + span, at + dt);
    }
    for (int input = 0; input < kInputs; ++input) {
        std::vector<float>& out = screen.samples[static_cast<std::size_t>(input)];
        out.resize(kPoints);
        std::transform(sums[static_cast<std::size_t>(input)].begin(), sums[static_cast<std::size_t>(input)].end(),
                       out.begin(), [&](double s) { return static_cast<float>(s / averages); });
    }
    return screen;
}

}  // namespace tv::units::hfscope
