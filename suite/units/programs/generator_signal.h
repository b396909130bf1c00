// What the generator unit plays on one generator output: the kinds that are switched on, each with its parameters,
// summed sample by sample and held within the output's range. The kinds are rows of one table; a kind's row names the
// unit indices its parameters arrive at and the function that synthesises it. A signal is an immutable snapshot of the
// settings; the phases live in a state that the snapshots of one output share, so a change of settings continues every
// waveform from the sample where the previous snapshot stopped.
#pragma once

#include "suite/server/source.h"

#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tv::units::generator {

// Signal kinds as the unit numbers them at index 0.
enum Kind : std::int32_t {
    kSine = 1,
    kRadioPulse = 2,
    kNoise = 3,
    kLinearSweep = 4,
    kLogSweep = 5,
    kPulse = 6,
    kFile = 7,
    kSecondSine = 8,
    kAmplitudeModulation = 9,
    kFrequencyModulation = 10,
    kSaw = 11,
    kInput = 12,
    kBarker = 13,
};
inline constexpr std::int32_t kKindCount = 14;  // codes 0 .. 13

// What a kind keeps from block to block: phases in cycles, wrapped into [0, 1), or whatever else its row keeps there.
struct VoiceState {
    std::array<double, 4> phase{};
};

inline constexpr std::size_t kMaxParameters = 8;
using Parameters = std::array<double, kMaxParameters>;

// Where a block of the output lies in time, for kinds that play what lies outside the unit.
struct BlockTiming {
    std::int64_t first;  // the block's first sample
    double rate;         // the output's rate, Hz
    double start;        // server time of the output's sample 0, seconds
};

struct KindRow {
    std::int32_t kind;
    // The unit index of each parameter in the order `synthesise` reads them; a second index where another writer
    // (the superposition) puts the same parameter elsewhere, else -1.
    struct Parameter {
        std::int32_t index;
        std::int32_t alias;
        double initial;
    };
    std::span<const Parameter> parameters;
    // Adds the kind's samples to `out`, carrying the state on.
    void (*synthesise)(const Parameters& p, double rate, VoiceState& state, std::span<float> out);
    // Moves the state on by `samples` without producing them (a gap the output skipped).
    void (*advance)(const Parameters& p, double rate, VoiceState& state, std::int64_t samples);
    // For kinds whose parameters name something outside the unit (a channel, a file): turns what arrives at an index,
    // its number and its text, into the number kept. Null: the number is kept as it comes.
    double (*take)(std::int32_t index, double value, const QString& text) = nullptr;
    // For kinds that play what lies outside the unit: used in place of `synthesise`, knowing where the block lies.
    void (*play)(const Parameters& p, const BlockTiming& at, VoiceState& state, std::span<float> out) = nullptr;
};

// The row of a kind, or null for a kind the unit does not play.
const KindRow* FindKind(std::int32_t kind);

// The rows, by family, each in its own file: the sines (generator_signal.cpp), the periodic waves and noise
// (generator_waves.cpp), the pulses and sweeps (generator_pulses.cpp), and the signals taken from elsewhere
// (generator_sources.cpp).
std::span<const KindRow> SineRows();
std::span<const KindRow> WaveRows();
std::span<const KindRow> PulseRows();
std::span<const KindRow> SourceRows();

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// A phase in cycles, wrapped into [0, 1).
inline double WrapCycles(double cycles) {
    return cycles - std::floor(cycles);
}

// One kind switched on, with its parameters.
struct Voice {
    const KindRow* row = nullptr;
    Parameters parameters{};
};

// The phases of one output, shared by the snapshots played on it.
class OutputState {
public:
    std::mutex mutex;
    std::int64_t next = -1;  // the sample that follows the last one made; -1 before the first
    double start = 0;        // server time of the output's sample 0, seconds
    std::array<VoiceState, kKindCount> voices{};
};

class GeneratorSignal final : public server::Source {
public:
    GeneratorSignal(std::vector<Voice> voices, std::shared_ptr<OutputState> state, float minLevel, float maxLevel);
    void Fill(std::int64_t first, double rate, std::span<float> out) const override;

private:
    std::vector<Voice> voices_;
    std::shared_ptr<OutputState> state_;
    float minLevel_, maxLevel_;
};

}  // namespace tv::units::generator
