// The units of the laboratory devices, each driving its simulated device (lab_devices.h) and posting its readings.
//
// Power supply: 0 the voltage limit, 1 the current limit, 2 the output on, 13 the periodic status poll. With the poll
// on, a reading (voltage, current, then the two limits, the output and whether the current is held) goes out every
// half second; with it off, once after each setting.
// Micrometer: 1 closes (0.0) or opens (1.0) the serial port, 0 chooses it; while open, a distance in millimetres every
// fifth of a second.
// Scales: a weight in kilograms every half second.
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/lab_devices.h"

#include <array>
#include <atomic>

namespace tv::units {
namespace {

class PowerSupplyProgram final : public UnitProgram {
    enum Parameter : std::int32_t { kVoltageLimit = 0, kCurrentLimit = 1, kOutputOn = 2, kStatusPoll = 13 };
    static constexpr Clock::Ms kPollPeriod = 500;

    void OnStarted() override { ComputeEvery(kPollPeriod); }
    void OnParameter(std::int32_t index) override {
        if (index != kVoltageLimit && index != kCurrentLimit && index != kOutputOn) return;
        changed_.store(true);
        RequestCompute();
    }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        const bool changed = changed_.exchange(false);
        if (!changed && p.Value(kStatusPoll, 1) == 0) return;
        device_.SetVoltageLimit(p.Value(kVoltageLimit));
        device_.SetCurrentLimit(p.Value(kCurrentLimit));
        device_.SetOutput(p.Value(kOutputOn) != 0);
        const lab::PowerSupply::Reading r = device_.Read(lab::CurrentBench().loadOhms);
        const std::array<float, 6> values = {static_cast<float>(r.voltage),
                                             static_cast<float>(r.current),
                                             static_cast<float>(device_.VoltageLimit()),
                                             static_cast<float>(device_.CurrentLimit()),
                                             device_.OutputOn() ? 1.0f : 0.0f,
                                             r.currentLimited ? 1.0f : 0.0f};
        out.Post(UnitResult::Floats(0, values));
    }

    std::atomic<bool> changed_{false};
    lab::PowerSupply device_;  // the worker's own
};

class MicrometerProgram final : public UnitProgram {
    enum Parameter : std::int32_t { kPort = 0, kPortOpen = 1 };
    static constexpr Clock::Ms kPeriod = 200;

    void OnStarted() override { ComputeEvery(kPeriod); }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) override {
        device_.SetPort(p.Value(kPort));
        device_.SetOpen(p.Value(kPortOpen) != 0);
        if (const auto distance = device_.Read(lab::CurrentBench().pieceMm))
            out.Post(UnitResult::Value(0, static_cast<float>(*distance)));
    }

    lab::Micrometer device_;  // the worker's own
};

class ScalesProgram final : public UnitProgram {
    static constexpr Clock::Ms kPeriod = 500;

    void OnStarted() override { ComputeEvery(kPeriod); }

    void Compute(const UnitParameters&, UnitOutput& out, std::stop_token) override {
        const double weight = device_.Read(server::Server::Instance().Time(), lab::CurrentBench().massKg);
        out.Post(UnitResult::Value(0, static_cast<float>(weight)));
    }

    lab::Scales device_{server::Server::Instance().Time()};  // the worker's own, empty when the unit starts
};

const ProgramRegistration<PowerSupplyProgram> powerSupply(QStringLiteral("PowerSupply"));
const ProgramRegistration<MicrometerProgram> micrometer(QStringLiteral("Micrometer"));
const ProgramRegistration<ScalesProgram> scales(QStringLiteral("Scales"));

}  // namespace
}  // namespace tv::units
