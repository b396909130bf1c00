// Units/Spectra: 32 fractional-octave spectrum units, each on its own 25 kHz channel of noise, in third-octave bands
// with all statistics, a result every 100 ms. The units compute on their workers, off the calling thread; one
// iteration is one simulated second, and the CPU time of the whole process per iteration is the cost per simulated
// second, so the "core" counter (that time as a share of one core) below 1 keeps up with real time on one core.
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tv::server;

constexpr int kUnits = 32;
constexpr double kRate = 25000;
constexpr int kStepMs = 25;

void UnitsSpectra(benchmark::State& state) {
    tv::Clock::SetManual(true);
    Server& server = Server::Instance();
    server.Reset();
    server.SetSimulatedDevice(false);
    const std::int32_t device = server.AddDevice({QStringLiteral("Bench device"), 42, 1, 0});
    tv::units::LoadSuitePrograms();
    std::vector<tv::units::UnitProgramPtr> units;
    for (int i = 0; i < kUnits; ++i) {
        ChannelSpec spec;
        spec.name = QStringLiteral("Bench %1").arg(i);
        spec.rate = kRate;
        server.AddChannel(device, spec, MakeNoise(static_cast<std::uint64_t>(i + 1), 1.0));
        auto unit = tv::units::UnitRegistry::Create(QStringLiteral("FractionalOctaveSpectrum"));
        if (unit == nullptr) {
            state.SkipWithError("no spectrum unit");
            return;
        }
        unit->Start(0);
        for (auto [index, value] : {std::pair{0, double(i)},
                                    {1, 1.0},
                                    {8, 1.0},
                                    {10, 1.0},
                                    {11, 1.0},
                                    {12, 1.0},
                                    {2, 100.0},
                                    {16, 0.0},
                                    {255, 0.0}})
            unit->SetValue(index, value);
        units.push_back(std::move(unit));
    }
    const auto second = [] {
        for (int t = 0; t < 1000; t += kStepMs) {
            tv::Clock::Advance(kStepMs);
        }
    };
    second();
    for (auto _ : state)
        second();
    state.counters["core"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    units.clear();
}
BENCHMARK(UnitsSpectra)->Name("Units/Spectra")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
