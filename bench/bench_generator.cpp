// Units/Generator and its kinds: the generator unit plays a sine, a pulse train, radio pulses, a sweep, a replayed
// 50 kHz channel or a signal archive played over and over on one generator output at 50 kHz, read in full every
// 100 ms of clock time. One iteration is one simulated second, so the CPU time per iteration is the cost per
// simulated second; the "core" counter is that time as a share of one core (under 2 % for the sine).
#include "suite/archive/signal_archive.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace tv::server;
using tv::units::UnitProgram;
using Writes = std::vector<std::pair<std::int32_t, double>>;

constexpr double kRate = 50000;
constexpr int kReadsPerSecond = 10;

void Write(UnitProgram& unit, const Writes& writes) {
    for (auto [index, value] : writes)
        unit.SetValue(index, value);
}

// Plays what `setUp` writes to the unit after the output is chosen (false when the signal cannot be set up), with
// what `everySecond` changes before each simulated second, and reads the output for the iterations. The server has
// the output and, with `withInput`, a 997 Hz tone on a second channel.
void Play(benchmark::State& state, const std::function<bool(UnitProgram&)>& setUp,
          const std::function<void(UnitProgram&)>& everySecond, bool withInput = false) {
    tv::Clock::SetManual(true);
    Server& server = Server::Instance();
    server.Reset();
    server.SetSimulatedDevice(false);
    const std::int32_t device = server.AddDevice({QStringLiteral("Bench converter"), 42, 1, 0});
    ChannelSpec spec;
    spec.name = QStringLiteral("Bench output");
    spec.rate = kRate;
    spec.type = ChannelType::GeneratorOutput;
    const auto channel = server.ChannelById(server.AddChannel(device, spec, MakeSilence()));
    if (withInput) {
        ChannelSpec inputSpec;
        inputSpec.name = QStringLiteral("Bench input");
        inputSpec.rate = kRate;
        server.AddChannel(device, inputSpec, MakeTone({.frequency = 997, .amplitude = 1}));
    }

    tv::units::LoadSuitePrograms();
    auto unit = tv::units::UnitRegistry::Create(QStringLiteral("Generator"));
    if (unit == nullptr || channel == nullptr) {
        state.SkipWithError("no generator unit or output");
        return;
    }
    unit->Start(0);
    unit->SetValue(126, 0);
    if (!setUp(*unit)) {
        state.SkipWithError("the signal could not be set up");
        return;
    }

    std::vector<float> block(static_cast<std::size_t>(kRate / kReadsPerSecond));
    for (auto _ : state) {
        if (everySecond) everySecond(*unit);
        for (int i = 0; i < kReadsPerSecond; ++i) {
            tv::Clock::Advance(1000 / kReadsPerSecond);
            const std::int64_t now = server.NowMs();
            channel->Read(0, channel->Time(now), static_cast<std::int32_t>(block.size()), block, now);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["core"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    unit.reset();
    tv::units::WaitForIdle();
}

// A sine of 997 Hz and amplitude 1, one hertz higher every second.
void UnitsGenerator(benchmark::State& state) {
    double frequency = 997;
    Play(
        state,
        [](UnitProgram& unit) {
            Write(unit, {{0, 1.0}, {1, 997.0}, {2, 1.0}, {5, 0.0}, {256, 0.0}, {255, 0.0}});
            return true;
        },
        [&](UnitProgram& unit) { unit.SetValue(1, frequency += 1); });
}
BENCHMARK(UnitsGenerator)->Name("Units/Generator")->Unit(benchmark::kMillisecond);

// The signal of `kind` with its `writes`, where the parameter `changed` grows from `value` by a ten-thousandth every
// second.
void PlayKind(benchmark::State& state, std::int32_t kind, const Writes& writes, std::int32_t changed, double value) {
    Play(
        state,
        [&](UnitProgram& unit) {
            unit.SetValue(0, kind);
            Write(unit, writes);
            unit.SetValue(256, 0);
            unit.SetValue(255, 0);
            return true;
        },
        [&](UnitProgram& unit) { unit.SetValue(changed, value *= 1.0001); });
}

void Pulse(benchmark::State& state) {
    PlayKind(state, 6, {{16, 997}, {17, 1}, {18, 0}, {19, 4}}, 16, 997);
}
void RadioPulse(benchmark::State& state) {
    PlayKind(state, 2, {{8, 5000}, {9, 1}, {10, 50}, {11, 20}}, 8, 5000);
}
void LinearSweep(benchmark::State& state) {
    PlayKind(state, 4, {{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 5000}}, 2, 1);
}
void LogSweep(benchmark::State& state) {
    PlayKind(state, 5, {{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 300}}, 2, 1);
}
BENCHMARK(Pulse)->Name("Units/Generator/Pulse")->Unit(benchmark::kMillisecond);
BENCHMARK(RadioPulse)->Name("Units/Generator/RadioPulse")->Unit(benchmark::kMillisecond);
BENCHMARK(LinearSweep)->Name("Units/Generator/LinearSweep")->Unit(benchmark::kMillisecond);
BENCHMARK(LogSweep)->Name("Units/Generator/LogSweep")->Unit(benchmark::kMillisecond);

void UnitsGeneratorInput(benchmark::State& state) {
    Play(
        state,
        [](UnitProgram& unit) {
            // The input is the second channel of the list, after the output.
            Write(unit, {{0, 12.0}, {43, 1.0}, {44, 0.5}, {256, 0.0}, {255, 0.0}});
            return true;
        },
        {}, true);
}
BENCHMARK(UnitsGeneratorInput)->Name("Units/Generator/Input")->Unit(benchmark::kMillisecond);

// 3.3 s of a sawtooth at 50 kHz in an archive.
void UnitsGeneratorFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.ana"));
    std::vector<float> samples(static_cast<std::size_t>(kRate * 3.3));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 1000) / 1000.0f;
    tv::archive::ArchiveWriter writer;
    tv::archive::ArchiveParams params;
    params.frequency = QString::number(kRate);
    params.format = QString::fromUtf16(tv::archive::kFloatFormat);
    const bool written = writer.Open(path) && writer.Append(samples) && writer.Finish(params);
    Play(
        state,
        [&](UnitProgram& unit) {
            if (!written) return false;
            Write(unit, {{0, 7.0}, {70, 2.0}, {71, 1.0}});
            unit.SetText(72, path, 0);
            unit.SetValue(256, 0);
            unit.SetValue(255, 0);
            return true;
        },
        {}, true);
}
BENCHMARK(UnitsGeneratorFile)->Name("Units/Generator/File")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
