// The pulses and sweeps, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {

std::span<const GeneratorKind> PulseKinds() {
    return {};
}

}  // namespace jov::generators
