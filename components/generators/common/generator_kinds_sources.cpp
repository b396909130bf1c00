// The signals taken from elsewhere: another channel and a file, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {

std::span<const GeneratorKind> SourceKinds() {
    return {};
}

}  // namespace jov::generators
