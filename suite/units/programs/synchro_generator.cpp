// The synchronous-generator unit: plays up to twenty generators together, each on the generator output its DAC
// channel names (counted from 0 among the server's generator outputs), several on one output summed. Every signal is
// a closed form of the output's sample time, so generators started together stay in step. Written values take effect
// when a batch is applied (256); generation is on from the start, and 127 and 255 switch it off and on.
//
// What each kind plays, with the levels of the sine, sweep and radio pulse taken as RMS (the peak is level × √2):
// - sine: offset + peak · sin(2π f t + phase), f the common frequency;
// - pulse: offset, and offset + amplitude for the duty's fraction of each period from the phase on, f the common
//   frequency;
// - sweep: peak · sin of a frequency that rises from the start to the end frequency by equal octaves per second over
//   the duration, again and again (from the end to the start when inverted);
// - radio pulse: offset, plus bursts of `periods` fill periods at the repetition frequency, each beginning at the
//   carrier's phase 0; between bursts the carrier goes on at the additional level, shifted by the additional phase;
// - signal file: the samples of a signal archive times the coefficient, from the moment the batch was applied: silent
//   for the delay (s), then from the start time (s into the file) on, at 1 / (1 − compression / 100) times the file's
//   own pace (so a compression of 50 % halves its length and a negative one stretches it), interpolated linearly at
//   the output's sample times; after the end silent, or from the beginning again when it cycles. The name is
//   resolved against the current folder, as every file-name setting is.
#include "platform/files/paths.h"
#include "suite/clients/synchro_generator_unit.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/signal_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace tv::units {
namespace {

namespace sg = synchro;
using server::Server;

constexpr int kSlots = 20;
constexpr double kTwoPi = 2 * std::numbers::pi;

// One generator's settings, by the unit's numbers.
struct Slot {
    std::int32_t channel = 0;
    std::int32_t kind = 0;
    std::map<std::int32_t, double> values;

    double Value(std::int32_t index, double fallback = 0) const {
        const auto found = values.find(index);
        return found != values.end() ? found->second : fallback;
    }
};

double Fraction(double x) {
    return x - std::floor(x);
}

// One generator as played: its kind, the common frequency and its values, fixed when the batch was applied, and for
// a signal file the file and the output time (s) at which it was applied.
struct Voice {
    std::int32_t kind;
    double frequency;
    Slot slot;
    std::shared_ptr<SignalFile> file = nullptr;
    double applied = 0;

    double At(double t) const {
        const double sqrt2 = std::numbers::sqrt2;
        switch (kind) {
            case 0: {
                const double peak = slot.Value(sg::kSinusLevel, 1) * sqrt2;
                return slot.Value(sg::kSinusOffset) +
                       peak * std::sin(kTwoPi * (Fraction(frequency * t) + slot.Value(sg::kSinusPhase) / 360));
            }
            case 1: {
                const double cycle = Fraction(frequency * t - slot.Value(sg::kPulsePhase) / 360);
                const bool high = cycle < slot.Value(sg::kPulseDuty, 0.5);
                return slot.Value(sg::kPulseOffset) + (high ? slot.Value(sg::kPulseAmplitude, 1) : 0.0);
            }
            case 2:
                return File(t);
            case 3:
                return Sweep(t);
            case 4:
                return RadioPulse(t);
            default:
                return 0;
        }
    }

    double Sweep(double t) const {
        double from = slot.Value(sg::kSweepStart, 1), to = slot.Value(sg::kSweepEnd, 10);
        const double duration = slot.Value(sg::kSweepDuration, 10);
        const double peak = slot.Value(sg::kSweepLevel, 1) * std::numbers::sqrt2;
        if (slot.Value(sg::kSweepInversion) != 0) std::swap(from, to);
        if (!(from > 0) || !(to > 0) || !(duration > 0)) return 0;
        const double tau = t - duration * std::floor(t / duration);
        const double octavesPerSecond = std::log2(to / from) / duration;
        // The phase in cycles: the integral of from · 2^(k τ).
        const double cycles = octavesPerSecond == 0 ? from * tau
                                                    : from * (std::exp2(octavesPerSecond * tau) - 1) /
                                                          (octavesPerSecond * std::numbers::ln2);
        return peak * std::sin(kTwoPi * Fraction(cycles));
    }

    double File(double t) const {
        if (file == nullptr) return 0;
        const double pace = 1 / (1 - slot.Value(sg::kFileCompression) / 100);
        const double elapsed = t - applied - slot.Value(sg::kFileDelay);
        const double seconds = elapsed * pace + slot.Value(sg::kFileStartTime);
        const std::int64_t count = file->Count();
        if (!std::isfinite(seconds) || !(pace > 0) || elapsed < 0 || seconds < 0 || count <= 0) return 0;
        double position = seconds * file->Rate();
        const bool cyclic = slot.Value(sg::kFileCycle) != 0;
        if (position >= static_cast<double>(count)) {
            if (!cyclic) return 0;
            position = std::fmod(position, static_cast<double>(count));
        }
        const auto k = static_cast<std::int64_t>(position);
        const double fraction = position - static_cast<double>(k);
        std::lock_guard lock(file->mutex);
        double v = file->At(k);
        if (fraction > 0) {
            const std::int64_t after = k + 1 < count ? k + 1 : (cyclic ? 0 : -1);
            v += after >= 0 ? fraction * (file->At(after) - v) : 0.0;
        }
        return slot.Value(sg::kFileCoefficient, 1) * v;
    }

    double RadioPulse(double t) const {
        const double fill = slot.Value(sg::kRadioFill, 100), repetition = slot.Value(sg::kRadioRepetition, 10);
        const double periods = slot.Value(sg::kRadioPeriods, 1);
        if (!(fill > 0) || !(repetition > 0)) return slot.Value(sg::kRadioOffset);
        const double period = 1 / repetition;
        const double tau = t - period * std::floor(t / period);
        const double carrier = Fraction(fill * tau);
        const bool inBurst = tau < periods / fill;
        const double level = inBurst ? slot.Value(sg::kRadioLevel, 1) : slot.Value(sg::kRadioAddLevel);
        const double phase = inBurst ? 0.0 : slot.Value(sg::kRadioAddPhase) / 360;
        return slot.Value(sg::kRadioOffset) + level * std::numbers::sqrt2 * std::sin(kTwoPi * (carrier + phase));
    }
};

class SynchroSignal final : public server::Source {
public:
    SynchroSignal(std::vector<Voice> voices, float minLevel, float maxLevel)
        : voices_(std::move(voices)), minLevel_(minLevel), maxLevel_(maxLevel) {}

    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(first + static_cast<std::int64_t>(i)) / rate;
            double x = 0;
            for (const Voice& voice : voices_)
                x += voice.At(t);
            // The output stage saturates at the ends of its range, as a converter does.
            out[i] = std::isfinite(x) ? std::clamp(static_cast<float>(x), minLevel_, maxLevel_) : 0.0f;
        }
    }

private:
    std::vector<Voice> voices_;
    float minLevel_, maxLevel_;
};

// The generator output at a position among them, or null.
std::shared_ptr<server::Channel> GeneratorAt(std::int32_t generator) {
    Server& server = Server::Instance();
    std::int32_t n = 0;
    for (std::int32_t position = 0, count = server.ChannelCount(); position < count; ++position) {
        auto channel = server.ChannelAt(position);
        if (channel == nullptr || channel->Spec().type != server::ChannelType::GeneratorOutput) continue;
        if (n++ == generator) return channel;
    }
    return nullptr;
}

class SynchroGenerator final : public UnitProgram {
public:
    ~SynchroGenerator() override { Silence(); }

private:
    void OnParameter(std::int32_t index) override {
        const double value = Parameters().Value(index);
        switch (index) {
            case sg::kCount:
                if (std::isfinite(value)) count_ = std::clamp(TruncateToInt32Saturated(value), 0, kSlots);
                return;
            case sg::kFrequency:
                if (std::isfinite(value)) frequency_ = value;
                return;
            case sg::kSlot:
                if (std::isfinite(value)) slot_ = std::clamp(TruncateToInt32Saturated(value), 0, kSlots - 1);
                return;
            case sg::kChannel:
                if (std::isfinite(value)) slots_[slot_].channel = TruncateToInt32(value);
                return;
            case sg::kKind:
                if (std::isfinite(value)) slots_[slot_].kind = TruncateToInt32(value);
                return;
            case sg::kOn:
            case sg::kOff:
                on_ = index == sg::kOn;
                Publish();
                return;
            case sg::kApply:
                Publish();
                return;
            case sg::kFileName:
                slots_[slot_].values[index] =
                    SignalFiles::Instance().Take(tv::MakeFullPath(Parameters().Text(sg::kFileName)));
                return;
            default:
                if (std::isfinite(value)) slots_[slot_].values[index] = value;
                return;
        }
    }

    // Nothing to answer: the outputs are the result.
    void Compute(const UnitParameters&, UnitOutput&, std::stop_token) override {}

    void Publish() {
        std::map<std::int32_t, std::vector<Voice>> outputs;
        if (on_)
            for (int s = 0; s < count_; ++s)
                outputs[slots_[s].channel].push_back({slots_[s].kind, frequency_, slots_[s]});
        Silence();
        for (auto& [generator, voices] : outputs) {
            auto channel = GeneratorAt(generator);
            if (channel == nullptr) continue;  // no such output: its generators play nowhere
            const double now = std::max(0.0, channel->Time(Server::Instance().NowMs()) - channel->StartTime());
            for (Voice& voice : voices) {
                voice.applied = now;
                if (voice.kind == 2) voice.file = SignalFiles::Instance().Find(voice.slot.Value(sg::kFileName));
            }
            Server::Instance().SetGeneratorSignal(
                generator,
                std::make_shared<SynchroSignal>(std::move(voices), channel->Spec().minLevel, channel->Spec().maxLevel));
            playing_.push_back(generator);
        }
    }

    void Silence() {
        for (std::int32_t generator : playing_)
            Server::Instance().SetGeneratorSignal(generator, nullptr);
        playing_.clear();
    }

    std::array<Slot, kSlots> slots_{};
    int count_ = 0;
    int slot_ = 0;
    double frequency_ = 1;
    bool on_ = true;
    std::vector<std::int32_t> playing_;
};

const ProgramRegistration<SynchroGenerator> registration(QString::fromLatin1(sg::kProgramName));

}  // namespace
}  // namespace tv::units
