// Sensors/Poll: 100 simulated relay modules, each driven by its own component that looks it up in the device table
// every 100 ms and posts its states when they change. One iteration is 100 ms of the clock, and the process's CPU
// time for it (the components, the rig and the device server's own passes) over 100 ms is the share of a core that
// polling costs: below 5 ms an iteration is below 5%.
#include "suite/sensors/simulated_sensor_server.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SensorsPoll(benchmark::State& state) {
    tv::server::Server::Instance().Reset();
    rig::Rig rig;
    tv::sensors::SimulatedSensorServer sim(false);
    const std::int32_t board = sim.AddBoard({.serial = 0xB000});
    std::vector<rig::Instance*> modules;
    for (std::int32_t i = 0; i < 100; ++i) {
        const std::uint64_t serial = 0x71610000 + static_cast<std::uint64_t>(i);
        sim.AddDevice({.type = 52, .serial = serial, .model = "7161", .board = board, .node = i + 1});
        rig::Instance& m = rig.Make(u"JOV.7161.1");
        m.Set(u"SerialNumber", QString::number(serial, 16));
        modules.push_back(&m);
    }
    rig.Run(true);
    rig.Wait(200);
    std::int32_t tick = 0;
    for (auto _ : state) {
        modules[static_cast<std::size_t>(tick % 100)]->SendInt(1, tick & 1);
        ++tick;
        rig.Wait(100);
    }
}
BENCHMARK(BM_SensorsPoll)->Name("Sensors/Poll")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
