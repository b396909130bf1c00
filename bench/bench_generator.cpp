// Units/Generator: the generator unit plays a sine on one generator output at 50 kHz, read in full every 100 ms of
// clock time, with a new frequency every second. One iteration is one simulated second, so the CPU time per
// iteration is the cost per simulated second; the "core" counter is that time as a share of one core (under 2 %).
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tv::server;

constexpr double kRate = 50000;
constexpr int kReadsPerSecond = 10;

void UnitsGenerator(benchmark::State& state) {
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
    for (auto [index, value] : {std::pair{126, 0.0}, {0, 1.0}, {1, 997.0}, {2, 1.0}, {5, 0.0}, {256, 0.0}, {255, 0.0}})
        unit->SetValue(index, value);

    std::vector<float> block(static_cast<std::size_t>(kRate / kReadsPerSecond));
    double frequency = 997;
    for (auto _ : state) {
        unit->SetValue(1, frequency += 1);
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
BENCHMARK(UnitsGenerator)->Name("Units/Generator")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
