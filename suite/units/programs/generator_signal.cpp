// The signal of one generator output: the kinds switched on, summed sample by sample and held within the output's
// range.
#include "suite/units/programs/generator_signal.h"

#include <algorithm>
#include <cmath>

namespace tv::units::generator {
namespace {

// Sine: frequency (Hz), level (peak), shift (a constant added). The sine is rotated from sample to sample and taken
// exactly again every 64 samples, which keeps it within a few ulps of the closed form at a fraction of the cost.
void Sine(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    constexpr std::size_t kExact = 64;
    const double cyclesPerSample = p[0] / rate;
    const double level = p[1], shift = p[2];
    const double step = kTwoPi * WrapCycles(cyclesPerSample);
    const double stepSin = std::sin(step), stepCos = std::cos(step);
    double& phase = state.phase[0];
    for (std::size_t block = 0; block < out.size(); block += kExact) {
        const std::size_t end = std::min(out.size(), block + kExact);
        double s = std::sin(kTwoPi * phase), c = std::cos(kTwoPi * phase);
        for (std::size_t i = block; i < end; ++i) {
            out[i] += static_cast<float>(shift + level * s);
            const double next = s * stepCos + c * stepSin;
            c = c * stepCos - s * stepSin;
            s = next;
        }
        phase = WrapCycles(phase + static_cast<double>(end - block) * cyclesPerSample);
    }
}

void AdvanceSine(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    state.phase[0] = WrapCycles(state.phase[0] + WrapCycles(static_cast<double>(samples) * p[0] / rate));
}

constexpr KindRow::Parameter kSineParameters[] = {{1, -1, 100.0}, {2, -1, 1.0}, {5, -1, 0.0}};
constexpr KindRow::Parameter kSecondSineParameters[] = {{20, -1, 100.0}, {21, -1, 1.0}, {22, -1, 0.0}};

constexpr KindRow kSineRows[] = {
    {kSine, kSineParameters, Sine, AdvanceSine},
    {kSecondSine, kSecondSineParameters, Sine, AdvanceSine},
};

}  // namespace

std::span<const KindRow> SineRows() {
    return kSineRows;
}

const KindRow* FindKind(std::int32_t kind) {
    for (const std::span<const KindRow> rows : {SineRows(), WaveRows(), PulseRows(), SourceRows()})
        for (const KindRow& row : rows)
            if (row.kind == kind) return &row;
    return nullptr;
}

GeneratorSignal::GeneratorSignal(std::vector<Voice> voices, std::shared_ptr<OutputState> state, float minLevel,
                                 float maxLevel)
    : voices_(std::move(voices)), state_(std::move(state)), minLevel_(minLevel), maxLevel_(maxLevel) {}

void GeneratorSignal::Fill(std::int64_t first, double rate, std::span<float> out) const {
    std::fill(out.begin(), out.end(), 0.0f);
    std::lock_guard lock(state_->mutex);
    if (state_->next >= 0 && first != state_->next)
        for (const Voice& voice : voices_)
            voice.row->advance(voice.parameters, rate, state_->voices[voice.row->kind], first - state_->next);
    for (const Voice& voice : voices_) {
        VoiceState& state = state_->voices[voice.row->kind];
        if (voice.row->play != nullptr)
            voice.row->play(voice.parameters, {first, rate, state_->start}, state, out);
        else
            voice.row->synthesise(voice.parameters, rate, state, out);
    }
    state_->next = first + static_cast<std::int64_t>(out.size());
    // The output stage saturates at the ends of its range, as a converter does.
    for (float& x : out)
        x = std::isnan(x) ? 0.0f : std::clamp(x, minLevel_, maxLevel_);
}

}  // namespace tv::units::generator
