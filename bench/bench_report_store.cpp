// The report's store of named values: taking 10,000 and 100,000 values of distinct names, as they arrive from the
// scheme, then each of them again; and, into a store of 100,000 values, 100 arrays of 10 elements arriving twice,
// each arrival replacing its own numbered entries. The goal for 100,000 values is under 0.5 s. The time grows faster
// than the values: ten times as many took 13 to 20 times as long in our runs (6.3 and 84 ms, 3.8 and 79 ms), the
// index's hash table outgrowing the caches; the arrays take 8 ms.
#include "bench/report_goal.h"
#include "components/report/common/named_values.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <array>
#include <bit>

namespace {

QStringList Names(int count) {
    QStringList names;
    names.reserve(count);
    for (int n = 0; n < count; ++n)
        names << QStringLiteral("Значение %1").arg(n);
    return names;
}

void Store(benchmark::State& state) {
    const int count = int(state.range(0));
    const QStringList names = Names(count);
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

void StoreArrays(benchmark::State& state) {
    constexpr int kValues = 100000, kArrays = 100, kElements = 10;
    const QStringList names = Names(kValues);
    QStringList labels;
    for (int a = 0; a < kArrays; ++a)
        labels << QStringLiteral("Массив%1").arg(a);
    std::array<float, kElements> elements{};
    const jov::report::NumberFormat format;
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        jov::report::NamedValueStore store;
        for (int n = 0; n < kValues; ++n)
            store.StoreValue(names[n], std::bit_cast<uint32_t>(float(n)), 1, format);
        state.ResumeTiming();
        timer.Start();
        for (int round = 0; round < 2; ++round)
            for (int a = 0; a < kArrays; ++a) {
                elements.fill(float(round * kArrays + a));
                store.StoreFloatArray(elements, labels[a], format);
            }
        benchmark::DoNotOptimize(store.Entries().data());
        timer.Stop();
        if (store.Entries().size() != size_t(kValues + kArrays * (kElements + 1)))
            state.SkipWithError("an array's entries were kept twice");
    }
    timer.Flag(state);
}
BENCHMARK(StoreArrays)->Name("Report/StoreArrays")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
