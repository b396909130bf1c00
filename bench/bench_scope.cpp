// The multichannel oscilloscope on its run screen with 60 channels of 25 kHz: one second of signal (ten ticks of
// 100 ms, each reading a block of one second from every channel and drawing the chart) against one second of one
// core. The counter "realtime" is the seconds of signal shown per second of processor time: above 1 it keeps up.
#include "tests/support/rig.h"
#include "tests/support/server_channels.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kChannels = 60;
constexpr double kRate = 25000;
constexpr int kTicksPerSecond = 10;

void Scope(benchmark::State& state) {
    auto& server = tv::server::Server::Instance();
    server.Reset();
    QString list;
    for (int i = 0; i < kChannels; ++i) {
        tv::server::ChannelSpec spec;
        spec.name = QStringLiteral("Канал %1").arg(i + 1);
        spec.unit = QStringLiteral("В");
        spec.rate = kRate;
        server.AddTestChannel(spec, tv::server::MakeTone({.frequency = 10.0 + i, .amplitude = 1.0 + i}));
        list += spec.name + u';';
    }
    rig::Rig rig;
    rig::Instance* scope = rig.Create(u"JOV.MultiOsc.1", true);
    if (scope == nullptr) {
        state.SkipWithError("no oscilloscope");
        return;
    }
    tv::CDOstrel client;
    client.Create(nullptr, nullptr, 1700, {}, false);
    client.Connect();
    rig::PushServerChannels(*scope, client);
    scope->Set(u"Width", std::uint32_t{1200});
    scope->Set(u"Height", std::uint32_t{800});
    scope->Call(u"Установить список каналов", {list});
    rig.Run(true);
    rig.Wait(2000);  // a full second of history in every channel
    for (auto _ : state) {
        for (int tick = 0; tick < kTicksPerSecond; ++tick) {
            rig.Wait(1000 / kTicksPerSecond);
            benchmark::DoNotOptimize(scope->Shot());
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rig.Run(false);
    client.Disconnect();
}

}  // namespace

BENCHMARK(Scope)->Name("Channels/Scope")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
