// The string table on its run screen instance: taking an array of n strings (linear in n: the rows are read only
// when they are shown) and painting the table of n rows at its default size (the same for every n: only the visible
// rows are drawn).
#include "tests/support/rig.h"

#include "base/contract.h"

#include <benchmark/benchmark.h>

namespace {

tv::ArrayView Strings(std::int64_t n) {
    tv::ArrayView array = tv::ArrayView::NewStrings(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        array.SetString(static_cast<std::size_t>(i), QStringLiteral("строка %1").arg(i));
    return array;
}

struct Table {
    Table() : instance(rig.Create(u"JOV.StrViewer.1", true)) {
        instance->Shot();  // the list exists, as on a shown screen
        rig.Run(true);
    }
    rig::Rig rig;
    rig::Instance* instance;
};

void BM_StringTableTakesArray(benchmark::State& state) {
    Table table;
    const tv::ArrayView array = Strings(state.range(0));
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        table.instance->SendArray(1, array, count, jov::kind::kStringArray, QStringLiteral("A"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StringTableTakesArray)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// An array taken and the table shown at once, as the screen does it: the view's layout of n rows included.
void BM_StringTableTakesAndPaints(benchmark::State& state) {
    Table table;
    const tv::ArrayView array = Strings(state.range(0));
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        table.instance->SendArray(1, array, count, jov::kind::kStringArray, QStringLiteral("A"));
        benchmark::DoNotOptimize(table.instance->Shot());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StringTableTakesAndPaints)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_StringTablePaint(benchmark::State& state) {
    Table table;
    table.instance->SendArray(1, Strings(state.range(0)), static_cast<std::int32_t>(state.range(0)),
                              jov::kind::kStringArray, QStringLiteral("A"));
    for (auto _ : state)
        benchmark::DoNotOptimize(table.instance->Shot());
}
BENCHMARK(BM_StringTablePaint)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
