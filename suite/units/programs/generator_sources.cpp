// The signals taken from elsewhere that the generator unit plays: another channel of the server, and a signal
// archive. Both are played at the output's own sample times, so neither depends on when the output is read.
#include "suite/server/server.h"
#include "suite/units/programs/generator_signal.h"
#include "suite/units/programs/signal_files.h"

#include <algorithm>
#include <cmath>

namespace tv::units::generator {
namespace {

using server::Server;

// A position that lies this close to a sample takes the sample itself.
constexpr double kOnSample = 1e-6;

// ---- Input: another channel, times a gain ----

// Parameters: the channel's id (the unit takes the channel's position in the server's list and keeps its id), gain.
enum InputParameter { kInputChannel, kInputGain };
constexpr std::int32_t kInputChannelIndex = 43, kInputChannelAlias = 35;

// The id of the channel at a position of the server's list; 0 for none and for a generator output, whose samples are
// made while the output's own are (replaying one could wait on itself).
double TakeInput(std::int32_t index, double value, const QString&) {
    if (index != kInputChannelIndex && index != kInputChannelAlias) return value;
    if (value < 0 || value > 1e9) return 0;
    auto channel = Server::Instance().ChannelAt(static_cast<std::int32_t>(value));
    if (channel == nullptr || channel->Spec().type == server::ChannelType::GeneratorOutput) return 0;
    return channel->Id();
}

// The output replays the input this much later, so that a channel written in blocks (a virtual channel, every
// 100 ms or so) has its samples by the time the output plays them.
constexpr double kInputDelay = 0.25;  // seconds

// The input's samples at the output's sample times less the delay, linearly interpolated between the input's
// samples; where the input has no sample (not yet, or no longer held) the output is silent.
void PlayInput(const Parameters& p, const BlockTiming& at, VoiceState&, std::span<float> out) {
    const auto id = static_cast<std::int32_t>(p[kInputChannel]);
    if (id == 0) return;
    Server& server = Server::Instance();
    auto channel = server.ChannelById(id);
    if (channel == nullptr || channel->Spec().type == server::ChannelType::GeneratorOutput) return;
    const double gain = p[kInputGain];
    const double rate = channel->Spec().rate, start = channel->StartTime();
    const std::int64_t now = server.NowMs();
    const double newestTime = channel->Time(now);
    if (newestTime < 0) return;
    const std::int64_t newest = std::llround((newestTime - start) * rate);
    const auto position = [&](std::size_t i) {
        const double t =
            at.start + static_cast<double>(at.first + static_cast<std::int64_t>(i)) / at.rate - kInputDelay;
        return (t - start) * rate;
    };

    constexpr std::size_t kPiece = 1024;
    thread_local std::vector<float> samples;
    for (std::size_t begin = 0; begin < out.size(); begin += kPiece) {
        const std::size_t end = std::min(out.size(), begin + kPiece);
        std::int64_t a = static_cast<std::int64_t>(std::floor(position(begin) + kOnSample));
        std::int64_t b = std::min(newest, static_cast<std::int64_t>(std::ceil(position(end - 1) - kOnSample)));
        a = std::max({a, std::int64_t{0}, b - server::kHistoryLength + 1});
        if (b < a) continue;
        samples.resize(static_cast<std::size_t>(b - a + 1));
        if (channel->Read(0, start + static_cast<double>(b) / rate, static_cast<std::int32_t>(b - a + 1), samples,
                          now) != server::kReadOk)
            continue;
        for (std::size_t i = begin; i < end; ++i) {
            const double q = position(i);
            const auto k = static_cast<std::int64_t>(std::floor(q + kOnSample));
            if (k < a || k > b) continue;
            const double fraction = q - static_cast<double>(k);
            double v = samples[static_cast<std::size_t>(k - a)];
            if (fraction > kOnSample && k < b) v += fraction * (samples[static_cast<std::size_t>(k - a + 1)] - v);
            out[i] += static_cast<float>(gain * v);
        }
    }
}

void AdvanceInput(const Parameters&, double, VoiceState&, std::int64_t) {}

// ---- File: a signal archive, times a gain, once or over and over ----

// Parameters: gain, cycle flag, the file (the unit takes its path and keeps a number that stands for it).
enum FileParameter { kFileGain, kFileCycle, kFileHandle };
constexpr std::int32_t kFileNameIndex = 72;
// What the file voice keeps: the position in the file's samples, the output sample it expects next (any other
// means it was off in between, and it begins again), and the file it plays.
enum FileState { kPosition, kExpected, kPlaying };

double TakeFile(std::int32_t index, double value, const QString& text) {
    return index == kFileNameIndex ? SignalFiles::Instance().Take(text) : value;
}

// Where the file stands after `samples` more output samples; past the end it stays there unless it repeats.
double Moved(double position, double samples, double step, std::int64_t count, bool cyclic) {
    position += samples * step;
    if (position >= static_cast<double>(count) && cyclic) position = std::fmod(position, static_cast<double>(count));
    return position;
}

// The file's samples at the output's rate (linear interpolation when the rates differ), from its beginning whenever
// the voice was off or the file changed; after the end, silence or the beginning again.
void PlayFile(const Parameters& p, const BlockTiming& at, VoiceState& state, std::span<float> out) {
    double& position = state.phase[kPosition];
    if (state.phase[kExpected] != static_cast<double>(at.first) || state.phase[kPlaying] != p[kFileHandle])
        position = 0;
    state.phase[kExpected] = static_cast<double>(at.first + static_cast<std::int64_t>(out.size()));
    state.phase[kPlaying] = p[kFileHandle];
    const std::shared_ptr<SignalFile> file = SignalFiles::Instance().Find(p[kFileHandle]);
    if (file == nullptr) return;
    const std::int64_t count = file->Count();
    const double step = file->Rate() / at.rate, gain = p[kFileGain];
    const bool cyclic = p[kFileCycle] != 0;
    if (count <= 0 || !std::isfinite(step) || step <= 0) return;
    std::lock_guard lock(file->mutex);
    for (float& x : out) {
        if (position >= static_cast<double>(count)) break;  // ended, not repeating
        const auto k = static_cast<std::int64_t>(std::floor(position + kOnSample));
        const double fraction = position - static_cast<double>(k);
        double v = file->At(std::min(k, count - 1));
        if (fraction > kOnSample) {
            const std::int64_t after = k + 1 < count ? k + 1 : (cyclic ? 0 : -1);
            if (after >= 0) v += fraction * (file->At(after) - v);
        }
        x += static_cast<float>(gain * v);
        position = Moved(position, 1, step, count, cyclic);
    }
    if (position >= static_cast<double>(count) && cyclic) position = 0;
}

void AdvanceFile(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    state.phase[kExpected] += static_cast<double>(samples);
    if (const std::shared_ptr<SignalFile> file = SignalFiles::Instance().Find(p[kFileHandle]))
        state.phase[kPosition] = Moved(state.phase[kPosition], static_cast<double>(samples), file->Rate() / rate,
                                       file->Count(), p[kFileCycle] != 0);
}

// Gain, cycle and file: the stand-alone file generator and the superposition write them at the same indices. The
// input's channel and gain arrive at 43 and 44 from the stand-alone input generator, at 35 and 36 from the
// superposition.
constexpr KindRow::Parameter kFileParameters[] = {{70, -1, 1.0}, {71, -1, 1.0}, {kFileNameIndex, -1, 0.0}};
constexpr KindRow::Parameter kInputParameters[] = {{kInputChannelIndex, kInputChannelAlias, 0.0}, {44, 36, 1.0}};

void NoSynthesis(const Parameters&, double, VoiceState&, std::span<float>) {}

constexpr KindRow kSourceRows[] = {
    {kFile, kFileParameters, NoSynthesis, AdvanceFile, TakeFile, PlayFile},
    {kInput, kInputParameters, NoSynthesis, AdvanceInput, TakeInput, PlayInput},
};

}  // namespace

std::span<const KindRow> SourceRows() {
    return kSourceRows;
}

}  // namespace tv::units::generator
