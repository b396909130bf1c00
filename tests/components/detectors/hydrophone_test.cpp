// The hydrophone in a rig, on the simulated pipeline: it learns for five minutes, reports a leak's burst as an event,
// follows the top level's commands, reports a lost channel and reads it again when it returns, and keeps its
// settings through a saved project.
#include "components/detectors/common/lds_records.h"
#include "suite/server/server.h"
#include "suite/server/simulated_pipeline.h"
#include "tests/components/detectors/debug_lines.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace lds = jov::detectors::lds;
using detector_test::DebugLines;
using tv::server::Server;

constexpr auto kProgId = u"JOV.LdsHydrophoneOne.1";
enum Pin { kOnOff = 1, kRestart, kEvent, kFault, kStartMode, kSignalToNoise, kUnused, kEventFlag, kManager, kChannel };

// A 10 km line with a sensor at each end. Its hydrophones run at 1024 Hz, so that the wavelet tree of level 7
// (the parameters' defaults) reads blocks of 128 samples, eight a second.
constexpr char kLine[] = R"(<Pipe><ID Value="4"/><bOnOff Value="1"/><ParamLine><ID Value="3"/><bOnOff Value="1"/>
  <NumberSensorsSystem Value="2"/>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0.0"/><NameOstrel Value="KP00"/></ParamSS_0>
  <ParamSS_1><ID Value="2"/><bOnOff Value="1"/><Mileage Value_km="10.0"/><NameOstrel Value="KP10"/></ParamSS_1>
</ParamLine></Pipe>)";
constexpr double kLearning = 300'000;  // ms

class HydrophoneTest : public ::testing::Test {
protected:
    HydrophoneTest() {
        Server::Instance().Reset();
        Server::Instance().SetSimulatedDevice(false);
        tv::server::simulated::PipelineSpec spec;
        spec.sites = {{QStringLiteral("KP00"), 0}, {QStringLiteral("KP10"), 10000}};
        spec.hydrophoneRate = 1024;
        device = Server::Instance().AddSimulatedPipeline(spec);
        EXPECT_GE(device, 0);
        QFile file(folder.filePath(QStringLiteral("lds.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLine);
    }
    rig::Instance& Make(std::int32_t sensor = 1, const char* file = "lds.xml") {
        rig::Instance& h = rig_.Make(kProgId);
        h.Set(u"XmlFileName", folder.filePath(QString::fromUtf8(file)));
        h.Set(u"SensorID", sensor);
        return h;
    }
    static double Now() { return Server::Instance().Time(); }
    static std::vector<std::int32_t> Values(const rig::Instance& h, std::int32_t pin) {
        std::vector<std::int32_t> values;
        for (const rig::Sent& s : h.SentOn(pin))
            if (const auto record = lds::ReadValue(*s.typed)) values.push_back(record->value);
        return values;
    }
    static std::vector<lds::EventRecord> Events(const rig::Instance& h) {
        std::vector<lds::EventRecord> events;
        for (const rig::Sent& s : h.SentOn(kEvent))
            if (const auto record = lds::ReadEvent(*s.typed)) events.push_back(*record);
        return events;
    }
    static void Command(rig::Instance& h, lds::Command code, lds::SensorKind kind, std::uint8_t sensor = 0) {
        h.SendInt(kRestart, lds::MakeCommandWord(code, kind, sensor));
    }

    std::int32_t device = -1;  // the pipeline's position in the device list
    QTemporaryDir folder;
    rig::Rig rig_;
};

TEST_F(HydrophoneTest, ItLearnsFiveMinutesThenReportsALeaksBurst) {
    rig::Instance& h = Make();
    rig_.Run(true);
    EXPECT_EQ(Values(h, kStartMode), std::vector{1}) << "degraded until the first thresholds";
    rig_.Wait(kLearning + 10'000);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0}));
    EXPECT_TRUE(h.SentOn(kEvent).empty()) << "noise and the pump's tone are no event";
    EXPECT_TRUE(h.SentOn(kFault).empty());
    // Eight blocks a second: their mean S/N once a second.
    EXPECT_NEAR(static_cast<double>(h.SentOn(kSignalToNoise).size()), (kLearning + 10'000) / 1000, 2);
    EXPECT_EQ(h.Last(kSignalToNoise)->kind, jov::kind::kFloat);

    auto line = Server::Instance().SimulatedPipeline();
    // A burst without the outflow's hiss, so that the event ends.
    const tv::server::simulated::Leak leak{.position = 1000, .time = Now() + 0.5, .hiss = 0};
    line->OpenLeak(leak);
    const double arrival = *line->Arrival(0);
    rig_.Wait(5'000);
    std::vector<lds::EventRecord> events = Events(h);
    ASSERT_FALSE(events.empty());
    const lds::EventRecord first = events.front();  // a copy: the events are read again below
    EXPECT_EQ(first.status, lds::EventStatus::Started);
    EXPECT_EQ(first.header.type, lds::RecordType::HydrophoneEvent);
    EXPECT_EQ(first.header.kind, lds::SensorKind::Hydrophone);
    EXPECT_EQ(first.header.sensor, 1);
    EXPECT_EQ(first.header.line, 3);
    EXPECT_EQ(first.header.pipe, 4);
    EXPECT_EQ(first.sign, 1);
    EXPECT_GT(first.average, 10.0f) << "dB above the thresholds";
    EXPECT_NEAR(first.start, arrival, 0.2);
    EXPECT_EQ(first.end, 0.0);
    EXPECT_EQ(std::get<tv::Block>(h.SentOn(kEvent).front().typed->payload).Size(), 88u);
    ASSERT_FALSE(h.SentOn(kEventFlag).empty());
    EXPECT_EQ(h.SentOn(kEventFlag).front().AsInt(), 1);

    // The burst fades within seconds: the event ends.
    rig_.Wait(20'000);
    events = Events(h);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().status, lds::EventStatus::Ended);
    EXPECT_GT(events.back().end, first.start);
    EXPECT_EQ(h.SentOn(kEventFlag).back().AsInt(), 0);
    EXPECT_TRUE(h.SentOn(kUnused).empty());
    rig_.Run(false);
}

// The sensor at the pump hears the pump's tone loudest; its thresholds learn it with the noise.
TEST_F(HydrophoneTest, AnHourOfNoiseAndThePumpIsNoEvent) {
    rig::Instance& h = Make();
    rig_.Run(true);
    rig_.Wait(3'600'000);
    EXPECT_TRUE(h.SentOn(kEvent).empty());
    EXPECT_TRUE(h.SentOn(kEventFlag).empty());
    EXPECT_TRUE(h.SentOn(kFault).empty());
    EXPECT_NEAR(static_cast<double>(h.SentOn(kSignalToNoise).size()), 3600, 2);
    rig_.Run(false);
}

// Only words for every sensor or for this hydrophone count. A renewal at once ends the start mode that a run
// reports; a pump start begins a start mode that the next renewal does not end.
TEST_F(HydrophoneTest, CommandsAddressedToItChangeItsThresholdsAndStartMode) {
    rig::Instance& h = Make();
    rig_.Run(true);
    Command(h, lds::Command::RenewBand, lds::SensorKind::Pressure);
    Command(h, lds::Command::RenewBand, lds::SensorKind::Hydrophone, 2);
    Command(h, lds::Command::RenewBand, lds::SensorKind::Any, 1);  // a number without a kind: nobody
    h.Send(kRestart, static_cast<float>(lds::MakeCommandWord(lds::Command::RenewBand)));
    rig_.Wait(1'000);
    EXPECT_EQ(Values(h, kStartMode), std::vector{1});

    Command(h, lds::Command::RenewBand, lds::SensorKind::Hydrophone, 1);
    rig_.Wait(1'000);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0}));
    Command(h, lds::Command::PumpStarted, lds::SensorKind::Any);
    Command(h, lds::Command::PumpStarted, lds::SensorKind::Any);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0, 1}));
    Command(h, lds::Command::RenewBand, lds::SensorKind::Hydrophone);
    rig_.Wait(1'000);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0, 1})) << "the start mode lasts four renewals";
    Command(h, lds::Command::PumpStopped, lds::SensorKind::Hydrophone);
    Command(h, lds::Command::RenewBand, lds::SensorKind::Hydrophone);
    rig_.Wait(1'000);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0, 1, 0}));
    // Stopped by the pump, the start mode begins again with the next start.
    Command(h, lds::Command::PumpStopped, lds::SensorKind::Hydrophone);
    Command(h, lds::Command::PumpStarted, lds::SensorKind::Hydrophone, 1);
    EXPECT_EQ(Values(h, kStartMode), (std::vector{1, 0, 1, 0, 1}));
    rig_.Run(false);
}

// A restart (a hot start without a restart of the reader) renews the thresholds at the next block, which every
// hydrophone writes to the debugger also without its debug mode. Every trace line names the sensor and the time.
TEST_F(HydrophoneTest, ARestartWordRestartsTheHydrophonesItNames) {
    rig::Instance& one = Make(1);
    rig::Instance& two = Make(2);
    two.Set(u"DebugMode", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(2'000);
    DebugLines debug;
    const QString renewed1 = QStringLiteral(R"(^LDS - Hdr =  1: time = \d+\.\d: GlobalFunctionCalc. New thresholds$)");
    const QString renewed2 = QStringLiteral(R"(^LDS - Hdr =  2: time = \d+\.\d: GlobalFunctionCalc. New thresholds$)");
    Command(one, lds::Command::Restart, lds::SensorKind::Pressure);
    rig_.Wait(1'000);
    EXPECT_EQ(debug.Count(renewed1) + debug.Count(renewed2), 0) << "a word for the pressure sensors";
    Command(one, lds::Command::Restart, lds::SensorKind::Hydrophone, 2);
    Command(two, lds::Command::Restart, lds::SensorKind::Hydrophone, 2);
    rig_.Wait(1'000);
    EXPECT_EQ(debug.Count(renewed1), 0);
    EXPECT_EQ(debug.Count(renewed2), 1);
    Command(one, lds::Command::Restart, lds::SensorKind::Hydrophone);
    Command(two, lds::Command::Restart, lds::SensorKind::Hydrophone);
    rig_.Wait(1'000);
    EXPECT_EQ(debug.Count(renewed1), 1);
    EXPECT_EQ(debug.Count(renewed2), 2);

    // Only the sensor in its debug mode writes its steps.
    EXPECT_EQ(debug.Count(QStringLiteral(R"(^LDS - Hdr =  1: .*Start_Hot)")), 0);
    EXPECT_EQ(debug.Count(QStringLiteral(R"(^LDS - Hdr =  2: time = \d+\.\d: Pin_ReStart = \d+$)")), 2);
    EXPECT_EQ(debug.Count(QStringLiteral(R"(^LDS - Hdr =  2: time = \d+\.\d: Start_Hot\(0\)$)")), 2);
    const QRegularExpression form(QStringLiteral(R"(^LDS - Hdr =  [12]: time = \d+\.\d: \S.*$)"));
    for (const QString& line : debug.Lines())
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    rig_.Run(false);
}

// A device that stops delivering pauses the reader; once it delivers again, with its channels' times begun anew,
// the blocks follow the new times and nothing is reported missing.
TEST_F(HydrophoneTest, ADevicePauseHoldsTheReaderUntilTheDeviceDeliversAgain) {
    rig::Instance& h = Make();
    rig_.Run(true);
    rig_.Wait(3'000);
    ASSERT_FALSE(h.SentOn(kSignalToNoise).empty());
    ASSERT_TRUE(Server::Instance().StopDevice(device));
    rig_.Wait(1'000);
    h.ClearSent();
    rig_.Wait(5'000);
    EXPECT_TRUE(h.SentOn(kSignalToNoise).empty());

    ASSERT_TRUE(Server::Instance().StartDevice(device));
    rig_.Wait(5'000);
    EXPECT_GE(h.SentOn(kSignalToNoise).size(), 3u);
    EXPECT_TRUE(h.SentOn(kFault).empty());
    rig_.Run(false);
}

// Sensor 2 reads the last channels of the list: when its site goes, the reader ends; when it is back, a new one
// reads on.
TEST_F(HydrophoneTest, ALostChannelIsReportedAndReadAgainWhenItReturns) {
    rig::Instance& h = Make(2);
    rig_.Run(true);
    rig_.Wait(3'000);
    EXPECT_GE(h.SentOn(kSignalToNoise).size(), 2u);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, false));
    rig_.Wait(2'000);
    EXPECT_EQ(Values(h, kFault), std::vector<std::int32_t>{lds::kFaultChannelUnusable});
    const std::size_t silent = h.SentOn(kSignalToNoise).size();
    rig_.Wait(3'000);
    EXPECT_EQ(h.SentOn(kSignalToNoise).size(), silent);

    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, true));
    rig_.Wait(3'000);
    EXPECT_EQ(Values(h, kFault), (std::vector<std::int32_t>{lds::kFaultChannelUnusable, lds::kFaultChannelUsable}));
    EXPECT_GE(h.SentOn(kSignalToNoise).size(), silent + 2);
    rig_.Run(false);
}

// A channel chosen on the channel input, taken while the reader waits, is followed by its id: when it comes back at
// another number, the new reader reads it there.
TEST_F(HydrophoneTest, AChannelChosenByIdIsReadAtItsNewNumber) {
    rig::Instance& h = Make(2);
    rig_.Run(true);
    rig_.Wait(2'000);
    const std::int32_t id = Server::Instance().ChannelIds().at(3);  // KP10-1D
    h.Set(u"Activate", tv::VBool(false));
    rig_.Wait(100);
    h.SendInt(kChannel, id);
    h.Set(u"Activate", tv::VBool(true));
    rig_.Wait(3'000);
    ASSERT_GE(h.SentOn(kSignalToNoise).size(), 2u);

    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, false));
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(0, false));
    rig_.Wait(2'000);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, true));
    rig_.Wait(1'000);
    ASSERT_EQ(Server::Instance().PositionOf(id), 1) << "the first site's channels are gone";
    h.ClearSent();
    rig_.Wait(3'000);
    EXPECT_EQ(Values(h, kFault), std::vector<std::int32_t>{}) << "the channel's return was told before";
    EXPECT_GE(h.SentOn(kSignalToNoise).size(), 2u);
    rig_.Run(false);
}

TEST_F(HydrophoneTest, WithoutItsFileOrItsRecordNothingIsRead) {
    rig::Instance& h = Make(1, "none.xml");
    rig_.Run(true);
    ASSERT_EQ(h.SentOn(kFault).size(), 1u);
    const lds::ValueRecord fault = *lds::ReadValue(*h.Last(kFault)->typed);
    EXPECT_EQ(fault.value, lds::kFaultConfiguration);
    EXPECT_EQ(fault.header.type, lds::RecordType::Fault);
    EXPECT_EQ(fault.header.kind, lds::SensorKind::Hydrophone);
    rig_.Wait(2'000);
    EXPECT_TRUE(h.SentOn(kStartMode).empty());
    EXPECT_TRUE(h.SentOn(kSignalToNoise).empty());
    rig_.Run(false);

    // A file without sensors starts nothing at all.
    QFile empty(folder.filePath(QStringLiteral("empty.xml")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write(R"(<Pipe><ID Value="1"/><ParamLine><ID Value="1"/></ParamLine></Pipe>)");
    empty.close();
    rig::Instance& bare = Make(1, "empty.xml");
    rig_.Run(true);
    // Without a reader, a change of the server's channels has nothing to follow.
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(0, false));
    rig_.Wait(2'000);
    EXPECT_TRUE(bare.SentOn(kFault).empty());
    EXPECT_TRUE(bare.SentOn(kStartMode).empty());
    EXPECT_TRUE(bare.SentOn(kSignalToNoise).empty());
    rig_.Run(false);
}

TEST_F(HydrophoneTest, ParametersChangeOnlyWhileTheReaderIsPaused) {
    rig::Instance& h = Make();
    EXPECT_EQ(h.Get(u"FDWT_OnOff")->ToBool(), true) << "the defaults before any file is read";
    EXPECT_EQ(h.Get(u"FFT_order")->ToInt32(), 0);
    EXPECT_EQ(h.Get(u"FDWT_type")->ToText(), QStringLiteral("0"));
    h.Set(u"FFT_alfa", 1.0f);
    EXPECT_EQ(h.Get(u"FFT_alfa")->ToDouble(), 0.0);

    rig_.Run(true);
    h.Set(u"FFT_alfa", 1.0f);
    EXPECT_EQ(h.Get(u"FFT_alfa")->ToDouble(), 2.0) << "ignored while the reader runs";
    h.Set(u"XmlFileName", QStringLiteral("/elsewhere/lds.xml"));
    h.Set(u"SensorID", 2);
    EXPECT_EQ(h.Get(u"SensorID")->ToInt32(), 1) << "ignored while running";
    rig_.Run(false);
    rig_.Wait(100);
    EXPECT_EQ(h.Get(u"XmlFileName")->ToText(), folder.filePath(QStringLiteral("lds.xml")));
    struct Case {
        const char16_t* name;
        tv::Variant value;
        tv::Variant read;
    };
    const Case cases[] = {
        {u"FFT_alfa", 1.0f, 1.0f},
        {u"FFT_alfa", 3.0f, 2.0f},
        {u"FDWT_minNumBand_Percent", -5.0f, 0.0f},
        {u"FFT_minNumBand_Percent", 120.0f, 100.0f},
        {u"FDWT_type", QStringLiteral("9"), QStringLiteral("9")},
        {u"FFT_type", QStringLiteral("2"), QStringLiteral("2")},
        {u"FFT_Onoff", tv::VBool(true), tv::VBool(true)},
    };
    for (const Case& c : cases) {
        h.Set(c.name, c.value);
        EXPECT_EQ(h.Get(c.name)->ToText(), c.read.ToText()) << QString::fromUtf16(c.name).toStdString();
    }
    EXPECT_EQ(h.Get(u"FDWT_level")->ToInt32(), 9) << "the type is the level";
    h.Set(u"SensorOk", tv::VBool(false));
    EXPECT_EQ(h.Get(u"SensorOk")->ToBool(), false);
}

// The reader is made at the cold start and waits there for a channel that the server does not have: it counts as
// paused, so the settings take.
TEST_F(HydrophoneTest, ParametersChangeWhileTheReaderWaitsForAMissingChannel) {
    QFile file(folder.filePath(QStringLiteral("missing.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kLine).replace("KP00", "KP99"));
    file.close();
    rig::Instance& h = Make(1, "missing.xml");
    rig_.Run(true);
    rig_.Wait(1'000);
    EXPECT_TRUE(h.SentOn(kStartMode).empty()) << "no channel, no detection";
    h.Set(u"FDWT_level", 9);
    EXPECT_EQ(h.Get(u"FDWT_level")->ToInt32(), 9) << "running";
    h.Set(u"FFT_alfa", 1.5f);
    EXPECT_EQ(h.Get(u"FFT_alfa")->ToDouble(), 1.5);
    rig_.Run(false);
    h.Set(u"FDWT_level", 8);
    EXPECT_EQ(h.Get(u"FDWT_level")->ToInt32(), 8) << "after the stop";
}

TEST_F(HydrophoneTest, PinsAndSettingsSurviveAProject) {
    rig::Instance& h = Make();
    const std::vector<rig::PublishedPin>& pins = h.Pins();
    ASSERT_EQ(pins.size(), 10u);
    for (std::size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(pins[i].number, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(pins[kManager - 1].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(pins[kChannel - 1].type, jov::PinType::IN_POLYSIGNAL);
    EXPECT_EQ(pins[kChannel - 1].kind, jov::kind::kLabelledText);
    EXPECT_EQ(pins[kChannel - 1].side, jov::PinSide::Left);
    EXPECT_EQ(pins[kEventFlag - 1].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[kSignalToNoise - 1].shortName, QStringLiteral("Сигнал/шум"));
    EXPECT_EQ(pins[kOnOff - 1].flagB, false);
    EXPECT_EQ(pins[kEvent - 1].flagB, true);
    EXPECT_EQ(h.Get(u"Activate")->ToBool(), true);

    for (std::int32_t id : {0, -3, 256})  // a record holds the number in one byte
        h.Set(u"SensorID", id);
    EXPECT_EQ(h.Get(u"SensorID")->ToInt32(), 1);
    h.Set(u"SensorID", 2);
    h.Set(u"DebugMode", tv::VBool(true));
    h.Set(u"Activate", tv::VBool(false));
    rig::Instance& opened = rig_.SaveAndOpen(h);
    EXPECT_EQ(opened.Get(u"XmlFileName")->ToText(), folder.filePath(QStringLiteral("lds.xml")));
    EXPECT_EQ(opened.Get(u"SensorID")->ToInt32(), 2);
    EXPECT_EQ(opened.Get(u"DebugMode")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"Activate")->ToBool(), false);
}

}  // namespace
