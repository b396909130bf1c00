// The table of generator kinds: unit codes, superposition inputs and parameters with their defaults.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {
namespace {

using T = ParameterType;

// Frequency, level, shift.
constexpr KindParameter kSine[] = {{0, 1, T::Float}, {1, 2, T::Float}, {2, 5, T::Float}};
constexpr KindParameter kSecondSine[] = {{36, 20, T::Float}, {37, 21, T::Float}, {38, 22, T::Float}};

constexpr GeneratorKind kKinds[] = {
    {kind::kSine, 2, kSine, 3},
    {kind::kSecondSine, 9, kSecondSine, 39},
};

}  // namespace

std::span<const GeneratorKind> SineKinds() {
    return kKinds;
}

const GeneratorKind* FindKind(std::int32_t code) {
    for (const std::span<const GeneratorKind> kinds : {SineKinds(), WaveKinds(), PulseKinds(), SourceKinds()})
        for (const GeneratorKind& k : kinds)
            if (k.kind == code) return &k;
    return nullptr;
}

}  // namespace jov::generators
