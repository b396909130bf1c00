// The leak-detection pressure sensor in a rig, on the simulated pipeline: learning the band, a leak's pressure drop
// as an event, the command words, a channel that goes and comes back, a configuration without the sensor, stopping
// and starting, its trace, and its settings through a saved project.
#include "components/detectors/common/lds_records.h"
#include "suite/server/server.h"
#include "suite/server/simulated_pipeline.h"
#include "tests/components/detectors/debug_lines.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace lds = jov::detectors::lds;
using tv::server::Server;
using Ints = std::vector<std::int32_t>;

constexpr auto kProgId = u"JOV.LdsPressureOne.1";
enum Pin {
    kOnOff = 1,
    kRestart,
    kEvent,
    kFault,
    kStationarity,
    kStartMode,
    kAbsolute,
    kRelative,
    kEventFlag,
    kChannel = 11,
};

// The simulated 10 km line with its four sites; lds.xml names them as its sensors 1 to 4 (line 5, pipe 9).
constexpr double kLength = 10000, kSpeed = 1050;
constexpr char kFourSensors[] = R"(<Pipe><ID Value="9"/><bOnOff Value="1"/><ParamLine><ID Value="5"/>
  <bOnOff Value="1"/><NumberSensorsSystem Value="4"/>
  <ConstLine><SoundSpeed Value_km_c="1.05" Uncertainty_km_c="0.1" bTable="1"/><MaxPressure Value_MPa="10"/></ConstLine>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0"/><NameOstrel Value="SS01"/></ParamSS_0>
  <ParamSS_1><ID Value="2"/><bOnOff Value="1"/><Mileage Value_km="3.333333"/><NameOstrel Value="SS02"/></ParamSS_1>
  <ParamSS_2><ID Value="3"/><bOnOff Value="1"/><Mileage Value_km="6.666667"/><NameOstrel Value="SS03"/></ParamSS_2>
  <ParamSS_3><ID Value="4"/><bOnOff Value="1"/><Mileage Value_km="10"/><NameOstrel Value="SS04"/></ParamSS_3>
</ParamLine></Pipe>)";
constexpr char kNoSensors[] = R"(<Pipe><ID Value="9"/><bOnOff Value="1"/><ParamLine><ID Value="5"/>
  <bOnOff Value="1"/><NumberSensorsSystem Value="0"/></ParamLine></Pipe>)";

class PressureSensorTest : public ::testing::Test {
protected:
    PressureSensorTest() {
        Server::Instance().Reset();
        device = Server::Instance().AddSimulatedPipeline(tv::server::simulated::Pipeline::DefaultSpec());
        Write(kFourSensors);
    }
    ~PressureSensorTest() override { Server::Instance().Reset(); }

    void Write(const char* text) {
        QFile file(folder.filePath(QStringLiteral("lds.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    rig::Instance& Make(std::int32_t sensor = 1, bool withFile = true) {
        rig::Instance& s = rig_.Make(kProgId);
        s.Set(u"XmlFileName", folder.filePath(withFile ? QStringLiteral("lds.xml") : QStringLiteral("none.xml")));
        s.Set(u"SensorID", sensor);
        return s;
    }
    static double Now() { return Server::Instance().Time(); }
    // The steady pressure at a site of the line: it falls linearly from 3.0 to 1.5 MPa.
    static double Steady(double x) { return 3.0 - 1.5 * x / kLength; }

    static std::vector<std::int32_t> Values(const rig::Instance& s, std::int32_t pin) {
        std::vector<std::int32_t> values;
        for (const rig::Sent& sent : s.SentOn(pin)) {
            const auto record = sent.typed ? lds::ReadValue(*sent.typed) : std::nullopt;
            values.push_back(record ? record->value : sent.AsInt());
        }
        return values;
    }
    static std::vector<lds::EventRecord> Events(const rig::Instance& s) {
        std::vector<lds::EventRecord> events;
        for (const rig::Sent& sent : s.SentOn(kEvent))
            if (auto e = lds::ReadEvent(*sent.typed)) events.push_back(*e);
        return events;
    }
    // Through the first cold start's learning: 300 blocks fill the window, the next renews the band.
    void Learn() { rig_.Wait(305'000); }

    std::int32_t device = -1;  // the pipeline's position in the device list
    QTemporaryDir folder;
    rig::Rig rig_;
};

TEST_F(PressureSensorTest, LearnsTheBandThenReportsALeaksDropAsAnEvent) {
    rig::Instance& s = Make();
    rig_.Run(true);
    EXPECT_EQ(Values(s, kStartMode), Ints{1}) << "a cold start works with degraded characteristics";
    rig_.Wait(10'000);
    ASSERT_GE(s.SentOn(kAbsolute).size(), 8u) << "one block a second";
    EXPECT_NEAR(s.Last(kAbsolute)->AsFloat(), Steady(0), 1e-3);
    EXPECT_TRUE(std::isnan(s.Last(kRelative)->AsFloat())) << "no band yet";

    Learn();
    EXPECT_EQ(Values(s, kStartMode), (Ints{1, 0})) << "the first renewal ends a cold start's start mode";
    EXPECT_EQ(Values(s, kFault), Ints{lds::kFaultAboveStartPressure}) << "once, above the start pressure";
    EXPECT_EQ(Values(s, kStationarity), Ints{lds::kStationary});
    EXPECT_NEAR(s.Last(kRelative)->AsFloat(), 0.0, 1e-3);
    EXPECT_TRUE(s.SentOn(kEvent).empty());

    // A leak a third of the line away: the drop reaches the sensor at distance / speed and settles at the
    // attenuated depth.
    tv::server::simulated::Leak leak{.position = kLength / 3, .time = std::ceil(Now()) + 5.25};
    Server::Instance().SimulatedPipeline()->OpenLeak(leak);
    const double arrival = leak.time + leak.position / kSpeed;
    rig_.Wait(30'000);
    const std::vector<lds::EventRecord> events = Events(s);
    ASSERT_FALSE(events.empty());
    const lds::EventRecord& e = events.front();
    EXPECT_EQ(e.status, lds::EventStatus::Started);
    EXPECT_EQ(e.header.type, lds::RecordType::PressureEvent);
    EXPECT_EQ(e.header.sensor, 1);
    EXPECT_EQ(e.header.kind, lds::SensorKind::Pressure);
    EXPECT_EQ(e.header.line, 5);
    EXPECT_EQ(e.header.pipe, 9);
    EXPECT_EQ(e.sign, -1);
    EXPECT_LT(e.average, 0.0f);
    EXPECT_FLOAT_EQ(e.intensity, -1300.0f * e.average) << "the line's calibration factor times the average";
    EXPECT_NEAR(e.start, arrival, 0.5) << "the refined start of the drop: within half a block";
    EXPECT_EQ(Values(s, kEventFlag), Ints{1}) << "the flag tells only the start";
    const double depth = leak.pressureDrop * std::exp(-leak.position / leak.pressureAttenuation);
    EXPECT_NEAR(s.Last(kRelative)->AsFloat(), -depth, 2e-3);
    EXPECT_NEAR(s.Last(kAbsolute)->AsFloat(), Steady(0) - depth, 2e-3);

    // The leak closes: the event ends once, and the flag goes back.
    Server::Instance().SimulatedPipeline()->CloseLeak();
    rig_.Wait(20'000);
    const std::vector<lds::EventRecord> after = Events(s);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.back().status, lds::EventStatus::Ended);
    EXPECT_GT(after.back().end, after.back().start);
    EXPECT_EQ(Values(s, kEventFlag), (Ints{1, 0}));
    rig_.Run(false);
}

// Below the stop pressure once, 1024; above the start pressure once, 2048; blocks that stay on one side, or lie
// between the two, send nothing more.
TEST_F(PressureSensorTest, FaultsBelowAndAboveTheDetectionPressuresAlternate) {
    QString text = QString::fromUtf8(kFourSensors);
    // The line's constants are read in their order, so those before the detection pressures come too.
    text.replace(QStringLiteral("</ConstLine>"),
                 QStringLiteral(R"(<MaxTrans Value_m3_h="250"/><DensityOil Value_kg_m3="850.5"/>)"
                                R"(<InnerDiameter Value_m="0.5"/><MinDeltaFreqPump Value_Hz="0.1"/>)"
                                R"(<PressureForDetect Value_Start_MPa="2.99" Value_Stop_MPa="2.97"/></ConstLine>)"));
    Write(text.toUtf8().constData());
    rig::Instance& s = Make(1);
    rig_.Run(true);
    Learn();
    EXPECT_EQ(Values(s, kFault), Ints{lds::kFaultAboveStartPressure}) << "3.0 MPa at the pump";

    // A leak at the sensor lowers it by 0.05 MPa, below the stop pressure, for many blocks.
    Server::Instance().SimulatedPipeline()->OpenLeak({.position = 0, .time = std::ceil(Now()) + 1});
    rig_.Wait(20'000);
    EXPECT_EQ(Values(s, kFault), (Ints{lds::kFaultAboveStartPressure, lds::kFaultBelowStopPressure}));
    Server::Instance().SimulatedPipeline()->CloseLeak();
    rig_.Wait(20'000);
    EXPECT_EQ(Values(s, kFault),
              (Ints{lds::kFaultAboveStartPressure, lds::kFaultBelowStopPressure, lds::kFaultAboveStartPressure}));
    rig_.Run(false);
}

TEST_F(PressureSensorTest, CommandWordsReachOnlyTheirSensor) {
    rig::Instance& one = Make(1);
    rig::Instance& two = Make(2);
    rig_.Run(true);
    Learn();
    for (rig::Instance* s : {&one, &two})
        ASSERT_EQ(Values(*s, kStartMode), (Ints{1, 0}));

    // Pump started, for pressure sensor 2 only; a number without a kind and a float address nobody.
    two.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStarted, lds::SensorKind::Pressure, 2));
    one.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStarted, lds::SensorKind::Pressure, 2));
    one.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStarted, lds::SensorKind::Any, 1));
    one.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStarted, lds::SensorKind::Hydrophone));
    one.Send(kRestart, static_cast<float>(lds::MakeCommandWord(lds::Command::PumpStarted)));
    EXPECT_EQ(Values(one, kStartMode), (Ints{1, 0}));
    EXPECT_EQ(Values(two, kStartMode), (Ints{1, 0, 1}));
    two.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStarted));
    EXPECT_EQ(Values(two, kStartMode), (Ints{1, 0, 1})) << "already in the start mode";

    // The pump stopped: the start mode ends without a report, and the next renewal tells nothing new.
    two.SendInt(kRestart, lds::MakeCommandWord(lds::Command::PumpStopped));
    rig_.Wait(310'000);
    EXPECT_EQ(Values(two, kStartMode), (Ints{1, 0, 1, 0}));

    // A restart of every pressure sensor: back to learning, no band, and the window decides again from the start.
    for (rig::Instance* s : {&one, &two}) {
        s->SendInt(kRestart, lds::MakeCommandWord(lds::Command::Restart, lds::SensorKind::Pressure));
        s->ClearSent();
    }
    rig_.Wait(5'000);
    for (rig::Instance* s : {&one, &two}) {
        ASSERT_FALSE(s->SentOn(kRelative).empty());
        EXPECT_TRUE(std::isnan(s->Last(kRelative)->AsFloat()));
    }
    rig_.Run(false);
}

// A site that loses its line takes its channels out of the list; the sensor reports it, and reads again when they
// come back. The last site's sensor loses its reader as well (its channel number is past the list's end): a new one
// starts cold, in the start mode again, while the first site's reader goes on where it was.
TEST_F(PressureSensorTest, ALostChannelIsReportedAndTheSensorReadsAgainWhenItReturns) {
    struct Case {
        std::int32_t sensor;
        Ints startModes;
    };
    for (const Case& c : {Case{1, {}}, Case{4, {lds::kStartModeDegraded}}}) {
        SCOPED_TRACE(c.sensor);
        Server::Instance().Reset();
        Server::Instance().AddSimulatedPipeline(tv::server::simulated::Pipeline::DefaultSpec());
        rig::Instance& s = Make(c.sensor);
        rig_.Run(true);
        Learn();
        ASSERT_EQ(Values(s, kStartMode), (Ints{1, 0}));
        s.ClearSent();

        const auto site = static_cast<std::size_t>(c.sensor - 1);
        ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(site, false));
        rig_.Wait(1'000);
        EXPECT_EQ(Values(s, kFault), Ints{lds::kFaultChannelUnusable});
        s.ClearSent();
        rig_.Wait(5'000);
        EXPECT_TRUE(s.SentOn(kAbsolute).empty()) << "nothing is read of another channel";

        ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(site, true));
        rig_.Wait(1'000);
        EXPECT_EQ(Values(s, kFault), Ints{lds::kFaultChannelUsable}) << "and no fault for the blocks it missed";
        rig_.Wait(5'000);
        ASSERT_GE(s.SentOn(kAbsolute).size(), 3u);
        EXPECT_NEAR(s.Last(kAbsolute)->AsFloat(), Steady(kLength * (c.sensor - 1) / 3), 1e-3);
        EXPECT_EQ(Values(s, kStartMode), c.startModes);
        rig_.Run(false);
        rig_.Destroy(&s);
    }
}

TEST_F(PressureSensorTest, NoConfigurationOrNoSensorRecordReadsNothing) {
    rig::Instance& missing = Make(1, false);
    // Before a run has loaded the file the sensor's settings read as their defaults and are not set.
    const double lowPass = missing.Get(u"FreqFiltrLowPass")->ToDouble().value_or(-1);
    const double delta = missing.Get(u"DeltaPress")->ToDouble().value_or(-1);
    missing.Set(u"FreqFiltrLowPass", static_cast<float>(lowPass + 1));
    missing.Set(u"DeltaPress", static_cast<float>(delta + 0.5));
    EXPECT_EQ(missing.Get(u"FreqFiltrLowPass")->ToDouble(), lowPass);
    EXPECT_EQ(missing.Get(u"DeltaPress")->ToDouble(), delta);
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_EQ(Values(missing, kFault), Ints{lds::kFaultConfiguration});
    EXPECT_TRUE(missing.SentOn(kAbsolute).empty());
    EXPECT_TRUE(missing.SentOn(kStartMode).empty());
    rig_.Run(false);
    rig_.Destroy(&missing);

    Write(kNoSensors);
    rig::Instance& none = Make(1);
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_TRUE(none.SentOn(kFault).empty());
    EXPECT_TRUE(none.SentOn(kStartMode).empty()) << "no cold start without the sensor's record";
    EXPECT_TRUE(none.SentOn(kAbsolute).empty());
    // Server events and the restart commands find no reader and change nothing.
    Server::Instance().SetPipelineSiteConnected(0, false);
    none.SendInt(kRestart, lds::MakeCommandWord(lds::Command::Restart));
    rig_.Wait(1'000);
    EXPECT_TRUE(none.SentOn(kFault).empty());
    rig_.Run(false);
    Server::Instance().SetPipelineSiteConnected(0, true);

    // Once the file has the sensor, the next run reads.
    Write(kFourSensors);
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_FALSE(none.SentOn(kAbsolute).empty());
    rig_.Run(false);
}

// A run that finds no channel for the sensor reads none, and checks none when the list changes: the channel of an
// earlier run is not taken for its own.
TEST_F(PressureSensorTest, WithoutItsChannelTheListsChangesReportNothing) {
    rig::Instance& s = Make(1);
    rig_.Run(true);
    rig_.Wait(2'000);
    ASSERT_FALSE(s.SentOn(kAbsolute).empty());
    rig_.Run(false);
    Write(QString::fromUtf8(kFourSensors).replace(QStringLiteral("SS01"), QStringLiteral("SS99")).toUtf8().constData());
    s.ClearSent();
    rig_.Run(true);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(3, false));
    rig_.Wait(2'000);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(3, true));
    rig_.Wait(2'000);
    EXPECT_TRUE(s.SentOn(kFault).empty());
    EXPECT_TRUE(s.SentOn(kAbsolute).empty());
    rig_.Run(false);
}

TEST_F(PressureSensorTest, StoppingAndTheOnOffInputPauseTheReader) {
    rig::Instance& s = Make(2);
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_FALSE(s.SentOn(kAbsolute).empty());

    s.SendInt(kOnOff, 0);
    EXPECT_EQ(s.Get(u"Activate")->ToBool(), false);
    s.ClearSent();
    rig_.Wait(3'000);
    EXPECT_TRUE(s.SentOn(kAbsolute).empty());
    s.SendInt(kOnOff, 1);
    rig_.Wait(3'000);
    EXPECT_FALSE(s.SentOn(kAbsolute).empty());
    EXPECT_NEAR(s.Last(kAbsolute)->AsFloat(), Steady(kLength / 3), 1e-3);
    // Switched on again before the reader has reached the pause that the switch-off asked for: it still reads.
    s.SendInt(kOnOff, 0);
    s.SendInt(kOnOff, 1);
    s.ClearSent();
    rig_.Wait(3'000);
    EXPECT_FALSE(s.SentOn(kAbsolute).empty());

    // Stopped, the sensor reads nothing and takes the filter and band settings for its next start.
    rig_.Run(false);
    s.ClearSent();
    rig_.Wait(3'000);
    EXPECT_TRUE(s.SentOn(kAbsolute).empty());
    s.Set(u"FreqFiltrLowPass", 2.0f);
    s.Set(u"DeltaPress", -1.0f);
    EXPECT_EQ(s.Get(u"FreqFiltrLowPass")->ToDouble(), 2.0);
    EXPECT_EQ(s.Get(u"DeltaPress")->ToDouble(), 0.0) << "only above 0";
    s.Set(u"SensorID", 0);
    EXPECT_EQ(s.Get(u"SensorID")->ToInt32(), 2);
    rig_.Run(true);
    s.Set(u"SensorID", 3);
    EXPECT_EQ(s.Get(u"SensorID")->ToInt32(), 2) << "not while running";
    rig_.Wait(3'000);
    EXPECT_FALSE(s.SentOn(kAbsolute).empty());
    s.Set(u"FreqFiltrLowPass", 4.0f);
    EXPECT_EQ(s.Get(u"FreqFiltrLowPass")->ToDouble(), 2.0) << "not while reading";
    rig_.Run(false);
}

// A device that stops delivering pauses the reader; once it delivers again, with its channels' times begun anew,
// the blocks follow the new times and nothing is reported missing.
TEST_F(PressureSensorTest, ADevicePauseHoldsTheReaderUntilTheDeviceDeliversAgain) {
    rig::Instance& s = Make(1);
    rig_.Run(true);
    rig_.Wait(3'000);
    ASSERT_FALSE(s.SentOn(kAbsolute).empty());
    ASSERT_TRUE(Server::Instance().StopDevice(device));
    rig_.Wait(1'000);
    s.ClearSent();
    rig_.Wait(5'000);
    EXPECT_TRUE(s.SentOn(kAbsolute).empty());

    ASSERT_TRUE(Server::Instance().StartDevice(device));
    rig_.Wait(5'000);
    EXPECT_GE(s.SentOn(kAbsolute).size(), 3u);
    EXPECT_TRUE(s.SentOn(kFault).empty());
    rig_.Run(false);
}

TEST_F(PressureSensorTest, TraceLinesCarryTheSensorAndTheTime) {
    const detector_test::DebugLines debug;
    rig::Instance& s = Make(3);
    s.Set(u"DebugMode", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(2'000);
    s.SendInt(kOnOff, 0);
    // A restart word while the detection is off does nothing: no hot start besides the stop's.
    s.SendInt(kRestart, lds::MakeCommandWord(lds::Command::Restart));
    rig_.Wait(1'000);
    EXPECT_EQ(debug.Lines().filter(QStringLiteral(", Start_Hot(0)")).size(), 1);
    rig_.Run(false);
    const QStringList lines = debug.Lines();

    // A few lines have always put a comma after the time; the rest a colon.
    const QRegularExpression form(QStringLiteral(
        R"(^LDS - Prs =  3: time = \d+\.\d(, (?=Start_Hot|OnModifyOstrel|WM_FAULT)|: (?!Start_Hot|OnModifyOstrel|WM_FAULT))\S.*$)"));
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral(R"(: Pin_OnOff = 0$)"))).size() == 1);
    EXPECT_FALSE(lines.filter(QStringLiteral(", Start_Hot(1)")).isEmpty());
}

TEST_F(PressureSensorTest, PinsAndSettingsSurviveAProject) {
    rig::Instance& s = Make(7);
    const std::vector<rig::PublishedPin>& pins = s.Pins();
    ASSERT_EQ(pins.size(), 11u);
    EXPECT_EQ(pins[9].number, 10) << "the property manager sits between the outputs and the channel input";
    EXPECT_EQ(pins[10].number, kChannel);
    EXPECT_EQ(pins[10].type, jov::PinType::IN_POLYSIGNAL);
    EXPECT_EQ(pins[10].kind, jov::kind::kLabelledText);
    EXPECT_EQ(pins[10].side, jov::PinSide::Left);
    EXPECT_EQ(pins[8].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[6].description, QStringLiteral("Выдача абс. значения  давления"));
    EXPECT_FALSE(pins[1].flagB);
    EXPECT_TRUE(pins[2].flagB);
    EXPECT_EQ(s.Get(u"Activate")->ToBool(), true);
    EXPECT_EQ(s.Get(u"SensorsOk")->ToBool(), true) << "nothing loaded yet";

    s.Set(u"DebugMode", tv::VBool(true));
    s.Set(u"Activate", tv::VBool(false));
    rig::Instance& opened = rig_.SaveAndOpen(s);
    EXPECT_EQ(opened.Get(u"XmlFileName")->ToText(), folder.filePath(QStringLiteral("lds.xml")));
    EXPECT_EQ(opened.Get(u"SensorID")->ToInt32(), 7);
    EXPECT_EQ(opened.Get(u"DebugMode")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"Activate")->ToBool(), false);
}

}  // namespace
