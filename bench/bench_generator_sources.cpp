// Units/Generator/Input and Units/Generator/File: the generator unit replays the 50 kHz input channel, or plays a
// signal archive of 50 kHz over and over, on one generator output at 50 kHz (bench_generator.h).
#include "bench/bench_generator.h"

#include "suite/archive/signal_archive.h"

#include <QTemporaryDir>

#include <vector>

namespace {

using bench_generator::kRate;

// Nothing changes between the simulated seconds.
void Steady(tv::units::UnitProgram&) {}

void UnitsGeneratorInput(benchmark::State& state) {
    // The input is the second channel of the list, after the output.
    bench_generator::Play(
        state,
        [](tv::units::UnitProgram& unit) {
            return bench_generator::Switch(unit, 12, {{43, 1}, {44, 0.5}});
        },
        Steady);
}
BENCHMARK(UnitsGeneratorInput)->Name("Units/Generator/Input")->Unit(benchmark::kMillisecond);

void UnitsGeneratorFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.ana"));
    std::vector<float> samples(static_cast<std::size_t>(kRate * 3.3));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 1000) / 1000.0f;
    tv::archive::ArchiveWriter writer;
    tv::archive::ArchiveParams params;
    params.frequency = QString::number(kRate);
    params.format = QString::fromUtf16(tv::archive::kFloatFormat);
    const bool written = writer.Open(path) && writer.Append(samples) && writer.Finish(params);
    bench_generator::Play(
        state,
        [&](tv::units::UnitProgram& unit) {
            if (!written) return false;
            for (auto [index, value] : {std::pair{0, 7.0}, {70, 2.0}, {71, 1.0}})
                unit.SetValue(index, value);
            unit.SetText(72, path, 0);
            unit.SetValue(256, 0);
            unit.SetValue(255, 0);
            return true;
        },
        Steady);
}
BENCHMARK(UnitsGeneratorFile)->Name("Units/Generator/File")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
