// Units/Generator/<kind>: the generator unit plays a pulse train, radio pulses or a sweep on one generator output at
// 50 kHz (bench_generator.h), with a parameter changed every second.
#include "bench/bench_generator.h"

#include <utility>
#include <vector>

namespace {

struct Setup {
    std::int32_t kind;
    std::initializer_list<std::pair<std::int32_t, double>> writes;  // after the kind
    std::int32_t changed;                                           // the index changed every second
    double value;
};

void Play(benchmark::State& state, const Setup& setup) {
    double value = setup.value;
    bench_generator::Play(
        state, [&](tv::units::UnitProgram& unit) { return bench_generator::Switch(unit, setup.kind, setup.writes); },
        [&](tv::units::UnitProgram& unit) { unit.SetValue(setup.changed, value *= 1.0001); });
}

void Pulse(benchmark::State& state) {
    Play(state, {6, {{16, 997}, {17, 1}, {18, 0}, {19, 4}}, 16, 997});
}
void RadioPulse(benchmark::State& state) {
    Play(state, {2, {{8, 5000}, {9, 1}, {10, 50}, {11, 20}}, 8, 5000});
}
void LinearSweep(benchmark::State& state) {
    Play(state, {4, {{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 5000}}, 2, 1});
}
void LogSweep(benchmark::State& state) {
    Play(state, {5, {{1, 20}, {6, 20000}, {2, 1}, {3, 1}, {4, 300}}, 2, 1});
}
BENCHMARK(Pulse)->Name("Units/Generator/Pulse")->Unit(benchmark::kMillisecond);
BENCHMARK(RadioPulse)->Name("Units/Generator/RadioPulse")->Unit(benchmark::kMillisecond);
BENCHMARK(LinearSweep)->Name("Units/Generator/LinearSweep")->Unit(benchmark::kMillisecond);
BENCHMARK(LogSweep)->Name("Units/Generator/LogSweep")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
