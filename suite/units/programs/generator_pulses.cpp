// The pulses and sweeps that the generator unit plays.
#include "suite/units/programs/generator_signal.h"

namespace tv::units::generator {

std::span<const KindRow> PulseRows() {
    return {};
}

}  // namespace tv::units::generator
