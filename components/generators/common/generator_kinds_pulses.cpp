// The pulses and sweeps, as the generator components write them.
#include "components/generators/common/generator_kinds.h"

namespace jov::generators {
namespace {

using T = ParameterType;

// Frequency, level, shift, porosity.
constexpr KindParameter kPulse[] = {{27, 16, T::Float}, {28, 17, T::Float}, {29, 18, T::Float}, {30, 19, T::Float}};
// Fill frequency, following frequency, level, duration in periods, cyclic (kept, never written).
constexpr KindParameter kRadioPulse[] = {
    {4, 8, T::Float}, {5, 10, T::Float}, {6, 9, T::Float}, {7, 11, T::Float}, {8, -1, T::Bool}};
// Start and end frequency, level, rate, cyclic; the duration at index 7 is computed by the full write.
constexpr KindParameter kLinearSweep[] = {
    {17, 1, T::Float}, {18, 6, T::Float}, {15, 2, T::Float}, {19, 4, T::Float}, {16, 3, T::Bool}};
constexpr KindParameter kLogSweep[] = {
    {23, 1, T::Float}, {24, 6, T::Float}, {21, 2, T::Float}, {25, 4, T::Float}, {22, 3, T::Bool}};

constexpr GeneratorKind kKinds[] = {
    {kind::kPulse, 7, kPulse, 31},
    {kind::kRadioPulse, 3, kRadioPulse, 9},
    {kind::kLinearSweep, 5, kLinearSweep, 20},
    {kind::kLogSweep, 6, kLogSweep, 26},
};

}  // namespace

std::span<const GeneratorKind> PulseKinds() {
    return kKinds;
}

}  // namespace jov::generators
