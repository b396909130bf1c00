// The simulated two-input high-frequency oscilloscope that the oscilloscope unit program drives: two fixed test
// signals at the probe tips, per-input gain, coupling, probe factor, inversion and position in front of an 8-bit
// converter that sees the screen, an edge trigger with automatic and normal modes, and averaging over successive
// triggered acquisitions. The signals are computed, never measured; docs/units/hf-scope.md gives them in closed form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace tv::units::hfscope {

inline constexpr int kInputs = 2;
inline constexpr int kPoints = 1000;                // samples of one input on one screen
inline constexpr int kDivisions = 10;               // horizontal divisions of a screen
inline constexpr int kHalfScreenDivisions = 4;      // vertical divisions above (and below) the centre line
inline constexpr int kConverterLevels = 256;        // 8 bits over the screen's height
inline constexpr double kNoiseVolts = 0.004;        // RMS of the noise at each tip
inline constexpr double kNormalSearchScreens = 10;  // how far a normal-mode trigger is looked for

// The test signals at the tips. Input 1: a sine; input 2: a trapezoidal pulse train of the same frequency, a quarter
// period later, with a damped overshoot after each edge.
inline constexpr double kSignalFrequency = 100e3;
inline constexpr double kSineOffset = 0.25, kSineAmplitude = 1.0;
inline constexpr double kPulseLow = 0.0, kPulseHigh = 2.0;
inline constexpr double kPulseEdge = 200e-9;      // each linear edge, 0 % to 100 %
inline constexpr double kPulseRise = 2.5e-6;      // the rising edge's mid point within a period
inline constexpr double kPulseWidth = 3e-6;       // mid point of the rise to mid point of the fall
inline constexpr double kOvershoot = 0.2;         // the bump's peak after each edge, volts
inline constexpr double kOvershootTime = 100e-9;  // the bump peaks this long after its edge has ended

// The voltage at an input's tip (0 or 1) at time t, in seconds.
double TipVoltage(int input, double t);
// Its mean over a period: what AC coupling takes away.
double TipDcVoltage(int input);

struct InputSettings {
    bool on = true;
    double voltsPerDivision = 5;
    bool ac = false;
    bool probe10 = false;  // the probe factor the scope is told; the leads themselves are 1:1
    bool inverted = false;
    double position = 0;  // percent of the half screen that the trace is moved up
};

struct Settings {
    std::array<InputSettings, kInputs> inputs;
    double timeBase = 1.0;    // seconds per division
    double timePosition = 0;  // percent of the screen's width shown before the trigger
    double triggerLevel = 0;  // percent of the trigger input's half screen, from the centre line
    int triggerInput = 0;
    bool falling = false;
    bool normalMode = false;  // normal: no trigger, no screen; automatic: free run when none comes
    int averages = 4;
};

// One averaged screen: kPoints samples of each input in volts (zeros for an input that is off), sampleTime apart.
struct Screen {
    std::array<std::vector<float>, kInputs> samples;
    double sampleTime = 0;
    bool triggered = false;
};

class Device {
public:
    // The next screen whose acquisitions start at or after `from` (seconds); none in normal mode without a trigger.
    std::optional<Screen> Acquire(const Settings& settings, double from);

private:
    // What the converter of one input reads at time t: coupling, noise, probe factor, inversion, position and the
    // screen's limits and steps.
    double Converted(const Settings& settings, int input, double t);
    // The trigger's input as the trigger sees it (no noise, no converter).
    static double TriggerSignal(const Settings& settings, double t);
    std::optional<double> FindTrigger(const Settings& settings, double from, double dt, int steps) const;

    std::mt19937 random_{20260101u};
    std::normal_distribution<double> noise_{0.0, kNoiseVolts};
};

}  // namespace tv::units::hfscope
