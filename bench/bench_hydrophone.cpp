// Detectors/Hydrophone: one leak-detection hydrophone on a 25 kHz channel of noise, analysed by its bank of
// twelfth-octave filters (one block of 0.1 s each second). One iteration is one simulated second; the reader works on
// its own thread, so the CPU time of the whole process per iteration is the cost of a second, and the "core" counter
// (that time as a share of one core) is what one hydrophone takes of a core. The server's making of the channel's
// samples is in it. Detectors/Hydrophone/Bank is the detection's block routine alone on the same blocks.
#include "components/detectors/common/hydro_detection.h"
#include "suite/server/server.h"
#include "suite/server/source.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr double kRate = 25000;

constexpr char kLine[] = R"(<Pipe><ID Value="1"/><bOnOff Value="1"/><ParamLine><ID Value="1"/><bOnOff Value="1"/>
  <NumberSensorsSystem Value="1"/>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0.0"/><NameOstrel Value="BENCH"/>
    <ParamHdr><bOnOff Value="1"/><FDWT bOnOff="0"/><FFT bOnOff="0"/>
      <FOFT bOnOff="1" base="1/12" minFreq="1" alfa="2" minNumBand_Percent="5"/></ParamHdr>
  </ParamSS_0>
</ParamLine></Pipe>)";

void Hydrophone(benchmark::State& state) {
    auto& server = tv::server::Server::Instance();
    server.Reset();
    server.SetSimulatedDevice(false);
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("BENCH-1D");
    spec.rate = kRate;
    server.AddTestChannel(spec, tv::server::MakeNoise(7, 0.1));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("lds.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(kLine) < 0) {
        state.SkipWithError("no lds.xml");
        return;
    }
    file.close();
    rig::Rig rig;
    rig::Instance* hydrophone = rig.Create(u"JOV.LdsHydrophoneOne.1");
    if (hydrophone == nullptr) {
        state.SkipWithError("no hydrophone");
        return;
    }
    hydrophone->Set(u"XmlFileName", folder.filePath(QStringLiteral("lds.xml")));
    rig.Run(true);
    rig.Wait(2000);
    if (hydrophone->SentOn(6).empty()) {
        state.SkipWithError("the hydrophone reads nothing");
        return;
    }
    for (auto _ : state)
        rig.Wait(1000);
    state.counters["core"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    rig.Run(false);
}
BENCHMARK(Hydrophone)->Name("Detectors/Hydrophone")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

struct NoSink final : jov::detectors::HydroDetectionSink {
    void Fault(std::uint32_t, double) override {}
    void ThresholdsRenewed(double) override {}
    void StartModeCheck() override {}
};

void Bank(benchmark::State& state) {
    using namespace jov::detectors;
    lds::ParamSS sensor;
    sensor.hydrophone.fdwtOn = sensor.hydrophone.fftOn = false;
    sensor.hydrophone.foftOn = true;
    lds::ConstLine line;
    HydroDetection detection;
    detection.Bind(&sensor, &line);
    ChannelSlot slot{.found = true, .enabled = true, .typeOk = true, .frequency = static_cast<float>(kRate)};
    SetSlotBlockSize(slot);
    detection.Prepare(kRate, slot);
    AlignBlockTime(slot.timing, 100, false);
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 0.1f);
    NoSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        for (float& x : slot.buffer.WritableFloats())
            x = noise(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(detection.Process(slot, 10, sink, {}));
        detection.TakeResult();
        AdvanceBlockTime(slot.timing);
    }
    state.counters["core"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bands"] = detection.OctaveBank()->BandCount();
}
BENCHMARK(Bank)->Name("Detectors/Hydrophone/Bank")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
