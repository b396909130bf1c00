// The line's top level in a rig: records from the sensors in, the decision on the server's clock, the leak's
// place and time out, the commands back to the sensors, and its settings through a saved project.
#include "components/detectors/common/lds_records.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace lds = jov::detectors::lds;

constexpr auto kProgId = u"JOV.LdsTopLevel.1";
enum Pin {
    kEventsIn = 1,
    kFaultsIn,
    kStationarityIn,
    kStartModeIn,
    kDispatchIn,
    kMaskingIn,
    kRestartIn,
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

// A 10 km line with a sensor at each end; the top level's timing keeps its defaults (decision after 300 s).
constexpr char kLine[] = R"(<Pipe><ID Value="1"/><bOnOff Value="1"/><ParamLine><ID Value="1"/><bOnOff Value="1"/>
  <NumberSensorsSystem Value="2"/>
  <ConstLine><SoundSpeed Value_km_c="1.05" Uncertainty_km_c="0.1" bTable="1"/></ConstLine>
  <ParamSS_0><ID Value="1"/><bOnOff Value="1"/><Mileage Value_km="0.0"/><NameOstrel Value="KP00"/></ParamSS_0>
  <ParamSS_1><ID Value="2"/><bOnOff Value="1"/><Mileage Value_km="10.0"/><NameOstrel Value="KP10"/></ParamSS_1>
</ParamLine></Pipe>)";

class TopLevelTest : public ::testing::Test {
protected:
    TopLevelTest() {
        QFile file(folder.filePath(QStringLiteral("lds.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLine);
    }
    rig::Instance& Make(bool withFile = true) {
        rig::Instance& top = rig_.Make(kProgId);
        top.Set(u"XmlFileName", withFile ? folder.filePath(QStringLiteral("lds.xml")) : folder.filePath("none.xml"));
        return top;
    }
    double Now() { return tv::server::Server::Instance().Time(); }
    static void Record(rig::Instance& top, std::int32_t pin, const lds::ValueRecord& record) {
        const tv::TypedValue value = lds::ToTypedValue(record);
        top.SendTyped(pin, &value);
    }
    static void Event(rig::Instance& top, std::uint8_t sensor, double start, float intensity = 1.0f) {
        lds::EventRecord r;
        r.header = {.type = lds::RecordType::HydrophoneEvent, .sensor = sensor, .kind = lds::SensorKind::Hydrophone};
        r.status = lds::EventStatus::Continues;
        r.start = start;
        r.intensity = intensity;
        const tv::TypedValue value = lds::ToTypedValue(r);
        top.SendTyped(kEventsIn, &value);
    }
    // The pressure detector of sensor 1 reports a pressure above the start pressure: events count from now on.
    static void EnableDetection(rig::Instance& top) {
        Record(top, kFaultsIn,
               {.header = {.type = lds::RecordType::Fault, .sensor = 1, .kind = lds::SensorKind::Pressure},
                .value = lds::kFaultAboveStartPressure});
    }
    static std::vector<std::int32_t> Ints(const rig::Instance& top, std::int32_t pin) {
        std::vector<std::int32_t> values;
        for (const rig::Sent& s : top.SentOn(pin))
            values.push_back(s.kind == jov::kind::kFloat ? static_cast<int>(s.AsFloat()) : s.AsInt());
        return values;
    }

    QTemporaryDir folder;
    rig::Rig rig_;
};

// A leak at a third of the line: the sound reaches each end at distance / speed. It is suspected once the first
// event has gone on for 60 s and located once it has gone on for 300 s.
TEST_F(TopLevelTest, ALeakIsSuspectedThenConfirmedAndLocatedWithinOnePercent) {
    rig::Instance& top = Make();
    rig_.Run(true);
    EXPECT_EQ(Ints(top, kStartMode), std::vector{1});
    EnableDetection(top);
    const double opened = Now();
    constexpr double kLength = 10.0, kLeak = kLength / 3, kSpeed = 1.05;
    Event(top, 1, opened + kLeak / kSpeed, 2.0f);
    Event(top, 2, opened + (kLength - kLeak) / kSpeed, 5.0f);

    rig_.Wait(61'000);  // the result timer first looks 60 s after the start
    EXPECT_TRUE(top.SentOn(kEventType).empty());
    rig_.Wait(60'000);
    EXPECT_EQ(Ints(top, kEventType), std::vector{7});
    EXPECT_TRUE(top.SentOn(kCoordinate).empty());

    rig_.Wait(200'000);  // now checked every 10 s
    EXPECT_EQ(Ints(top, kEventType), (std::vector{7, 4}));
    ASSERT_EQ(top.SentOn(kCoordinate).size(), 1u);
    EXPECT_NEAR(top.Last(kCoordinate)->AsFloat(), kLeak, 0.01 * kLength);
    EXPECT_EQ(top.Last(kIntensity)->AsFloat(), 5.0f);
    const double start = tv::server::Server::Instance().StartTime();
    ASSERT_NE(top.Last(kLeakTime), nullptr);
    const double leakDate = top.Last(kLeakTime)->value;
    // The leak's date less the date of the server's start is the server time at which it opened.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(start)).toLocalTime();
    const double startDate = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400e3;
    EXPECT_NEAR((leakDate - startDate) * 86400.0, opened, 0.01);
    EXPECT_EQ(Ints(top, kSensorCommand), std::vector{2});

    // The events were cleared with the decision: no new one, no further announcement.
    rig_.Wait(400'000);
    EXPECT_EQ(Ints(top, kEventType), (std::vector{7, 4, 0}));
    EXPECT_EQ(top.SentOn(kCoordinate).size(), 1u);
    rig_.Run(false);
}

TEST_F(TopLevelTest, MaskedOrStoppedNothingIsAnnounced) {
    rig::Instance& top = Make();
    rig_.Run(true);
    EnableDetection(top);
    top.SendInt(kMaskingIn, 1);
    Event(top, 1, Now());
    top.SendInt(kMaskingIn, 0);
    rig_.Wait(400'000);
    EXPECT_TRUE(top.SentOn(kEventType).empty()) << "a masked record is not merged";

    Event(top, 1, Now());
    rig_.Run(false);
    Event(top, 2, Now());
    rig_.Wait(400'000);
    EXPECT_TRUE(top.SentOn(kEventType).empty()) << "a stopped project decides nothing";
    EXPECT_TRUE(top.SentOn(kSensorCommand).empty());
}

TEST_F(TopLevelTest, CommandsFromDispatchAndRestartReachTheSensors) {
    rig::Instance& top = Make();
    rig_.Run(true);
    top.SendInt(kDispatchIn, 1);
    top.Send(kDispatchIn, 1.6f);  // a float is rounded: 2
    top.SendInt(kDispatchIn, 3);  // a window only
    top.SendInt(kRestartIn, 1);
    top.SendInt(kRestartIn, 2);
    top.SendInt(kRestartIn, 9);
    EXPECT_EQ(Ints(top, kSensorCommand), (std::vector{6, 5, 1, 2}));
    top.SendInt(kRestartIn, 4);
    EXPECT_EQ(Ints(top, kSensorCommand), (std::vector{6, 5, 1, 2, 1, 4}));
    EXPECT_EQ(Ints(top, kStartMode), (std::vector{1, 1}));

    // An event that began within the pump's start window is no leak.
    EnableDetection(top);
    top.SendInt(kDispatchIn, 1);
    Event(top, 1, Now());
    rig_.Wait(400'000);
    EXPECT_TRUE(top.SentOn(kEventType).empty());
    rig_.Run(false);
}

TEST_F(TopLevelTest, FaultsStationarityAndStartModeBecomeTheLinesOutputs) {
    rig::Instance& top = Make();
    rig_.Run(true);
    Record(top, kFaultsIn,
           {.header = {.type = lds::RecordType::Fault, .sensor = 2, .kind = lds::SensorKind::Hydrophone},
            .value = lds::kFaultBlockUnreadable});
    ASSERT_EQ(top.SentOn(kFaultySensor).size(), 1u);
    EXPECT_EQ(*top.Last(kFaultySensor)->typed->Text(), QStringLiteral("KP10-1D"));
    EXPECT_EQ(Ints(top, kFaultCode), std::vector{8});

    for (std::uint8_t sensor : {1, 2})
        Record(top, kStationarityIn,
               {.header = {.type = lds::RecordType::Stationarity, .sensor = sensor}, .value = lds::kStationary});
    EXPECT_EQ(Ints(top, kStationary), std::vector{1});
    Record(top, kStartModeIn,
           {.header = {.type = lds::RecordType::StartMode, .sensor = 1}, .value = lds::kStartModeNormal});
    EXPECT_EQ(Ints(top, kStartMode), (std::vector{1, 0}));

    // A record of another value kind, or shorter than its kind needs, is passed over.
    tv::TypedValue text = tv::TypedValue::FromText(QStringLiteral("x"));
    top.SendTyped(kFaultsIn, &text);
    tv::TypedValue cut = lds::ToTypedValue(lds::ValueRecord{.value = 16});
    const auto whole = std::get<tv::Block>(cut.payload).Bytes();
    cut.payload = tv::Block(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20));
    top.SendTyped(kFaultsIn, &cut);
    top.SendTyped(kStartModeIn, nullptr);
    EXPECT_EQ(Ints(top, kFaultCode), std::vector{8});
    rig_.Run(false);
}

TEST_F(TopLevelTest, AnUnreadableConfigurationIsReportedAndTheTimingReadsZero) {
    rig::Instance& top = Make(false);
    top.Set(u"TimeForDecisionSolution", 120.0);
    rig_.Run(true);
    EXPECT_EQ(Ints(top, kFaultCode), std::vector{256});
    EXPECT_TRUE(top.SentOn(kFaultySensor).empty());
    EXPECT_EQ(top.Get(u"TimeForDecisionSolution")->ToDouble(), 0.0);
    top.SendInt(kDispatchIn, 1);  // the dispatch window still has its widths
    EXPECT_EQ(Ints(top, kSensorCommand), std::vector{6});
    rig_.Run(false);

    rig::Instance& good = Make();
    rig_.Run(true);
    EXPECT_EQ(good.Get(u"TimeForDecisionSolution")->ToDouble(), 300.0);
    EXPECT_EQ(good.Get(u"TimeForPreliminarySolution")->ToDouble(), 60.0);
    good.Set(u"TimeForDecisionSolution", 120.0);
    good.Set(u"LifeTime", -5.0);
    EXPECT_EQ(good.Get(u"TimeForDecisionSolution")->ToDouble(), 120.0);
    EXPECT_EQ(good.Get(u"LifeTime")->ToDouble(), 1800.0);
    const QString path = *good.Get(u"XmlFileName")->ToText();
    good.Set(u"XmlFileName", QStringLiteral("/elsewhere/lds.xml"));
    EXPECT_EQ(good.Get(u"XmlFileName")->ToText(), path) << "ignored while running";
    rig_.Run(false);
    rig_.Run(true);
    EXPECT_EQ(good.Get(u"TimeForDecisionSolution")->ToDouble(), 300.0);
    rig_.Run(false);
}

TEST_F(TopLevelTest, PinsAndSettingsSurviveAProject) {
    rig::Instance& top = Make();
    ASSERT_EQ(top.Pins().size(), 20u);
    EXPECT_EQ(top.Pins()[8].shortName, QStringLiteral("Время"));
    EXPECT_EQ(top.Pins()[8].type, jov::PinType::OUT_DOUBLE);
    EXPECT_EQ(top.Pins()[8].kind, jov::kind::kDouble);
    EXPECT_EQ(top.Pins()[0].side, jov::PinSide::Left);
    EXPECT_EQ(top.Pins()[18].side, jov::PinSide::Right);
    top.Set(u"DebugMode", tv::VBool(true));
    top.Set(u"Activate", tv::VBool(true));
    rig::Instance& opened = rig_.SaveAndOpen(top);
    EXPECT_EQ(opened.Get(u"XmlFileName")->ToText(), folder.filePath(QStringLiteral("lds.xml")));
    EXPECT_EQ(opened.Get(u"DebugMode")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"Activate")->ToBool(), true);
}

}  // namespace
