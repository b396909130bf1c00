// The sensor network's polling, as a share of a core (the components, the rig and the device server's own passes).
//   Sensors/Poll: 100 simulated resistance thermometers at 10 Hz, each read by its own channel value component
//     every 100 ms, on the real clock; "core%" tells the share, and with no readers what the servers cost alone.
//   Sensors/Commands: 100 simulated relay modules, each driven by its own component that looks it up in the device
//     table every 100 ms and posts its states when they change. One iteration is 100 ms of the test clock, and its
//     CPU time over 100 ms is the share: below 5 ms an iteration is below 5%.
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/sensors/simulated_sensor_server.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

constexpr std::int32_t kDevices = 100;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs on the real clock, as the program does: the readers' workers wake on their own, and the GUI thread takes what
// they post. Each iteration is one second; "core%" is the process's CPU time over the wall time.
void BM_SensorsPoll(benchmark::State& state) {
    using namespace std::chrono;
    tv::server::Server::Instance().Reset();
    rig::Rig rig;
    tv::Clock::SetManual(false);
    tv::sensors::SimulatedSensorServer sim(false);
    const std::int32_t board = sim.AddBoard({.serial = 0xB000});
    std::vector<rig::Instance*> readers;
    for (std::int32_t i = 0; i < kDevices; ++i) {
        const std::uint64_t serial = 0x70210000 + static_cast<std::uint64_t>(i);
        sim.AddDevice({.type = 4,
                       .serial = serial,
                       .model = "7021",
                       .board = board,
                       .node = i + 1,
                       .value = 20.0f + static_cast<float>(i),
                       .rate = 10});
        if (i >= state.range(0)) continue;
        rig::Instance& value = rig.Make(u"JOV.Jov7000ChannelValue.1");
        value.Set(u"DeviceType", QStringLiteral("7021"));
        value.Set(u"DeviceSerNum", QString::number(serial, 16));
        readers.push_back(&value);
    }
    // The GUI thread takes what the workers post, as the program's loop does.
    const auto deliverFor = [](auto span) {
        const auto start = steady_clock::now();
        while (steady_clock::now() < start + span) {
            tv::WaitForPosted(milliseconds(50));
            tv::DeliverPostedMessages();
        }
    };
    rig.Run(true);
    // A second to settle: the setting up above kept the GUI thread from what the readers posted meanwhile.
    deliverFor(seconds(1));
    double cpu = 0, wall = 0;
    std::size_t reads = 0;
    for (auto _ : state) {
        for (rig::Instance* r : readers)
            r->ClearSent();
        const double cpu0 = ProcessSeconds();
        const auto start = steady_clock::now();
        deliverFor(seconds(1));
        wall += duration<double>(steady_clock::now() - start).count();
        cpu += ProcessSeconds() - cpu0;
        for (rig::Instance* r : readers)
            reads += r->SentOn(1).size();
    }
    rig.Run(false);
    state.counters["core%"] = 100 * cpu / wall;
    state.counters["reads/s"] = static_cast<double>(reads) / wall;
}
// The argument is the number of readers: 0 gives what the device server and the measurement server cost alone.
BENCHMARK(BM_SensorsPoll)
    ->Name("Sensors/Poll")
    ->Arg(kDevices)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_SensorsCommands(benchmark::State& state) {
    tv::server::Server::Instance().Reset();
    rig::Rig rig;
    tv::sensors::SimulatedSensorServer sim(false);
    const std::int32_t board = sim.AddBoard({.serial = 0xB000});
    std::vector<rig::Instance*> modules;
    for (std::int32_t i = 0; i < kDevices; ++i) {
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
        modules[static_cast<std::size_t>(tick % kDevices)]->SendInt(1, tick & 1);
        ++tick;
        rig.Wait(100);
    }
}
BENCHMARK(BM_SensorsCommands)->Name("Sensors/Commands")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
