// A line's leak detection as a scheme: pressure sensors and hydrophones on the simulated pipeline, their records wired
// into the line's top level and its commands back to them, the server's clock stepped through learning. A leak's
// drop reaches the pressure sensors in the order and at the times the line's geometry gives; its noise keeps the
// hydrophones' event going, so that the top level suspects a leak, then confirms and places it, and sends the sensors
// new thresholds; an hour of noise and pump pulsation raises nothing; a site that loses its channels is named by the
// top level and recovers.
#include "components/detectors/common/lds_records.h"
#include "suite/server/server.h"
#include "suite/server/simulated_pipeline.h"
#include "tests/support/rig.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

namespace lds = jov::detectors::lds;
namespace sim = tv::server::simulated;
using tv::server::Server;
using Ints = std::vector<std::int32_t>;

enum PressurePin { kRestartIn = 2, kEventOut, kFaultOut, kStationarityOut, kStartModeOut, kBand = 8, kEventFlag };
enum HydrophonePin { kHydroEventOut = 3, kHydroFaultOut, kHydroStartModeOut, kSignalToNoise, kHydroEventFlag = 8 };
enum TopPin {
    kEventsIn = 1,
    kFaultsIn,
    kStationarityIn,
    kStartModeIn,
    kTopRestartIn = 7,
    kEventType,
    kLeakTime,
    kCoordinate = 11,
    kIntensity = 13,
    kFaultySensor = 15,
    kFaultCode,
    kStationary,
    kStartMode,
    kSensorCommand,
};
enum EventType { kNoLeak = 0, kLeakConfirmed = 4, kLeakSuspected = 7 };

// A 10 km line with sites at its start, its middle and its end: a pressure sensor at each, hydrophones at the two
// ends, so that a leak between them is placed from the difference of their detections. The hydrophones run at
// 1024 Hz: the wavelet tree of level 7 (the parameters' defaults) reads blocks of 128 samples, eight a second.
constexpr double kLength = 10000, kSpeed = 1050;
constexpr double kSites[] = {0, 5000, 10000};
constexpr std::size_t kHydrophoneSites[] = {0, 2};
constexpr char kLine[] = R"(<Pipe><ID Value="1"/><bOnOff Value="1"/><ParamLine><ID Value="1"/><bOnOff Value="1"/>
  <NumberSensorsSystem Value="3"/>
  <ConstLine><SoundSpeed Value_km_c="1.05" Uncertainty_km_c="0.1" bTable="1"/><MaxPressure Value_MPa="10"/></ConstLine>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0"/><NameOstrel Value="KP00"/></ParamSS_0>
  <ParamSS_1><ID Value="2"/><bOnOff Value="1"/><Mileage Value_km="5"/><NameOstrel Value="KP05"/>
    <ParamHdr><bOnOff Value="0"/></ParamHdr></ParamSS_1>
  <ParamSS_2><ID Value="3"/><bOnOff Value="1"/><Mileage Value_km="10"/><NameOstrel Value="KP10"/></ParamSS_2>
</ParamLine></Pipe>)";

// A server time as the local OLE date of the top level's leak time: the server's start in whole seconds on the
// local clock, as days since 1899-12-30, plus the server time in days.
double LeakDate(double serverSeconds) {
    const auto start = static_cast<qint64>(std::floor(Server::Instance().StartTime()));
    const QDateTime local = QDateTime::fromSecsSinceEpoch(start).toLocalTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / 86'400'000.0 + serverSeconds / 86'400;
}

class LeakLineTest : public ::testing::Test {
protected:
    LeakLineTest() {
        Server::Instance().Reset();
        sim::PipelineSpec spec;
        spec.length = kLength;
        spec.soundSpeed = kSpeed;
        spec.hydrophoneRate = 1024;
        spec.sites = {{QStringLiteral("KP00"), kSites[0]},
                      {QStringLiteral("KP05"), kSites[1]},
                      {QStringLiteral("KP10"), kSites[2]}};
        Server::Instance().AddSimulatedPipeline(spec);
        QFile file(folder.filePath(QStringLiteral("lds.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLine);
        file.close();

        top = &rig_.Make(u"JOV.LdsTopLevel.1");
        top->Set(u"XmlFileName", file.fileName());
        const auto make = [&](const char16_t* progId, std::int32_t id,
                              std::initializer_list<std::pair<std::int32_t, TopPin>> records) {
            rig::Instance& s = rig_.Make(progId);
            s.Set(u"XmlFileName", file.fileName());
            s.Set(u"SensorID", id);
            for (const auto& [out, in] : records)
                rig_.Connect(s, out, *top, in);
            rig_.Connect(*top, kSensorCommand, s, kRestartIn);
            return &s;
        };
        for (std::int32_t id = 1; id <= 3; ++id)
            sensors.push_back(make(u"JOV.LdsPressureOne.1", id,
                                   {{kEventOut, kEventsIn},
                                    {kFaultOut, kFaultsIn},
                                    {kStationarityOut, kStationarityIn},
                                    {kStartModeOut, kStartModeIn}}));
        for (std::size_t site : kHydrophoneSites)
            hydrophones.push_back(
                make(u"JOV.LdsHydrophoneOne.1", static_cast<std::int32_t>(site) + 1,
                     {{kHydroEventOut, kEventsIn}, {kHydroFaultOut, kFaultsIn}, {kHydroStartModeOut, kStartModeIn}}));
    }
    ~LeakLineTest() override {
        rig_.Run(false);
        Server::Instance().Reset();
    }

    static double Now() { return Server::Instance().Time(); }
    static Ints Values(const rig::Instance& s, std::int32_t pin) {
        Ints values;
        for (const rig::Sent& sent : s.SentOn(pin)) {
            const auto record = sent.typed ? lds::ReadValue(*sent.typed) : std::nullopt;
            values.push_back(record                           ? record->value
                             : sent.kind == jov::kind::kFloat ? static_cast<int>(sent.AsFloat())
                                                              : sent.AsInt());
        }
        return values;
    }
    static std::vector<lds::EventRecord> Events(const rig::Instance& s) {
        std::vector<lds::EventRecord> events;
        for (const rig::Sent& sent : s.SentOn(kEventOut))
            if (auto e = lds::ReadEvent(*sent.typed)) events.push_back(*e);
        return events;
    }
    std::vector<rig::Instance*> All() const {
        std::vector<rig::Instance*> all = sensors;
        all.insert(all.end(), hydrophones.begin(), hydrophones.end());
        return all;
    }
    void WaitUntil(double serverTime) {
        rig_.Wait(std::max<std::int64_t>(0, std::llround((serverTime - Now()) * 1000)));
    }
    // Learning: the sensors' windows and the hydrophones' band histories fill in 300 seconds and are renewed.
    void StartAndLearn() {
        rig_.Run(true);
        rig_.Wait(305'000);
    }

    QTemporaryDir folder;
    rig::Rig rig_;
    rig::Instance* top = nullptr;
    std::vector<rig::Instance*> sensors;      // at the three sites
    std::vector<rig::Instance*> hydrophones;  // at the two ends
};

TEST_F(LeakLineTest, ALeakAtAThirdIsSuspectedThenConfirmedAndPlacedWithinOnePercent) {
    StartAndLearn();
    // Degraded at the start (the first records, one by one, can interrupt it), normal once every sensor has learnt.
    const Ints startModes = Values(*top, kStartMode);
    ASSERT_FALSE(startModes.empty());
    EXPECT_EQ(startModes.front(), 1);
    EXPECT_EQ(startModes.back(), 0) << "every sensor has left its start mode";
    EXPECT_EQ(Values(*top, kStationary), Ints{1});
    for (rig::Instance* s : All())
        ASSERT_TRUE(s->SentOn(kEventOut).empty());
    EXPECT_TRUE(top->SentOn(kEventType).empty());
    top->ClearSent();

    const sim::Leak leak{.position = kLength / 3, .time = std::ceil(Now()) + 5.37};
    auto line = Server::Instance().SimulatedPipeline();
    line->OpenLeak(leak);
    rig_.Wait(30'000);

    // Each pressure sensor dates the drop's front, within a third of a second, and each hydrophone the noise's,
    // within a twentieth: the leak's time plus its distance over the sound speed.
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const std::vector<lds::EventRecord> events = Events(*sensors[i]);
        ASSERT_FALSE(events.empty()) << "sensor " << i + 1;
        EXPECT_EQ(events.front().status, lds::EventStatus::Started);
        EXPECT_NEAR(events.front().start, *line->Arrival(i), 0.3) << "sensor " << i + 1;
        EXPECT_EQ(Values(*sensors[i], kEventFlag), Ints{1});
    }
    for (std::size_t i = 0; i < hydrophones.size(); ++i) {
        const std::vector<lds::EventRecord> events = Events(*hydrophones[i]);
        ASSERT_FALSE(events.empty()) << "hydrophone " << i + 1;
        EXPECT_EQ(events.front().header.kind, lds::SensorKind::Hydrophone);
        EXPECT_EQ(events.front().status, lds::EventStatus::Started);
        EXPECT_NEAR(events.front().start, *line->Arrival(kHydrophoneSites[i]), 0.05) << "hydrophone " << i + 1;
        EXPECT_NE(events.back().status, lds::EventStatus::Ended) << "the outflow's noise goes on";
    }
    EXPECT_TRUE(top->SentOn(kEventType).empty()) << "not yet longer than the preliminary time";

    // An event longer than a minute: suspected, on the next mark of the decision's slow pace, a minute later at the
    // latest (counted here from the farther hydrophone's hearing).
    const double heard = *line->Arrival(kHydrophoneSites[1]);
    WaitUntil(heard + 60 + 60 + 1);
    EXPECT_EQ(Values(*top, kEventType), Ints{kLeakSuspected});
    EXPECT_TRUE(top->SentOn(kCoordinate).empty());

    // Longer than the decision time: confirmed and placed, the sensors told to take new thresholds.
    WaitUntil(heard + 300 + 10 + 1);
    EXPECT_EQ(Values(*top, kEventType), (Ints{kLeakSuspected, kLeakConfirmed}));
    ASSERT_EQ(top->SentOn(kCoordinate).size(), 1u);
    EXPECT_NEAR(top->Last(kCoordinate)->AsFloat(), leak.position / 1000, 0.01 * kLength / 1000) << "km";
    ASSERT_EQ(top->SentOn(kLeakTime).size(), 1u);
    EXPECT_NEAR((top->Last(kLeakTime)->value - LeakDate(leak.time)) * 86400, 0, 0.1) << "s";
    ASSERT_EQ(top->SentOn(kIntensity).size(), 1u);
    EXPECT_GT(top->Last(kIntensity)->AsFloat(), 0);
    EXPECT_EQ(Values(*top, kSensorCommand), Ints{static_cast<std::int32_t>(lds::Command::RenewBand)});

    // The hydrophones' new thresholds have learnt the outflow's noise: their events end, and the line is quiet.
    rig_.Wait(80'000);
    for (std::size_t i = 0; i < hydrophones.size(); ++i) {
        const std::vector<lds::EventRecord> events = Events(*hydrophones[i]);
        EXPECT_EQ(events.back().status, lds::EventStatus::Ended);
        EXPECT_GT(events.back().end, *line->Arrival(kHydrophoneSites[i]) + 300);
    }
    EXPECT_EQ(Values(*top, kEventType), (Ints{kLeakSuspected, kLeakConfirmed, kNoLeak}));
}

TEST_F(LeakLineTest, AnHourOfNoiseAndPumpPulsationRaisesNothing) {
    StartAndLearn();
    for (rig::Instance* s : All())
        s->ClearSent();
    top->ClearSent();
    rig_.Wait(3'600'000);
    for (rig::Instance* s : All()) {
        EXPECT_TRUE(s->SentOn(kEventOut).empty());
        EXPECT_TRUE(s->SentOn(kFaultOut).empty());
    }
    for (rig::Instance* s : sensors)
        EXPECT_TRUE(s->SentOn(kEventFlag).empty());
    for (rig::Instance* h : hydrophones)
        EXPECT_TRUE(h->SentOn(kHydroEventFlag).empty());
    for (rig::Instance* h : hydrophones)
        EXPECT_NEAR(static_cast<double>(h->SentOn(kSignalToNoise).size()), 3600, 2) << "read all the hour";
    EXPECT_TRUE(top->SentOn(kEventType).empty());
    EXPECT_TRUE(top->SentOn(kFaultCode).empty());
    EXPECT_TRUE(top->SentOn(kSensorCommand).empty());
    EXPECT_TRUE(top->SentOn(kStationary).empty()) << "the line stays stationary";
}

// The site at the end loses both its channels: its pressure sensor and its hydrophone each report it, and the top
// level names the channel; both read again when the site is back.
TEST_F(LeakLineTest, ASiteThatLosesItsChannelsIsNamedAndRecovers) {
    StartAndLearn();
    top->ClearSent();
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(2, false));
    rig_.Wait(1'000);
    EXPECT_EQ(Values(*top, kFaultCode), (Ints{lds::kFaultChannelUnusable, lds::kFaultChannelUnusable}));
    QStringList named;
    for (const rig::Sent& sent : top->SentOn(kFaultySensor))
        named.push_back(*sent.typed->Text());
    named.sort();
    EXPECT_EQ(named, (QStringList{QStringLiteral("KP10-1D"), QStringLiteral("KP10-1S")}));

    rig_.Wait(10'000);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(2, true));
    rig_.Wait(1'000);
    EXPECT_EQ(Values(*top, kFaultCode), (Ints{lds::kFaultChannelUnusable, lds::kFaultChannelUnusable,
                                              lds::kFaultChannelUsable, lds::kFaultChannelUsable}));
    sensors[2]->ClearSent();
    hydrophones[1]->ClearSent();
    rig_.Wait(5'000);
    EXPECT_GE(sensors[2]->SentOn(7).size(), 4u) << "blocks are read again";
    EXPECT_GE(hydrophones[1]->SentOn(kSignalToNoise).size(), 4u);

    // The top level's restart sends every sensor back to learning.
    top->SendInt(kTopRestartIn, 4);
    EXPECT_EQ(Values(*top, kSensorCommand), (Ints{1, 4}));
    for (rig::Instance* s : sensors)
        s->ClearSent();
    rig_.Wait(3'000);
    for (rig::Instance* s : sensors) {
        ASSERT_FALSE(s->SentOn(kBand).empty());
        EXPECT_TRUE(std::isnan(s->Last(kBand)->AsFloat())) << "no band after a restart";
    }
}

}  // namespace
