// The generator unit on a bench converter's one output at 50 kHz, with a 50 kHz tone on the converter's input channel
// (the second of the list, after the output), read in full every 100 ms of clock time. One iteration is one
// simulated second, so the CPU time per iteration is the cost per simulated second; the "core" counter is that time
// as a share of one core.
#pragma once

#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/clock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bench_generator {

inline constexpr double kRate = 50000;
inline constexpr int kReadsPerSecond = 10;

// `setUp(unit)` writes the signal after the output is chosen, false when it could not; `step(unit)` comes before
// each simulated second.
template <class SetUp, class Step>
void Play(benchmark::State& state, SetUp setUp, Step step) {
    using namespace tv::server;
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
        step(*unit);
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
}

// The kind, its parameters, then both switched on.
inline bool Switch(tv::units::UnitProgram& unit, double kind,
                   std::initializer_list<std::pair<std::int32_t, double>> parameters) {
    unit.SetValue(0, kind);
    for (auto [index, value] : parameters)
        unit.SetValue(index, value);
    unit.SetValue(256, 0);
    unit.SetValue(255, 0);
    return true;
}

}  // namespace bench_generator
