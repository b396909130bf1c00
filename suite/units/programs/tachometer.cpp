// The tachometer program: the rotation speed of a shaft from the pulse rate of a channel, and the revolutions since
// the last reset. Parameters: 0 the channel, 2 reset the revolutions (any write), 3-5 the drive ratios and 6-8 the
// driven ratios (the shaft turns at the sensor's speed times drive1*drive2*drive3 / (driven1*driven2*driven3)),
// 9 the level mode (0 automatic: rising crossings of the block's mean; 1 the fixed levels 10 low and 11 high),
// 12 the pulses per sensor revolution, 13 nonzero for rev/s instead of rev/min.
// Result kind 0 is the speed, kind 1 the revolutions.
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <atomic>

namespace tv::units {
namespace {

class TachometerProgram final : public MeterProgram {
public:
    TachometerProgram() : MeterProgram({.channels = 1}) {}

private:
    // Revolutions per second of the shaft for a pulse rate; none when a ratio or the pulse count is not positive.
    static std::optional<double> ShaftRps(const UnitParameters& p, double pulses) {
        double drive = 1, driven = 1;
        for (std::int32_t i = 0; i < 3; ++i) {
            drive *= p.Value(3 + i, 1);
            driven *= p.Value(6 + i, 1);
        }
        const double perRevolution = p.Value(12, 1);
        if (!(drive > 0) || !(driven > 0) || !(perRevolution > 0)) return std::nullopt;
        return pulses / perRevolution * drive / driven;
    }

    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double rate) override {
        const std::optional<double> pulses =
            p.Value(9, 0) != 0
                ? estimators::LevelCrossingFrequency(blocks[0].samples, rate, p.Value(10, 0), p.Value(11, 0))
                : estimators::ZeroCrossingFrequency(blocks[0].samples, rate);
        const std::optional<double> rps = ShaftRps(p, pulses.value_or(0.0));
        if (!rps) return std::nullopt;
        // The revolutions grow by the speed over the time since the last reading.
        const double now = server::Server::Instance().Time();
        if (reset_.exchange(false)) revolutions_ = 0;
        if (lastTime_ >= 0 && now > lastTime_) revolutions_ += *rps * (now - lastTime_);
        lastTime_ = now;
        return p.Value(13, 0) != 0 ? *rps : *rps * 60;
    }

    void PostMore(const UnitParameters&, double, UnitOutput& output) override {
        output.Post(UnitResult::Value(1, static_cast<float>(revolutions_)));
    }

    void OnParameter(std::int32_t index) override {
        if (index == 2) reset_ = true;
    }

    std::atomic<bool> reset_{false};
    // The worker's own.
    double revolutions_ = 0;
    double lastTime_ = -1;
};

const ProgramRegistration<TachometerProgram> registration(QStringLiteral("Tachometer"));

}  // namespace
}  // namespace tv::units
