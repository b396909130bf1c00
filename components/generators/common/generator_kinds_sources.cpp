// The signals taken from elsewhere: another channel and a file, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {
namespace {

using T = ParameterType;

// Gain, cycle flag, file name.
constexpr KindParameter kFile[] = {{32, 70, T::Float}, {33, 71, T::Int}, {34, 72, T::Text}};
// Channel position, gain: the superposition's indices (the stand-alone input generator writes 43 and 44).
constexpr KindParameter kInput[] = {{56, 35, T::Int}, {57, 36, T::Float}};

constexpr GeneratorKind kKinds[] = {
    {kind::kFile, 8, kFile, 35},
    {kind::kInput, 13, kInput, 58},
};

}  // namespace

std::span<const GeneratorKind> SourceKinds() {
    return kKinds;
}

}  // namespace jov::generators
