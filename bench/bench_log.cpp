// The event log with its list on the run screen: 10,000 messages a second, each a row of the list and a line of its
// journal file. One iteration is one second's messages; its CPU time over that second is the share of a core
// ("core%"), and "KB/1000rows" the resident memory that each thousand rows kept adds.
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <unistd.h>
#include <ctime>
#include <fstream>

namespace {

constexpr int kPerSecond = 10'000;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_LogAppend(benchmark::State& state) {
    QTemporaryDir dir;
    rig::Rig rig;
    rig::Instance& log = rig.Make(u"JOV.TextLogCtrl.1", true);
    log.Set(u"m_sFileName", dir.filePath(QStringLiteral("journal.txt")));
    rig.Run(true);
    if (state.range(0) != 0) (void)log.Shot();  // the list is open
    std::vector<QString> messages;
    for (int i = 0; i < kPerSecond; ++i)
        messages.push_back(QString::number(i) + QStringLiteral("\tдавление в норме\t12:00:00"));
    double cpu = 0;
    std::int64_t rows = 0;
    const double before = ResidentKb();
    for (auto _ : state) {
        const double start = ProcessSeconds();
        for (const QString& m : messages)
            log.SendText(1, m);
        cpu += ProcessSeconds() - start;
        rows += kPerSecond;
        log.ClearSent();
    }
    state.counters["core%"] = 100 * cpu / static_cast<double>(state.iterations());
    state.counters["KB/1000rows"] = (ResidentKb() - before) / (static_cast<double>(rows) / 1000);
    rig.Run(false);
}
BENCHMARK(BM_LogAppend)->Name("Log/Append")->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
