// One earthquake detector on the simulated ground's three axes at 100 Hz: a minute of its reading, filtering and
// triggering on the stepped clock, plus one analysis by the engine of an event's 50 s block, against a minute of
// one core. The counter "core_percent" is the share of one core that a detector with an event every minute takes.
#include "components/detectors/common/quake_engine.h"
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"
#include "tests/support/server_channels.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

namespace sim = tv::server::simulated;
namespace dq = jov::detectors::quake;

constexpr int kBlock = 8000;  // 80 s at 100 Hz, as the detector hands over an event of 50 s

class BlockServer final : public dq::QuakeServer {
public:
    QString ChannelName(std::int32_t) override { return QStringLiteral("GS01-X"); }
    QString ChannelUnit(std::int32_t) override { return QStringLiteral("м/с^2"); }
    std::int32_t GetData(std::int32_t channel, double, std::span<float> out) override {
        std::copy_n(axes[channel].begin(), out.size(), out.begin());
        return 0;
    }
    std::vector<float> axes[3];
};

void Earthquake(benchmark::State& state) {
    auto& server = tv::server::Server::Instance();
    server.Reset();
    server.AddSimulatedGround({});
    rig::Rig rig;
    rig::Instance* detector = rig.Create(u"JOV.EarthQuakeCtrl.1");
    if (detector == nullptr) {
        state.SkipWithError("no earthquake detector");
        return;
    }
    tv::CDOstrel client;
    client.Create(nullptr, nullptr, 1700, {}, false);
    client.Connect();
    rig::PushServerChannels(*detector, client);
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t position = client.GetChannelCount() - 3 + axis;
        std::int32_t id = 0;
        client.GetChannelId(position, id);
        detector->SendInt(1 + axis, id, jov::kind::kLabelledText, client.GetChannelName(position) + u';');
    }
    detector->Set(u"NeedDTU", tv::VBool(false));
    detector->Set(u"Activate", tv::VBool(true));
    rig.Run(true);
    rig.Wait(200'000);  // the trigger's warm-up

    // The event block as the detector cuts it: PreHistory and the STA length (30 s) of noise, then the quake's P and
    // S waves.
    sim::Ground ground({});
    sim::Quake quake;
    quake.time = 30 - quake.distance / quake.speedP;
    ground.SetOffQuake(quake);
    BlockServer blocks;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kBlock; ++i)
            blocks.axes[c].push_back(static_cast<float>(ground.Acceleration(c, i / 100.0, i)));
    dq::QuakeCalcParams settings;
    settings.NeedDTU = false;
    settings.server = &blocks;
    settings.channelX = 0;
    settings.channelY = 1;
    settings.channelZ = 2;
    settings.n = kBlock;

    const std::clock_t start = std::clock();
    for (auto _ : state) {
        rig.Wait(60'000);
        std::vector<float> xyz[3] = {blocks.axes[0], blocks.axes[1], blocks.axes[2]};
        dq::QuakeCalcParams work = settings;
        for (int c = 0; c < 3; ++c)
            work.xyz[static_cast<std::size_t>(c)] = xyz[c];
        const std::int32_t code = dq::AnalyseQuakeBlock(work);
        // A run that found no event would measure a shorter road than an event's.
        if (code != dq::kResultWeak && code != dq::kResultStrong) {
            state.SkipWithError(("the event was not analysed: code " + std::to_string(code)).c_str());
            break;
        }
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = 100.0 * cpu / (60.0 * static_cast<double>(state.iterations()));
    rig.Run(false);
    client.Disconnect();
}

}  // namespace

BENCHMARK(Earthquake)->Name("Detectors/Earthquake")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
