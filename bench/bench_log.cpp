// The event log with its list on the run screen: 10,000 messages a second, each a row of the list and a line of its
// journal file, for the simulated seconds of the argument. The clock moves in steps of 10 ms, each step's 100
// messages are followed by a turn of the event loop, as the program's loop comes round between them, and with the
// list open it is painted 25 times a second, as a shown screen repaints. "core%" is the process's CPU time over the
// simulated time; "MB@start", "MB@1min" and "MB@end" the resident memory after the first step, the first simulated
// minute and the last step.
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <unistd.h>
#include <ctime>
#include <fstream>

namespace {

constexpr int kStepMs = 10;
constexpr int kPerStep = 100;  // 10,000 a second
constexpr int kStepsPerFrame = 4;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_LogAppend(benchmark::State& state) {
    const std::int64_t seconds = state.range(0);
    const bool shown = state.range(1) != 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        rig::Rig rig;
        rig::Instance& log = rig.Make(u"JOV.TextLogCtrl.1", true);
        log.Set(u"m_sFileName", dir.filePath(QStringLiteral("journal.txt")));
        rig.Run(true);
        if (shown) (void)log.Shot();  // the list is open
        QCoreApplication::processEvents();
        std::vector<QString> messages;
        for (int i = 0; i < kPerStep; ++i)
            messages.push_back(QString::number(i) + QStringLiteral("\tдавление в норме\t12:00:00"));

        const std::int64_t steps = seconds * 1000 / kStepMs;
        double atStart = 0, atMinute = 0;
        const double start = ProcessSeconds();
        for (std::int64_t step = 0; step < steps; ++step) {
            for (const QString& m : messages)
                log.SendText(1, m);
            log.ClearSent();
            QCoreApplication::processEvents();
            if (shown && step % kStepsPerFrame == 0) benchmark::DoNotOptimize(log.Shot());
            rig.Wait(kStepMs);
            if (step == 0) atStart = ResidentMb();
            if (step + 1 == 60'000 / kStepMs) atMinute = ResidentMb();
        }
        const double cpu = ProcessSeconds() - start;
        state.counters["core%"] = 100 * cpu / static_cast<double>(seconds);
        state.counters["MB@start"] = atStart;
        state.counters["MB@1min"] = atMinute;
        state.counters["MB@end"] = ResidentMb();
        rig.Run(false);
    }
}
BENCHMARK(BM_LogAppend)
    ->Name("Log/Append")
    ->ArgNames({"s", "shown"})
    ->Args({60, 1})
    ->Args({3600, 0})
    ->Args({3600, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
