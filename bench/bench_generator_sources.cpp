// Units/Generator/Input and Units/Generator/File: the generator unit replays a 50 kHz channel, or plays a signal
// archive of 50 kHz over and over, on one generator output at 50 kHz, read in full every 100 ms of clock time. One
// iteration is one simulated second; the "core" counter is its CPU time as a share of one core.
#include "suite/archive/signal_archive.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tv::server;

constexpr double kRate = 50000;
constexpr int kReadsPerSecond = 10;

// Plays what `setUp` writes to the unit (after the output is chosen) and reads the output for the iterations.
template <class SetUp>
void Play(benchmark::State& state, SetUp setUp) {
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
    ChannelSpec inputSpec;
    inputSpec.name = QStringLiteral("Bench input");
    inputSpec.rate = kRate;
    server.AddChannel(device, inputSpec, MakeTone({.frequency = 997, .amplitude = 1}));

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

void UnitsGeneratorInput(benchmark::State& state) {
    Play(state, [](tv::units::UnitProgram& unit) {
        // The input is the second channel of the list, after the output.
        for (auto [index, value] : {std::pair{0, 12.0}, {43, 1.0}, {44, 0.5}, {256, 0.0}, {255, 0.0}})
            unit.SetValue(index, value);
        return true;
    });
}
BENCHMARK(UnitsGeneratorInput)->Name("Units/Generator/Input")->Unit(benchmark::kMillisecond);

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
    Play(state, [&](tv::units::UnitProgram& unit) {
        if (!written) return false;
        for (auto [index, value] : {std::pair{0, 7.0}, {70, 2.0}, {71, 1.0}})
            unit.SetValue(index, value);
        unit.SetText(72, path, 0);
        unit.SetValue(256, 0);
        unit.SetValue(255, 0);
        return true;
    });
}
BENCHMARK(UnitsGeneratorFile)->Name("Units/Generator/File")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
