// The report's store of named values taking 10,000 and 100,000 values of distinct names, as they arrive from the
// scheme, then each of them again; the goal for 100,000 is under 0.5 s, and ten times the values may take no more
// than about ten times as long.
#include "bench/report_goal.h"
#include "components/report/common/named_values.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <bit>

namespace {

void Store(benchmark::State& state) {
    const int count = int(state.range(0));
    QStringList names;
    names.reserve(count);
    for (int n = 0; n < count; ++n)
        names << QStringLiteral("Значение %1").arg(n);
    const jov::report::NumberFormat format;
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        timer.Start();
        jov::report::NamedValueStore store;
        for (int n = 0; n < count; ++n)
            store.StoreValue(names[n], std::bit_cast<uint32_t>(float(n) * 0.5f), 1, format);
        // A second round finds every name in place.
        for (int n = 0; n < count; ++n)
            store.StoreValue(names[n], std::bit_cast<uint32_t>(float(n)), 1, format);
        benchmark::DoNotOptimize(store.Entries().data());
        timer.Stop();
        if (store.Entries().size() != size_t(count)) state.SkipWithError("a name was stored twice");
    }
    timer.Flag(state);
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(Store)->Name("Report/Store")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
