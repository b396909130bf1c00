// The TCP exchange between two components on the loopback address: 10,000 one-value frames a second, and arrays of
// 50,000 floats ten times a second. Counts what was lost and the share of a core the whole process took (both
// sides run in it, so each side takes about half).
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "tests/support/free_port.h"
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono;

enum Pin { kPacket = 1, kPulse = 2, kReceived = 3, kSending = 5, kListening = 6 };

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using rig::FreePort;

bool DeliverUntil(const std::function<bool()>& done, steady_clock::time_point deadline) {
    while (!done()) {
        if (steady_clock::now() >= deadline) return false;
        tv::WaitForPosted(milliseconds(5));
        tv::DeliverPostedMessages();
    }
    return true;
}

// Frames of `values` floats at `perSecond`, for two seconds.
void Exchange(benchmark::State& state, std::int32_t values, int perSecond) {
    rig::Rig rig;
    tv::Clock::SetManual(false);  // the sockets run in real time, as in the program
    const std::int32_t port = FreePort();
    rig::Instance& receiver = rig.Make(u"JOV.Ethernet.1");
    receiver.Set(u"Reciever", tv::VBool(true));
    receiver.Set(u"RecievePort", port);
    rig::Instance& sender = rig.Make(u"JOV.Ethernet.1");
    sender.Set(u"Sender", tv::VBool(true));
    sender.Set(u"IPAddress", QStringLiteral("127.0.0.1"));
    sender.Set(u"Port", port);
    rig.Run(true);
    const auto connected = [&] {
        return sender.Last(kSending) != nullptr && sender.Last(kSending)->AsInt() == 1 &&
               receiver.Last(kListening) != nullptr && receiver.Last(kListening)->AsInt() == 1;
    };
    if (!DeliverUntil(connected, steady_clock::now() + seconds(5))) {
        state.SkipWithError("no connection");
        return;
    }
    sender.SendFloats(kPacket, std::vector<float>(static_cast<std::size_t>(values), 0.5f));
    constexpr auto kRunFor = seconds(2);
    std::int64_t sentTotal = 0, receivedTotal = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        receiver.ClearSent();
        const std::int64_t total = perSecond * duration_cast<seconds>(kRunFor).count();
        const double cpu0 = ProcessSeconds();
        const auto start = steady_clock::now();
        std::int64_t sent = 0;
        // The pulses that are due go out together, then the thread waits a millisecond for what was posted.
        while (sent < total) {
            const double due = duration<double>(steady_clock::now() - start).count() * perSecond;
            for (; sent < total && static_cast<double>(sent) <= due; ++sent)
                sender.SendInt(kPulse, 1);
            tv::WaitForPosted(milliseconds(1));
            tv::DeliverPostedMessages();
        }
        DeliverUntil([&] { return static_cast<std::int64_t>(receiver.SentOn(kReceived).size()) >= total; },
                     steady_clock::now() + seconds(2));
        wall += duration<double>(steady_clock::now() - start).count();
        cpu += ProcessSeconds() - cpu0;
        sentTotal += sent;
        receivedTotal += static_cast<std::int64_t>(receiver.SentOn(kReceived).size());
    }
    rig.Run(false);
    state.counters["core%"] = 100 * cpu / wall;
    state.counters["frames/s"] = static_cast<double>(receivedTotal) / wall;
    state.counters["lost"] = static_cast<double>(sentTotal - receivedTotal);
}

void BM_NetTcpValues(benchmark::State& state) {
    Exchange(state, 1, 10000);
}
void BM_NetTcpArrays(benchmark::State& state) {
    Exchange(state, 50000, 10);
}

BENCHMARK(BM_NetTcpValues)->Name("Net/Tcp/values")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetTcpArrays)->Name("Net/Tcp/arrays")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
