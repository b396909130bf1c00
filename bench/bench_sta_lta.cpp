// The STA/LTA detector on 32 channels of 1 kHz, one scalar detector each, against real time on one core: one second
// of signal (fifty read ticks of 20 ms, each detector reading, filtering and triggering a block of 0.5 s every other
// one and writing its amplitude back to the server) per iteration. The counter "realtime" is the seconds of signal
// handled per second of processor time: above 1 the detectors keep up.
#include "tests/support/rig.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kChannels = 32;
constexpr double kRate = 1000;

void StaLta(benchmark::State& state) {
    auto& server = tv::server::Server::Instance();
    server.Reset();
    for (int i = 0; i < kChannels; ++i) {
        tv::server::ChannelSpec spec;
        spec.name = QStringLiteral("Сейсмо %1").arg(i + 1);
        spec.unit = QStringLiteral("м/с2");
        spec.rate = kRate;
        server.AddTestChannel(spec, tv::server::MakeSum(tv::server::MakeNoise(100 + i, 0.01),
                                                        tv::server::MakeTone({.frequency = 3.0 + i * 0.1})));
    }
    rig::Rig rig;
    tv::CDOstrel client;
    client.Create(nullptr, nullptr, 1700, {}, false);
    client.Connect();
    std::vector<rig::Instance*> detectors;
    for (int i = 0; i < kChannels; ++i) {
        rig::Instance* d = rig.Create(u"JOV.DetectorSTA_LTA.1");
        if (d == nullptr) {
            state.SkipWithError("no STA/LTA detector");
            return;
        }
        for (std::int32_t c = 0; c < client.GetChannelCount(); ++c) {
            std::int32_t id = 0;
            client.GetChannelId(c, id);
            d->Call(u"fillChannels", {id, client.GetChannelName(c), client.GetChannelUnit(c),
                                      client.GetChannelFrequency(c), 0.1f, client.GetChannelType(c)});
        }
        d->Set(u"Signal", QStringLiteral("Скалярный"));
        d->SendInt(1, 0, 5, QStringLiteral("Сейсмо %1;").arg(i + 1));
        detectors.push_back(d);
    }
    rig.Wait(2000);
    rig.Run(true);
    rig.Wait(2000);
    // A detector that did not start (pin 6 at -1) would cost nothing.
    for (rig::Instance* d : detectors)
        if (d->SentOn(14).empty() || d->Last(6)->AsFloat() < 0) {
            state.SkipWithError("a detector did not start");
            return;
        }
    for (auto _ : state)
        rig.Wait(1000);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rig.Run(false);
    client.Disconnect();
}

}  // namespace

BENCHMARK(StaLta)->Name("Detectors/StaLta")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
