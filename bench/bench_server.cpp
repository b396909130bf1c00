// Server/Read: 64 channels at 25 kHz, each read in full (the 2500 samples of the last 100 ms) every 100 ms of clock
// time. One iteration is one simulated second, so the CPU time per iteration is the cost per simulated second (under
// 0.1 s is under 10 % of one core); 3600 iterations make a simulated hour, over which resident memory must stay flat.
#include "suite/server/server.h"

#include "platform/window/clock.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace tv::server;

constexpr int kChannels = 64;
constexpr double kRate = 25000;
constexpr int kReadsPerSecond = 10;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void ServerRead(benchmark::State& state) {
    tv::Clock::SetManual(true);
    Server& server = Server::Instance();
    server.Reset();
    server.SetSimulatedDevice(false);
    const std::int32_t device = server.AddDevice({QStringLiteral("Bench device"), 42, 1, 0});
    std::vector<std::shared_ptr<Channel>> channels;
    for (int i = 0; i < kChannels; ++i) {
        ChannelSpec spec;
        spec.name = QStringLiteral("Bench %1").arg(i);
        spec.rate = kRate;
        const Tone tone{.frequency = 50.0 + 37.0 * i, .amplitude = 1, .phase = 0.1 * i};
        channels.push_back(server.ChannelById(server.AddChannel(device, spec, MakeTone(tone))));
    }
    const auto count = static_cast<std::int32_t>(kRate / kReadsPerSecond);
    std::vector<float> buffer(static_cast<std::size_t>(count));
    // The first simulated second, before memory is measured: buffers and scratch have their sizes.
    auto second = [&] {
        for (int r = 0; r < kReadsPerSecond; ++r) {
            tv::Clock::Advance(1000 / kReadsPerSecond);
            const std::int64_t now = server.NowMs();
            for (const auto& channel : channels) {
                if (channel->Read(0, channel->Time(now), count, buffer, now) != kReadOk) state.SkipWithError("read");
                benchmark::DoNotOptimize(buffer.data());
            }
        }
    };
    second();
    const double before = ResidentMegabytes();
    for (auto _ : state)
        second();
    const double after = ResidentMegabytes();
    state.counters["simulated_s"] = static_cast<double>(state.iterations());
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.SetItemsProcessed(state.iterations() * kChannels * static_cast<std::int64_t>(kRate));
    server.Reset();
}

}  // namespace

BENCHMARK(ServerRead)->Name("Server/Read")->Iterations(3600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
