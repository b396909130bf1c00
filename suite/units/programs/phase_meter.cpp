// The phase-meter program: the phase of the second channel relative to the first, at the first channel's frequency.
// Parameters: 0 and 1 the channels' positions, 2 the averaging (0.1 s, 1 s, 10 s), 3 the unit (0 degrees, 1
// radians). Readings lie within (-180°, 180°]; several are averaged as angles, by their mean direction.
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <cmath>
#include <numbers>

namespace tv::units {
namespace {

enum Parameter : std::int32_t { kAveraging = 2, kAngleUnit = 3 };

class PhaseMeterProgram final : public MeterProgram {
public:
    PhaseMeterProgram() : MeterProgram({.channels = 2, .averaging = kAveraging, .prefix = QStringLiteral("Фаза ")}) {}

private:
    bool Radians(const UnitParameters& p) const { return p.Value(kAngleUnit, 0) != 0; }

    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double rate) override {
        const std::optional<double> phase = estimators::PhaseDifference(blocks[0].samples, blocks[1].samples, rate);
        if (!phase) return std::nullopt;
        return Radians(p) ? *phase : *phase * 180 / std::numbers::pi;
    }

    double Average(const UnitParameters& p, std::span<const double> readings) const override {
        if (readings.size() == 1) return readings.front();
        const double toRadians = Radians(p) ? 1.0 : std::numbers::pi / 180;
        double s = 0, c = 0;
        for (double r : readings) {
            s += std::sin(r * toRadians);
            c += std::cos(r * toRadians);
        }
        return std::atan2(s, c) / toRadians;
    }

    PublishedSpec ChannelSpec(const UnitParameters& p) const override {
        const float half = Radians(p) ? static_cast<float>(std::numbers::pi) : 180.0f;
        return {.unit = Radians(p) ? QStringLiteral("рад") : QStringLiteral("°"), .maxLevel = half, .minLevel = -half};
    }
};

const ProgramRegistration<PhaseMeterProgram> registration(QStringLiteral("PhaseMeter"));

}  // namespace
}  // namespace tv::units
