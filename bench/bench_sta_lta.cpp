// The STA/LTA detector on 32 channels of 1 kHz, one scalar detector each, against real time on one core: one second
// of signal (fifty read ticks of 20 ms, each detector reading, filtering and triggering a block of 0.5 s every other
// one and writing its amplitude back to the server) per iteration. Each channel steps up or down every 15 s, which
// the band filter turns into a burst that the trigger takes for an event, so that every detector also cuts out and
// denoises an event window on its worker (10 s after each start, before the next one). The counter "realtime" is the
// seconds of signal handled per second of wall time, workers included: above 1 the detectors keep up; "events" is
// the event windows analysed per detector.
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
                                                        tv::server::MakePulses({.period = 30, .width = 15})));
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
        // A warm-up of 11 s rather than 200 s.
        d->Set(u"TimeSTA", 1.0f);
        d->Set(u"TimeLTA", 10.0f);
        d->SendInt(1, 0, jov::kind::kLabelledText, QStringLiteral("Сейсмо %1;").arg(i + 1));
        detectors.push_back(d);
    }
    rig.Wait(2000);
    rig.Run(true);
    rig.Wait(12'000);
    // A detector that did not start (pin 6 at -1) would cost nothing.
    for (rig::Instance* d : detectors)
        if (d->SentOn(14).empty() || d->Last(6)->AsFloat() < 0) {
            state.SkipWithError("a detector did not start");
            return;
        }
    for (auto _ : state)
        rig.Wait(1000);
    rig.Wait(100);  // the last workers' results
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    double events = 0;
    for (rig::Instance* d : detectors)
        events += static_cast<double>(d->SentOn(10).size());
    state.counters["events"] = events / kChannels;
    rig.Run(false);
    client.Disconnect();
}

}  // namespace

// 45 s of signal hold three steps of every channel.
BENCHMARK(StaLta)->Name("Detectors/StaLta")->Unit(benchmark::kMillisecond)->Iterations(45)->UseRealTime();

BENCHMARK_MAIN();
