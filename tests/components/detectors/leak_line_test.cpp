// A line's leak detection as a scheme: pressure sensors on the simulated pipeline, their records wired into the
// line's top level and its commands back to them, the server's clock stepped through learning. A leak's drop reaches
// the sensors in the order and at the times the line's geometry gives; an hour of noise and pump pulsation raises
// nothing; a sensor that loses its channel is named by the top level and recovers.
#include "components/detectors/common/lds_records.h"
#include "suite/server/server.h"
#include "suite/server/simulated_pipeline.h"
#include "tests/support/rig.h"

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

enum SensorPin { kRestartIn = 2, kEventOut, kFaultOut, kStationarityOut, kStartModeOut, kEventFlag = 9 };
enum TopPin {
    kEventsIn = 1,
    kFaultsIn,
    kStationarityIn,
    kStartModeIn,
    kTopRestartIn = 7,
    kEventType,
    kFaultySensor = 15,
    kFaultCode,
    kStationary,
    kStartMode,
    kSensorCommand,
};

// A 10 km line with sensors at its start, its middle and its end.
constexpr double kLength = 10000, kSpeed = 1050;
constexpr double kSites[] = {0, 5000, 10000};
constexpr char kLine[] = R"(<Pipe><ID Value="1"/><bOnOff Value="1"/><ParamLine><ID Value="1"/><bOnOff Value="1"/>
  <NumberSensorsSystem Value="3"/>
  <ConstLine><SoundSpeed Value_km_c="1.05" Uncertainty_km_c="0.1" bTable="1"/><MaxPressure Value_MPa="10"/></ConstLine>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0"/><NameOstrel Value="KP00"/></ParamSS_0>
  <ParamSS_1><ID Value="2"/><bOnOff Value="1"/><Mileage Value_km="5"/><NameOstrel Value="KP05"/></ParamSS_1>
  <ParamSS_2><ID Value="3"/><bOnOff Value="1"/><Mileage Value_km="10"/><NameOstrel Value="KP10"/></ParamSS_2>
</ParamLine></Pipe>)";

class LeakLineTest : public ::testing::Test {
protected:
    LeakLineTest() {
        Server::Instance().Reset();
        sim::PipelineSpec spec;
        spec.length = kLength;
        spec.soundSpeed = kSpeed;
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
        for (std::int32_t id = 1; id <= 3; ++id) {
            rig::Instance& s = rig_.Make(u"JOV.LdsPressureOne.1");
            s.Set(u"XmlFileName", file.fileName());
            s.Set(u"SensorID", id);
            for (const auto& [out, in] : {std::pair{kEventOut, kEventsIn},
                                          {kFaultOut, kFaultsIn},
                                          {kStationarityOut, kStationarityIn},
                                          {kStartModeOut, kStartModeIn}})
                rig_.Connect(s, out, *top, in);
            rig_.Connect(*top, kSensorCommand, s, kRestartIn);
            sensors.push_back(&s);
        }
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
            values.push_back(record ? record->value : sent.kind == 1 ? static_cast<int>(sent.AsFloat()) : sent.AsInt());
        }
        return values;
    }
    static std::optional<lds::EventRecord> FirstEvent(const rig::Instance& s) {
        for (const rig::Sent& sent : s.SentOn(kEventOut))
            if (auto e = lds::ReadEvent(*sent.typed)) return e;
        return std::nullopt;
    }
    // Learning: the sensors' windows fill in 300 one-second blocks and their bands are renewed.
    void StartAndLearn() {
        rig_.Run(true);
        rig_.Wait(305'000);
    }

    QTemporaryDir folder;
    rig::Rig rig_;
    rig::Instance* top = nullptr;
    std::vector<rig::Instance*> sensors;
};

TEST_F(LeakLineTest, ALeakAtAThirdReachesTheSensorsAsTheLineGivesAndIsPlacedWithinOnePercent) {
    StartAndLearn();
    EXPECT_EQ(Values(*top, kStartMode), (Ints{1, 0})) << "every sensor has left its start mode";
    EXPECT_EQ(Values(*top, kStationary), Ints{1});
    for (rig::Instance* s : sensors)
        ASSERT_TRUE(s->SentOn(kEventOut).empty());

    const sim::Leak leak{.position = kLength / 3, .time = std::ceil(Now()) + 5.37};
    Server::Instance().SimulatedPipeline()->OpenLeak(leak);
    rig_.Wait(30'000);

    // Each sensor dates the drop's front, within a third of a second: the leak's time plus its distance over the
    // sound speed.
    std::vector<std::pair<double, double>> detections;  // start, site
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const std::optional<lds::EventRecord> e = FirstEvent(*sensors[i]);
        ASSERT_TRUE(e) << "sensor " << i + 1;
        EXPECT_EQ(e->status, lds::EventStatus::Started);
        const double arrival = leak.time + std::fabs(kSites[i] - leak.position) / kSpeed;
        EXPECT_NEAR(e->start, arrival, 0.3) << "sensor " << i + 1;
        EXPECT_EQ(Values(*sensors[i], kEventFlag), Ints{1});
        detections.emplace_back(e->start, kSites[i]);
    }
    // The two first detections and the sound speed place the leak: half of what their distance exceeds the way
    // the wave ran between the two detections, from the first one.
    std::ranges::sort(detections);
    const auto [ta, xa] = detections[0];
    const auto [tb, xb] = detections[1];
    const double e = (std::fabs(xb - xa) - (tb - ta) * kSpeed) / 2;
    const double placed = xb >= xa ? xa + e : xa - e;
    EXPECT_NEAR(placed, leak.position, 0.01 * kLength);
    EXPECT_NEAR(ta - e / kSpeed, leak.time, 0.2);
}

TEST_F(LeakLineTest, AnHourOfNoiseAndPumpPulsationRaisesNothing) {
    StartAndLearn();
    for (rig::Instance* s : sensors)
        s->ClearSent();
    top->ClearSent();
    rig_.Wait(3'600'000);
    for (rig::Instance* s : sensors) {
        EXPECT_TRUE(s->SentOn(kEventOut).empty());
        EXPECT_TRUE(s->SentOn(kEventFlag).empty());
        EXPECT_TRUE(s->SentOn(kFaultOut).empty());
    }
    EXPECT_TRUE(top->SentOn(kEventType).empty());
    EXPECT_TRUE(top->SentOn(kFaultCode).empty());
    EXPECT_TRUE(top->SentOn(kStationary).empty()) << "the line stays stationary";
}

TEST_F(LeakLineTest, ASensorThatLosesItsChannelIsNamedAndRecovers) {
    StartAndLearn();
    top->ClearSent();
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, false));
    rig_.Wait(1'000);
    EXPECT_EQ(Values(*top, kFaultCode), Ints{lds::kFaultChannelUnusable});
    ASSERT_FALSE(top->SentOn(kFaultySensor).empty());
    EXPECT_EQ(*top->Last(kFaultySensor)->typed->Text(), QStringLiteral("KP05-1S"));

    rig_.Wait(10'000);
    ASSERT_TRUE(Server::Instance().SetPipelineSiteConnected(1, true));
    rig_.Wait(1'000);
    EXPECT_EQ(Values(*top, kFaultCode), (Ints{lds::kFaultChannelUnusable, lds::kFaultChannelUsable}));
    sensors[1]->ClearSent();
    rig_.Wait(5'000);
    EXPECT_GE(sensors[1]->SentOn(7).size(), 4u) << "blocks are read again";

    // The top level's restart sends every sensor back to learning.
    top->SendInt(kTopRestartIn, 4);
    EXPECT_EQ(Values(*top, kSensorCommand), (Ints{1, 4}));
    for (rig::Instance* s : sensors)
        s->ClearSent();
    rig_.Wait(3'000);
    for (rig::Instance* s : sensors) {
        ASSERT_FALSE(s->SentOn(8).empty());
        EXPECT_TRUE(std::isnan(s->Last(8)->AsFloat())) << "no band after a restart";
    }
}

}  // namespace
