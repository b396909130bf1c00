// Detectors/Line: a whole line's leak detection on the simulated pipeline: 16 sites 5 km apart, each with a pressure
// sensor on its 100 Hz channel and a hydrophone on its 25 kHz channel (analysed by its bank of twelfth-octave
// filters, as in Detectors/Hydrophone), all linked to the line's top level and its commands back to them. One
// iteration is one simulated second; the readers work on threads of their own, so the "realtime" counter (simulated
// seconds per second of the whole process's CPU time) tells whether the line keeps up on one core: above 1 it does.
// The server's making of all 32 channels' samples is in it.
#include "suite/server/server.h"
#include "suite/server/simulated_pipeline.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

namespace sim = tv::server::simulated;

constexpr int kSites = 16;
constexpr double kSpacing = 5000;  // m

enum SensorPin { kRestartIn = 2, kEventOut, kFaultOut, kStationarityOut, kStartModeOut };
enum HydrophonePin { kHydroStartModeOut = 5, kSignalToNoise };
enum TopPin { kEventsIn = 1, kFaultsIn, kStationarityIn, kStartModeIn, kSensorCommand = 19 };

QByteArray LineFile() {
    QByteArray xml = R"(<Pipe><ID Value="1"/><bOnOff Value="1"/><ParamLine><ID Value="1"/><bOnOff Value="1"/>)";
    xml += QStringLiteral(R"(<NumberSensorsSystem Value="%1"/>)").arg(kSites).toUtf8();
    for (int i = 0; i < kSites; ++i)
        xml += QStringLiteral(R"(<ParamSS_%1><ID Value="%2"/><bOnOff Value="1"/><Mileage Value_km="%3"/>
            <NameOstrel Value="KP%2"/><ParamHdr><bOnOff Value="1"/><FDWT bOnOff="0"/><FFT bOnOff="0"/>
            <FOFT bOnOff="1" base="1/12" minFreq="1" alfa="2" minNumBand_Percent="5"/></ParamHdr></ParamSS_%1>)")
                   .arg(i)
                   .arg(i + 1)
                   .arg(i * kSpacing / 1000)
                   .toUtf8();
    return xml + "</ParamLine></Pipe>";
}

void Line(benchmark::State& state) {
    auto& server = tv::server::Server::Instance();
    server.Reset();
    server.SetSimulatedDevice(false);
    sim::PipelineSpec spec;
    spec.length = (kSites - 1) * kSpacing;
    for (int i = 0; i < kSites; ++i)
        spec.sites.push_back({QStringLiteral("KP%1").arg(i + 1), i * kSpacing});
    if (server.AddSimulatedPipeline(spec) < 0) {
        state.SkipWithError("no pipeline");
        return;
    }
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("lds.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(LineFile()) < 0) {
        state.SkipWithError("no lds.xml");
        return;
    }
    file.close();

    rig::Rig rig;
    rig::Instance* top = rig.Create(u"JOV.LdsTopLevel.1");
    if (top == nullptr) {
        state.SkipWithError("no top level");
        return;
    }
    top->Set(u"XmlFileName", file.fileName());
    std::vector<rig::Instance*> hydrophones;
    for (int id = 1; id <= kSites; ++id) {
        rig::Instance* pressure = rig.Create(u"JOV.LdsPressureOne.1");
        rig::Instance* hydrophone = rig.Create(u"JOV.LdsHydrophoneOne.1");
        if (pressure == nullptr || hydrophone == nullptr) {
            state.SkipWithError("no sensor");
            return;
        }
        for (rig::Instance* s : {pressure, hydrophone}) {
            s->Set(u"XmlFileName", file.fileName());
            s->Set(u"SensorID", id);
            rig.Connect(*s, kEventOut, *top, kEventsIn);
            rig.Connect(*s, kFaultOut, *top, kFaultsIn);
            rig.Connect(*top, kSensorCommand, *s, kRestartIn);
        }
        rig.Connect(*pressure, kStationarityOut, *top, kStationarityIn);
        rig.Connect(*pressure, kStartModeOut, *top, kStartModeIn);
        rig.Connect(*hydrophone, kHydroStartModeOut, *top, kStartModeIn);
        hydrophones.push_back(hydrophone);
    }
    rig.Run(true);
    rig.Wait(2000);
    for (rig::Instance* h : hydrophones)
        if (h->SentOn(kSignalToNoise).empty()) {
            state.SkipWithError("a hydrophone reads nothing");
            return;
        }
    for (auto _ : state)
        rig.Wait(1000);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rig.Run(false);
}
BENCHMARK(Line)->Name("Detectors/Line")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
