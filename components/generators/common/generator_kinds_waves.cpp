// The periodic waves and noise, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {

std::span<const GeneratorKind> WaveKinds() {
    return {};
}

}  // namespace jov::generators
