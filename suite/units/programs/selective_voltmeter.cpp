// The selective-voltmeter program: the RMS of a channel in a band around a frequency. Parameters: 0 the channel, 1
// the averaging (0.1 s, 1 s, 10 s), 2 the automatic frequency flag (the band then lies around the block's strongest
// line), 3 the frequency in Hz, 4 the band's width in Hz (at least eight lines of the block's resolution). Several
// readings are averaged by their power.
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <cmath>

namespace tv::units {
namespace {

enum Parameter : std::int32_t { kAveraging = 1, kAuto = 2, kFrequency = 3, kBand = 4 };

class SelectiveVoltmeterProgram final : public MeterProgram {
public:
    SelectiveVoltmeterProgram() : MeterProgram({.channels = 1, .averaging = kAveraging}) {}

private:
    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double rate) override {
        double f = p.Value(kFrequency, 0);
        if (p.Value(kAuto, 0) != 0) {
            const std::optional<double> peak = estimators::PeakFrequency(blocks[0].samples, rate);
            if (!peak) return 0.0;
            f = *peak;
        }
        return estimators::BandLevel(blocks[0].samples, rate, f, p.Value(kBand, 0));
    }

    double Average(const UnitParameters&, std::span<const double> readings) const override {
        double power = 0;
        for (double r : readings)
            power += r * r;
        return readings.empty() ? 0 : std::sqrt(power / static_cast<double>(readings.size()));
    }
};

const ProgramRegistration<SelectiveVoltmeterProgram> registration(QStringLiteral("SelectiveVoltmeter"));

}  // namespace
}  // namespace tv::units
