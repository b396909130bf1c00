// Units/Generator/<kind>: the generator unit plays a pulse train, radio pulses or a sweep on one generator output at
// 50 kHz, read in full every 100 ms of clock time, with a parameter changed every second. One iteration is one
// simulated second; the "core" counter is its CPU time as a share of one core.
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

using namespace tv::server;

constexpr double kRate = 50000;
constexpr int kReadsPerSecond = 10;

struct Setup {
    std::vector<std::pair<std::int32_t, double>> writes;  // after the kind
    std::int32_t changed;                                 // the index changed every second
    double value;
};

void Play(benchmark::State& state, std::int32_t kind, const Setup& setup) {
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

    tv::units::LoadSuitePrograms();
    auto unit = tv::units::UnitRegistry::Create(QStringLiteral("Generator"));
    if (unit == nullptr || channel == nullptr) {
        state.SkipWithError("no generator unit or output");
        return;
    }
    unit->Start(0);
    unit->SetValue(126, 0);
    unit->SetValue(0, kind);
    for (auto [index, value] : setup.writes)
        unit->SetValue(index, value);
    unit->SetValue(256, 0);
    unit->SetValue(255, 0);

    std::vector<float> block(static_cast<std::size_t>(kRate / kReadsPerSecond));
    double value = setup.value;
    for (auto _ : state) {
        unit->SetValue(setup.changed, value *= 1.0001);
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

void Pulse(benchmark::State& state) {
    Play(state, 6, {{{16, 997}, {17, 1}, {18, 0}, {19, 4}}, 16, 997});
}
void RadioPulse(benchmark::State& state) {
    Play(state, 2, {{{8, 5000}, {9, 1}, {10, 50}, {11, 20}}, 8, 5000});
}
void LinearSweep(benchmark::State& state) {
    Play(state, 4, {{{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 5000}}, 2, 1});
}
void LogSweep(benchmark::State& state) {
    Play(state, 5, {{{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 300}}, 2, 1});
}
BENCHMARK(Pulse)->Name("Units/Generator/Pulse")->Unit(benchmark::kMillisecond);
BENCHMARK(RadioPulse)->Name("Units/Generator/RadioPulse")->Unit(benchmark::kMillisecond);
BENCHMARK(LinearSweep)->Name("Units/Generator/LinearSweep")->Unit(benchmark::kMillisecond);
BENCHMARK(LogSweep)->Name("Units/Generator/LogSweep")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
