// The periodic waves and noise that the generator unit plays.
#include "suite/units/programs/generator_signal.h"

namespace tv::units::generator {

std::span<const KindRow> WaveRows() {
    return {};
}

}  // namespace tv::units::generator
