// The frequency-meter program: the frequency of a channel from its rising crossings of the block's mean (with a
// hysteresis of a tenth of its AC RMS), interpolated between samples; 0 Hz for a block with fewer than two crossings.
// Parameters: 0 the channel, 1 the averaging (0.1 s, 1 s, 10 s).
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

namespace tv::units {
namespace {

class FrequencyMeterProgram final : public MeterProgram {
public:
    FrequencyMeterProgram() : MeterProgram({.channels = 1, .averaging = 1}) {}

private:
    std::optional<double> Measure(const UnitParameters&, std::span<const Block> blocks, double rate) override {
        return estimators::ZeroCrossingFrequency(blocks[0].samples, rate).value_or(0.0);
    }
};

const ProgramRegistration<FrequencyMeterProgram> registration(QStringLiteral("FrequencyMeter"));

}  // namespace
}  // namespace tv::units
