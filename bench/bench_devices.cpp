// Devices/Scan: the driver's full scan, types 0 to 19 and numbers 0 to 136, over the simulated devices, as the generic
// device, the recorders and the change watch make it. Under 50 ms a scan.
#include "components/devices/common/driver_access.h"
#include "suite/adc/simulation.h"
#include "suite/server/server.h"

#include <benchmark/benchmark.h>

namespace {

void DevicesScan(benchmark::State& state) {
    tv::server::Server::Instance().Reset();
    tv::adc::sim::Simulation::Reset();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        jov::devices::EnumerateDevices([&](const jov::devices::FoundDevice&) { ++found; });
        benchmark::DoNotOptimize(found);
    }
    state.counters["devices"] = found;
}
BENCHMARK(DevicesScan)->Name("Devices/Scan")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
