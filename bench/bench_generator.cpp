// Units/Generator: the generator unit plays a sine on one generator output at 50 kHz (bench_generator.h), with a new
// frequency every second; the "core" counter stays under 2 %.
#include "bench/bench_generator.h"

namespace {

void UnitsGenerator(benchmark::State& state) {
    double frequency = 997;
    bench_generator::Play(
        state,
        [](tv::units::UnitProgram& unit) {
            return bench_generator::Switch(unit, 1, {{1, 997}, {2, 1}, {5, 0}});
        },
        [&](tv::units::UnitProgram& unit) { unit.SetValue(1, frequency += 1); });
}
BENCHMARK(UnitsGenerator)->Name("Units/Generator")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
