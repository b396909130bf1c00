// The generator kinds as components see them: for each kind, its code at unit index 0, the superposition input that
// takes it, and its parameters in the order the component keeps them, each with the code it travels under in remote
// mode and the unit index it is written at. The stand-alone generators and the superposition read the same rows.
#pragma once

#include <cstdint>
#include <span>

namespace jov::generators {

// Bool: an int that remote mode sends as 1.0 or 0.0, whatever was stored.
enum class ParameterType { Float, Int, Text, Bool };

struct KindParameter {
    std::int32_t code;   // remote code (event 151)
    std::int32_t index;  // unit index; -1 when the parameter is kept but not written
    ParameterType type;
};

struct GeneratorKind {
    std::int32_t kind;              // written at unit index 0
    std::int32_t superpositionPin;  // the superposition's input for this kind
    std::span<const KindParameter> parameters;
    std::int32_t onCode;  // remote code of the on flag
};

// Kind codes at unit index 0.
namespace kind {
inline constexpr std::int32_t kSine = 1;
inline constexpr std::int32_t kSecondSine = 8;
inline constexpr std::int32_t kNoise = 3;
inline constexpr std::int32_t kAmplitudeModulation = 9;
inline constexpr std::int32_t kFrequencyModulation = 10;
inline constexpr std::int32_t kSaw = 11;
inline constexpr std::int32_t kRadioPulse = 2;
inline constexpr std::int32_t kLinearSweep = 4;
inline constexpr std::int32_t kLogSweep = 5;
inline constexpr std::int32_t kPulse = 6;
inline constexpr std::int32_t kFile = 7;
inline constexpr std::int32_t kInput = 12;
}  // namespace kind

// The row of a kind; null for a kind without one.
const GeneratorKind* FindKind(std::int32_t kind);

// The rows, by family, each in its own file: the sines (generator_kinds.cpp), the periodic waves and noise
// (generator_kinds_waves.cpp), the pulses and sweeps (generator_kinds_pulses.cpp), and the signals taken from
// elsewhere (generator_kinds_sources.cpp).
std::span<const GeneratorKind> SineKinds();
std::span<const GeneratorKind> WaveKinds();
std::span<const GeneratorKind> PulseKinds();
std::span<const GeneratorKind> SourceKinds();

}  // namespace jov::generators
