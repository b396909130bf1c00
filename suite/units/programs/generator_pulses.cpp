// The pulses and sweeps that the generator unit plays: rectangular pulses, radio pulses (bursts of a sine) and the
// linear and logarithmic frequency sweeps.
#include "suite/units/programs/generator_signal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tv::units::generator {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Pulse: frequency (Hz), level, shift, porosity. The pulse is high from the start of each period for the pulse's
// fraction of it: the period over the pulse length is the porosity when it is above 1, and a value up to 1 is taken
// as that fraction itself (0.5 is a square wave).
double PulseFraction(double porosity) {
    if (!(porosity > 0)) return 0;
    return porosity > 1 ? 1 / porosity : porosity;
}

void Pulse(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double step = p[0] / rate, level = p[1], shift = p[2], fraction = PulseFraction(p[3]);
    double& phase = state.phase[0];
    for (float& x : out) {
        x += static_cast<float>(phase < fraction ? shift + level : shift);
        phase = WrapCycles(phase + step);
    }
}

void AdvancePulse(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    state.phase[0] = WrapCycles(state.phase[0] + WrapCycles(static_cast<double>(samples) * p[0] / rate));
}

// Radio pulse: fill frequency (Hz), level, following frequency (Hz), duration in periods of the fill. Each burst
// begins at the carrier's phase 0 and lasts the given number of carrier periods; bursts follow at the following
// frequency, and a burst longer than the following period is cut by the next. A following frequency of 0 or less
// plays one burst. phase[0] is the time since the burst began (s), phase[1] the carrier's cycles since then.
double FollowingPeriod(double following) {
    return following > 0 ? 1 / following : kInfinity;
}

void RadioPulse(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double fill = p[0], level = p[1], period = FollowingPeriod(p[2]), periods = p[3], dt = 1 / rate;
    double& t = state.phase[0];
    double& carrier = state.phase[1];
    for (float& x : out) {
        if (t >= period) {
            t = std::fmod(t, period);
            carrier = t * fill;
        }
        if (std::fabs(carrier) < periods) x += static_cast<float>(level * std::sin(kTwoPi * carrier));
        t += dt;
        carrier += fill * dt;
    }
}

void AdvanceRadioPulse(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    const double period = FollowingPeriod(p[2]), elapsed = static_cast<double>(samples) / rate;
    double& t = state.phase[0];
    if (std::isfinite(period) && t + elapsed >= period) {
        t = std::fmod(t + elapsed, period);
        state.phase[1] = t * p[0];
    } else {
        t += elapsed;
        state.phase[1] += elapsed * p[0];
    }
}

// Sweeps: start frequency, end frequency (Hz), level, cyclic flag, rate. The frequency runs from the start to the end
// at the rate (Hz per second for the linear sweep, octaves per minute for the logarithmic one), whichever way the end
// lies; then a cyclic sweep begins again at the start and a single one falls silent. A sweep that cannot move (a rate
// of 0, equal ends, a logarithmic sweep from or to 0 Hz or below) plays a steady sine at the start frequency.
// phase[0] is the sine's phase in cycles, phase[1] the time since the sweep began (s).
struct SweepLaw {
    double start = 0;
    double speed = 0;  // linear: Hz per second, signed; logarithmic: octaves per second, signed
    double duration = kInfinity;
    bool logarithmic = false;

    SweepLaw(const Parameters& p, bool log) : start(p[0]), logarithmic(log) {
        const double end = p[1], rate = std::fabs(p[4]);
        if (!(rate > 0) || end == start) return;
        if (!log) {
            speed = end > start ? rate : -rate;
            duration = std::fabs(end - start) / rate;
        } else if (start > 0 && end > 0) {
            const double octaves = std::log2(end / start), perSecond = rate / 60;
            speed = octaves > 0 ? perSecond : -perSecond;
            duration = std::fabs(octaves) / perSecond;
        }
        if (!(duration > 0) || !std::isfinite(speed)) {  // too short a pass to play: held still
            speed = 0;
            duration = kInfinity;
        }
    }
    bool Moves() const { return speed != 0 && std::isfinite(duration); }
    double FrequencyAt(double t) const {
        if (!Moves()) return start;
        return logarithmic ? start * std::exp2(speed * t) : start + speed * t;
    }
    // Cycles of the sine between two times of one pass, a <= b <= duration.
    double CyclesBetween(double a, double b) const {
        if (!Moves()) return start * (b - a);
        if (!logarithmic) return start * (b - a) + speed * (b * b - a * a) / 2;
        return start * (std::exp2(speed * b) - std::exp2(speed * a)) / (speed * std::numbers::ln2);
    }
};

template <bool Log>
void Sweep(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const SweepLaw law(p, Log);
    const double level = p[2], dt = 1 / rate;
    const bool cyclic = p[3] != 0;
    double& phase = state.phase[0];
    double& t = state.phase[1];
    for (float& x : out) {
        if (t >= law.duration) {
            if (!cyclic) continue;  // a single sweep is over
            t = std::fmod(t, law.duration);
        }
        x += static_cast<float>(level * std::sin(kTwoPi * phase));
        const double f = law.FrequencyAt(t);
        t += dt;
        phase = WrapCycles(phase + (f + law.FrequencyAt(std::min(t, law.duration))) / 2 * dt);
    }
}

template <bool Log>
void AdvanceSweep(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    const SweepLaw law(p, Log);
    const double elapsed = static_cast<double>(samples) / rate;
    double& phase = state.phase[0];
    double& t = state.phase[1];
    if (p[3] == 0 || !law.Moves()) {
        if (t < law.duration) phase = WrapCycles(phase + law.CyclesBetween(t, std::min(t + elapsed, law.duration)));
        t += elapsed;
        return;
    }
    t = std::fmod(t, law.duration);
    const double passes = std::floor((t + elapsed) / law.duration);
    const double rest = std::fmod(t + elapsed, law.duration);
    if (passes < 1)
        phase = WrapCycles(phase + law.CyclesBetween(t, rest));
    else
        phase = WrapCycles(phase + law.CyclesBetween(t, law.duration) +
                           WrapCycles(WrapCycles(law.CyclesBetween(0, law.duration)) * (passes - 1)) +
                           law.CyclesBetween(0, rest));
    t = rest;
}

constexpr KindRow::Parameter kPulseParameters[] = {{16, -1, 100.0}, {17, -1, 1.0}, {18, -1, 0.0}, {19, -1, 0.5}};
constexpr KindRow::Parameter kRadioPulseParameters[] = {{8, -1, 100.0}, {9, -1, 1.0}, {10, -1, 1.0}, {11, -1, 1.0}};
// The duration the components compute (index 7) is not needed: the law follows from the ends and the rate, so a
// single write of any of them takes effect at once.
constexpr KindRow::Parameter kSweepParameters[] = {
    {1, -1, 0.0}, {6, -1, 1000.0}, {2, -1, 1.0}, {3, -1, 1.0}, {4, -1, 1.0}};

constexpr KindRow kPulseRows[] = {
    {kPulse, kPulseParameters, Pulse, AdvancePulse},
    {kRadioPulse, kRadioPulseParameters, RadioPulse, AdvanceRadioPulse},
    {kLinearSweep, kSweepParameters, Sweep<false>, AdvanceSweep<false>},
    {kLogSweep, kSweepParameters, Sweep<true>, AdvanceSweep<true>},
};

}  // namespace

std::span<const KindRow> PulseRows() {
    return kPulseRows;
}

}  // namespace tv::units::generator
