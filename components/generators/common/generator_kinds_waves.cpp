// The periodic waves and noise, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {
namespace {

using T = ParameterType;

// Carrier frequency, modulation frequency, level, depth.
constexpr KindParameter kAmplitudeModulation[] = {
    {41, 23, T::Float}, {42, 25, T::Float}, {40, 24, T::Float}, {43, 26, T::Float}};
constexpr KindParameter kFrequencyModulation[] = {
    {46, 27, T::Float}, {47, 29, T::Float}, {45, 28, T::Float}, {48, 30, T::Float}};
// Frequency, level, shift, cyclic, saw type: the order remote mode sends them in (the full write takes the type
// before the cyclic flag).
constexpr KindParameter kSaw[] = {
    {51, 31, T::Float}, {50, 32, T::Float}, {52, 33, T::Float}, {54, 35, T::Bool}, {53, 34, T::Int}};
// Start frequency, end frequency, level, noise type.
constexpr KindParameter kNoise[] = {{12, 13, T::Float}, {13, 14, T::Float}, {10, 12, T::Float}, {11, 15, T::Int}};

constexpr GeneratorKind kKinds[] = {
    {kind::kAmplitudeModulation, 10, kAmplitudeModulation, 44},
    {kind::kFrequencyModulation, 11, kFrequencyModulation, 49},
    {kind::kSaw, 12, kSaw, 55},
    {kind::kNoise, 4, kNoise, 14},
};

}  // namespace

std::span<const GeneratorKind> WaveKinds() {
    return kKinds;
}

}  // namespace jov::generators
