// The high-frequency oscilloscope unit program: takes the oscilloscope's settings as numbered parameters, acquires an
// averaged screen from the simulated device ten times a second, and hands out the oscillogram of both inputs
// (kind 0) and the five chosen measurements (kind 3) as float blocks. Normal mode without a trigger hands out nothing.
//
// Parameters: 0 selects input 1 or 2 for 1 on, 2 volts per division, 3 AC coupling, 4 probe 10x, 5 inversion and
// 6 position (percent); 20 time position (percent), 21 time base (seconds per division), 22 trigger level (percent),
// 23 trigger input (0, 1), 24 falling edge, 25 normal mode, 29 averaging code (4, 8, 16, 32, 64 averages);
// 41 selects measurement 0 to 4 for 42 its input (0, 1) and 43 what it measures.
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/hf_scope_device.h"
#include "suite/units/programs/hf_scope_measure.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tv::units::hfscope {
namespace {

constexpr Clock::Ms kRefreshMs = 100;
constexpr int kChosenMeasurements = 5;
constexpr std::int32_t kOscillogramKind = 0, kMeasurementsKind = 3;
constexpr int kAveragingCodes = 5;

enum Index : std::int32_t {
    kSelectInput = 0,
    kInputOn = 1,
    kResolution = 2,
    kCoupling = 3,
    kProbe = 4,
    kInversion = 5,
    kPosition = 6,
    kTimePosition = 20,
    kTimeBase = 21,
    kTriggerLevel = 22,
    kTriggerInput = 23,
    kTriggerFront = 24,
    kTriggerMode = 25,
    kAveraging = 29,
    kSelectMeasurement = 41,
    kMeasurementInput = 42,
    kMeasurementWhat = 43,
};

struct Chosen {
    int input = 0;
    int what = 0;
};

class HfScopeProgram final : public UnitProgram {
public:
    std::uint32_t MaxBlockBytes() const override { return sizeof(float) * kInputs * kPoints; }

protected:
    void OnStarted() override { ComputeEvery(kRefreshMs); }

    void OnParameter(std::int32_t index) override {
        const double v = Parameters().Value(index);
        const bool on = v != 0;
        const int n = std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))) : -1;
        std::lock_guard lock(mutex_);
        InputSettings* input =
            selectedInput_ >= 0 ? &settings_.inputs[static_cast<std::size_t>(selectedInput_)] : nullptr;
        switch (index) {
            case kSelectInput:
                selectedInput_ = n >= 1 && n <= kInputs ? n - 1 : -1;
                break;
            case kInputOn:
                if (input) input->on = on;
                break;
            case kResolution:
                if (input && v > 0 && std::isfinite(v)) input->voltsPerDivision = v;
                break;
            case kCoupling:
                if (input) input->ac = on;
                break;
            case kProbe:
                if (input) input->probe10 = on;
                break;
            case kInversion:
                if (input) input->inverted = on;
                break;
            case kPosition:
                if (input && std::isfinite(v)) input->position = std::clamp(v, -100.0, 100.0);
                break;
            case kTimePosition:
                if (std::isfinite(v)) settings_.timePosition = std::clamp(v, -100.0, 100.0);
                break;
            case kTimeBase:
                if (v > 0 && std::isfinite(v)) settings_.timeBase = v;
                break;
            case kTriggerLevel:
                if (std::isfinite(v)) settings_.triggerLevel = std::clamp(v, -100.0, 100.0);
                break;
            case kTriggerInput:
                settings_.triggerInput = on ? 1 : 0;
                break;
            case kTriggerFront:
                settings_.falling = on;
                break;
            case kTriggerMode:
                settings_.normalMode = on;
                break;
            case kAveraging:
                settings_.averages = 4 << std::clamp(n, 0, kAveragingCodes - 1);
                break;
            case kSelectMeasurement:
                selectedMeasurement_ = n >= 0 && n < kChosenMeasurements ? n : -1;
                break;
            case kMeasurementInput:
                if (selectedMeasurement_ >= 0) chosen_[static_cast<std::size_t>(selectedMeasurement_)].input = n;
                break;
            case kMeasurementWhat:
                if (selectedMeasurement_ >= 0) chosen_[static_cast<std::size_t>(selectedMeasurement_)].what = n;
                break;
            default:
                break;
        }
    }

    void Compute(const UnitParameters&, UnitOutput& output, std::stop_token) override {
        Settings settings;
        std::array<Chosen, kChosenMeasurements> chosen;
        {
            std::lock_guard lock(mutex_);
            settings = settings_;
            chosen = chosen_;
        }
        const std::optional<Screen> screen = device_.Acquire(settings, Clock::NowSeconds());
        if (!screen) return;
        std::vector<float> both;
        both.reserve(std::size_t{kInputs} * kPoints);
        for (const std::vector<float>& samples : screen->samples)
            both.insert(both.end(), samples.begin(), samples.end());
        output.Post(UnitResult::Floats(kOscillogramKind, both));

        std::array<float, kChosenMeasurements> values{};
        for (int m = 0; m < kChosenMeasurements; ++m) {
            const Chosen& c = chosen[static_cast<std::size_t>(m)];
            // A measurement of an input that does not exist or is off, or of nothing in the table, reads 0.
            if (c.input < 0 || c.input >= kInputs || c.what < 0 || c.what >= kMeasurements) continue;
            if (!settings.inputs[static_cast<std::size_t>(c.input)].on) continue;
            const std::vector<float>& own = screen->samples[static_cast<std::size_t>(c.input)];
            const std::vector<float>& other = screen->samples[static_cast<std::size_t>(1 - c.input)];
            const bool otherOn = settings.inputs[static_cast<std::size_t>(1 - c.input)].on;
            values[static_cast<std::size_t>(m)] =
                static_cast<float>(Measure(static_cast<Measurement>(c.what), own, screen->sampleTime,
                                           otherOn ? std::span<const float>(other) : std::span<const float>()));
        }
        output.Post(UnitResult::Floats(kMeasurementsKind, values));
    }

private:
    std::mutex mutex_;
    Settings settings_;
    std::array<Chosen, kChosenMeasurements> chosen_{};
    int selectedInput_ = -1;
    int selectedMeasurement_ = -1;
    Device device_;  // the worker's alone
};

const ProgramRegistration<HfScopeProgram> registration(QStringLiteral("HighFrequencyScope"));

}  // namespace
}  // namespace tv::units::hfscope
