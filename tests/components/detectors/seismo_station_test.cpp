// The seismic station in a rig: structures of its sensors' detectors decide an event by unanimity or majority, the
// event result is filled and logged before it goes out, the peaks of healthy sensors combine, structures of the wrong
// type or pin are ignored, a mode change is told only while running, and a saved project keeps its choices.
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "components/structures/common/structure_tools.h"
#include "suite/clients/jov_path.h"
#include "tests/components/detectors/debug_lines.h"
#include "tests/support/rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

constexpr auto kProgId = u"JOV.SeismoStation.1";
// Pin numbers start at 1, while the list from Pins() is indexed from 0, so kReset, number 3, is
// pins[2] there. The order here must follow the published order.
enum Pin { kEvents = 1, kRegular, kReset, kEventOut, kRegularOut };
// The base in whole seconds for the times in these tests: an event at second 100 is stamped
// 1'700'000'100.
constexpr std::int64_t kEpoch = 1'700'000'000;

using Bytes = std::vector<std::uint8_t>;

// Puts a time into a finished structure. The second is split by floor, so 100.25 becomes kEpoch +
// 100 and 250'000'000 nanoseconds, and the fraction would stay positive even for a negative
// second.
Bytes Stamped(Bytes s, double second) {
    const auto whole = static_cast<std::int64_t>(std::floor(second));
    jov::TimeStamp(kEpoch + whole, static_cast<std::uint32_t>(std::lround((second - whole) * 1e9)))
        .Write(std::span(s).subspan(seismo::kTimeStampOffset, 16));
    // Closing must come last: it makes the structure valid for its present bytes, so a field
    // written afterwards would get the structure rejected.
    schema::CloseStructure(s);
    return s;
}

// A valid event of one sensor. Only the fields set here differ from what OpenEventParam leaves in
// the zeroed buffer. The offsets + 12 and + 8 choose the fourth and third float of their groups,
// and dTps is the value from which the station's distance is worked out.
Bytes Event(std::uint32_t sensor, double second, float accel, double dTps) {
    Bytes r(seismo::kEventParamSize);
    seismo::OpenEventParam(r, sensor);
    seismo::WriteField(std::span(r), seismo::event_param::kPeakAccel + 12, accel);
    seismo::WriteField(std::span(r), seismo::event_param::kPeakMotion + 12, 1.0f);
    seismo::WriteField(std::span(r), seismo::event_param::kMainPeriod + 8, 1.0f);
    seismo::WriteField(std::span(r), seismo::event_param::kDTps, dTps);
    return Stamped(std::move(r), second);
}

// A sensor's health report: code 0 tells the station that the sensor is healthy, and the tests use
// code 4 for a faulty one.
Bytes Fault(std::uint32_t sensor, std::uint32_t code, double second) {
    Bytes r(seismo::kFaultParamSize);
    seismo::OpenFaultParam(r, sensor);
    seismo::WriteField(std::span(r), seismo::fault_param::kTypeFault, code);
    return Stamped(std::move(r), second);
}

// One amplitude fills all four values. The second is cut to a whole number, so 100.9 would be
// stamped as 100, and the time goes in through WritePeakAccel instead of Stamped.
Bytes Peak(std::uint32_t sensor, double second, float amplitude) {
    Bytes r(seismo::kPeakAccelSize);
    seismo::OpenPeakAccel(r, sensor);
    seismo::WritePeakAccel(r, {amplitude, amplitude, amplitude, amplitude}, kEpoch + static_cast<std::int64_t>(second),
                           0);
    return r;
}

// Copies the bytes out of a sent value. An untyped value or one without a block gives an empty
// vector, so a test checks the count or the validity before it relies on the fields.
Bytes BytesOf(const rig::Sent& s) {
    const auto* block = s.typed ? std::get_if<tv::Block>(&s.typed->payload) : nullptr;
    if (block == nullptr) return {};
    return {block->Bytes().begin(), block->Bytes().end()};
}

// Gives each test its own data folder and its own rig, so that log records counted in one test
// cannot come from another.
class SeismoStationTest : public ::testing::Test {
protected:
    // CDJovPath is created with a site, and nothing in these tests depends on its events, so they
    // are dropped.
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };

    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        // The redirection has to happen before a test makes its first station, because the log's
        // folder is found through this variable.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    void TearDown() override {
        // An empty value stands for a variable that was not set, so it is removed again and not
        // left behind as an empty one.
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }

    // Finds the log as the station does, from the DirSignal folder and the name of the running
    // program. Call it within the test body, while XDG_DATA_HOME still points to the temporary
    // folder.
    QString LogName() {
        tv::CDJovPath paths;
        EXPECT_TRUE(paths.Create(nullptr, &site_, 1701, {}, false));
        const QString folder = paths.GetPath(QStringLiteral("DirSignal"));
        paths.Destroy();
        return jov::logging::LogDatabaseName(folder,
                                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }

    // Sends one structure to a pin. The bytes are taken over by the block, so a caller that needs
    // them again passes a copy.
    static void Send(rig::Instance& s, int pin, Bytes bytes) {
        tv::TypedValue v;
        v.kind = jov::kind::kStructure;
        v.SetDouble(-1.0);
        v.payload = tv::Block(std::move(bytes));
        s.SendTyped(pin, &v);
    }
    // Three healthy sensors.
    static void Healthy(rig::Instance& s, int sensors = 3) {
        // Sensors are numbered from 1, as 0 means no sensor. The reports carry second 10, well
        // before the events and peaks at 100 and later.
        for (int i = 1; i <= sensors; ++i)
            Send(s, kEvents, Fault(static_cast<std::uint32_t>(i), 0, 10));
    }

    // Declared before rig_ and therefore destroyed after it: the folder is removed only when the
    // rig is gone.
    QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/seismostation-XXXXXX")};
    QByteArray previous_;
    NoSite site_;
    rig::Rig rig_;
};

TEST_F(SeismoStationTest, PinsAsPublished) {
    rig::Instance& s = rig_.Make(kProgId);
    const auto& pins = s.Pins();
    // The sixth pin has no name in the Pin enum, as no test here uses it.
    ASSERT_EQ(pins.size(), 6u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_STRUCTURE);
    EXPECT_EQ(pins[2].shortName, QStringLiteral("Сборс"));
    EXPECT_EQ(pins[2].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[3].side, jov::PinSide::Right);
    EXPECT_EQ(pins[4].type, jov::PinType::OUT_STRUCTURE);
}

// With three healthy sensors, unanimity sends one result, at the third event. Majority sends at
// the second event, two of three, and once more at the third.
TEST_F(SeismoStationTest, UnanimityAndMajorityDecideAndTheResultIsLoggedAsSent) {
    for (const bool majority : {false, true}) {
        rig::Instance& s = rig_.Make(kProgId);
        ASSERT_EQ(s.Set(u"Name", QStringLiteral("Station with a name longer than thirty-one bytes")), tv::HResult::Ok);
        ASSERT_EQ(s.Set(u"Latitude", 55.5), tv::HResult::Ok);
        if (majority) {
            ASSERT_EQ(s.Set(u"Criterion", QStringLiteral("Мажоритарный")), tv::HResult::Ok);
        }
        Healthy(s);
        Send(s, kEvents, Event(1, 100, 0.05f, 10));
        EXPECT_EQ(s.SentOn(kEventOut).size(), 0u);
        Send(s, kEvents, Event(2, 101, 0.06f, 10));
        EXPECT_EQ(s.SentOn(kEventOut).size(), majority ? 1u : 0u);
        Send(s, kEvents, Event(3, 102, 0.07f, 10));
        ASSERT_EQ(s.SentOn(kEventOut).size(), majority ? 2u : 1u);
        const Bytes r = BytesOf(s.SentOn(kEventOut).back());
        ASSERT_TRUE(schema::IsStructureValid(r));
        namespace f = seismo::station_result;
        EXPECT_EQ(seismo::ReadField<std::uint32_t>(r, 4), 0x1002Du);
        // The name is cut to its first 31 bytes, which here end exactly after the word "than".
        EXPECT_EQ(seismo::ReadShortName(r, f::kShortName), "Station with a name longer than");
        EXPECT_EQ(seismo::ReadField<double>(r, f::kLatitude), 55.5);
        // The 10 is the dTps given to Event, so the expected distance is about 91.89. The field is
        // a float, hence the tolerance.
        EXPECT_NEAR(seismo::ReadField<float>(r, f::kDistance), 6.8 * 10 / 0.74, 1e-3);
        EXPECT_EQ(seismo::ReadField<std::uint32_t>(r, f::kTypeEvent), 2u);
        EXPECT_FLOAT_EQ(seismo::ReadField<float>(r, f::kMagnB), 2.3f);
        // The station goes before the next one is made and before the log is opened below.
        rig_.Destroy(&s);
    }
    const jov::logging::Logger log(LogName().toStdString(), {}, 0xA00000);
    // Both stations write to the same database, so the count is the sum of the two rounds: one
    // result under unanimity and two under majority.
    EXPECT_EQ(log.ReadAll(seismo::TypeWord(seismo::kStationResultId)).size(), 3u);
    EXPECT_FALSE(log.Schema(seismo::TypeWord(seismo::kStationResultId)).empty());
}

TEST_F(SeismoStationTest, WrongTypesPinsAndSensorsAreIgnored) {
    rig::Instance& s = rig_.Make(kProgId);
    ASSERT_EQ(s.Set(u"Criterion", QStringLiteral("Мажоритарный")), tv::HResult::Ok);
    // With a single healthy sensor one accepted event is enough for a result, so a bad event that
    // slipped through would show at once on the output.
    Healthy(s, 1);
    Send(s, kRegular, Fault(2, 0, 10));      // a fault on the peak pin
    Send(s, kEvents, Peak(1, 100, 1));       // a peak on the event pin
    Send(s, kEvents, Event(0, 100, 1, 10));  // no sensor
    Bytes broken = Event(1, 100, 1, 10);
    broken[60] ^= 1;  // the CRC no longer holds
    Send(s, kEvents, broken);
    Bytes shortened(broken.begin(), broken.begin() + 64);
    Send(s, kEvents, shortened);
    Bytes badStamp = Event(1, 100, 1, 10);
    seismo::WriteField(std::span(badStamp), seismo::kTimeStampOffset + 8, std::uint32_t{2'000'000'000});
    // The structure is closed again after the change, so its checksum holds and the impossible
    // nanosecond count, above 999'999'999, is the only reason to reject it.
    schema::CloseStructure(badStamp);
    Send(s, kEvents, badStamp);
    EXPECT_EQ(s.SentOn(kEventOut).size(), 0u);
    // The same event as the spoiled ones, now intact.
    Send(s, kEvents, Event(1, 100, 1, 10));
    EXPECT_EQ(s.SentOn(kEventOut).size(), 1u) << "the station goes on with the next input";
}

TEST_F(SeismoStationTest, PeaksOfHealthySensorsCombine) {
    rig::Instance& s = rig_.Make(kProgId);
    Send(s, kEvents, Fault(1, 0, 10));
    Send(s, kEvents, Fault(2, 0, 10));
    Send(s, kEvents, Fault(3, 0, 10));
    Send(s, kEvents, Fault(4, 4, 10));  // the fourth sensor of the first table is faulty, so it has no window
    Send(s, kRegular, Peak(1, 100, 0.02f));
    Send(s, kRegular, Peak(2, 100, 0.03f));
    EXPECT_EQ(s.SentOn(kRegularOut).size(), 0u);
    Send(s, kRegular, Peak(3, 100, 0.10f));
    ASSERT_EQ(s.SentOn(kRegularOut).size(), 1u);
    const Bytes p = BytesOf(s.SentOn(kRegularOut).back());
    ASSERT_TRUE(schema::IsStructureValid(p));
    // Of 0.02, 0.03 and 0.10 the middle value comes out. A mean would give 0.05, so the one high
    // sensor does not pull the result up.
    EXPECT_FLOAT_EQ(seismo::ReadField<float>(p, seismo::peak_accel::kPeakAccel + 12), 0.03f);
    EXPECT_EQ(seismo::ReadField<std::uint32_t>(p, seismo::peak_accel::kIntensity), 2u);
    // Sensor 0 marks a result that belongs to no single sensor.
    EXPECT_EQ(seismo::ReadField<std::uint32_t>(p, seismo::peak_accel::kSensorId), 0u);
}

TEST_F(SeismoStationTest, ModeChangesAreToldOnlyWhileRunning) {
    rig::Instance& s = rig_.Make(kProgId);
    ASSERT_EQ(s.Set(u"OperationMode", QStringLiteral("Моделирование")), tv::HResult::Ok);
    EXPECT_EQ(s.SentOn(kEventOut).size(), 0u);
    EXPECT_EQ(s.Get(u"OperationMode")->ToText().value_or(QString()), QStringLiteral("Моделирование"));
    // An unknown text is accepted with Ok but changes nothing, so the return value does not tell
    // whether the mode was taken.
    ASSERT_EQ(s.Set(u"OperationMode", QStringLiteral("Что-то иное")), tv::HResult::Ok);
    EXPECT_EQ(s.Get(u"OperationMode")->ToText().value_or(QString()), QStringLiteral("Моделирование"))
        << "the mode stays";
    rig_.Run(true);
    // Cleared after the start, so that only what the mode change sends is counted.
    s.ClearSent();
    ASSERT_EQ(s.Set(u"OperationMode", QStringLiteral("Отключена")), tv::HResult::Ok);
    ASSERT_EQ(s.SentOn(kEventOut).size(), 1u);
    const Bytes r = BytesOf(s.SentOn(kEventOut).back());
    EXPECT_EQ(seismo::ReadField<std::uint32_t>(r, seismo::station_result::kTypeEvent), 0u);
    EXPECT_EQ(seismo::ReadField<std::uint32_t>(r, seismo::station_result::kOperationCode), 3u);
    EXPECT_EQ(seismo::ReadField<float>(r, seismo::station_result::kVelocityP), 0.0f);
    rig_.Run(false);
}

// The default criterion is unanimity, so both healthy sensors must report. After the reset, the
// event of sensor 2 waits until sensor 1 reports anew. Had the reset dropped their health as well,
// the last event could not complete the pair.
TEST_F(SeismoStationTest, ResetKeepsEachSensorsHealth) {
    rig::Instance& s = rig_.Make(kProgId);
    Healthy(s, 2);
    Send(s, kEvents, Event(1, 100, 0.05f, 10));
    s.SendInt(kReset, 1);
    Send(s, kEvents, Event(2, 101, 0.05f, 10));
    EXPECT_EQ(s.SentOn(kEventOut).size(), 0u) << "the first sensor's event is gone";
    Send(s, kEvents, Event(1, 102, 0.05f, 10));
    EXPECT_EQ(s.SentOn(kEventOut).size(), 1u) << "both sensors are still healthy";
}

// The debug switch is a 16-bit boolean that reads back as 1 or 0; on, each peak that the combination takes is shown
// with its window.
TEST_F(SeismoStationTest, TheDebugSwitchAndThePeakLines) {
    rig::Instance& s = rig_.Make(kProgId);
    // 0x100 has a zero low byte, so a switch narrowed to eight bits would read it as off. Any
    // nonzero raw value has to read back as 1.
    for (const auto& [set, expected] : {std::pair<std::int16_t, std::int16_t>{-1, 1}, {1, 1}, {0x100, 1}, {0, 0}}) {
        ASSERT_EQ(s.Set(u"NeedDebug", tv::VBool::FromRaw(set)), tv::HResult::Ok);
        const std::optional<tv::Variant> got = s.Get(u"NeedDebug");
        ASSERT_TRUE(got && got->Get<tv::VBool>() != nullptr);
        EXPECT_EQ(got->Get<tv::VBool>()->raw, expected) << set;
    }
    ASSERT_EQ(s.Set(u"NeedDebug", tv::VBool(true)), tv::HResult::Ok);
    Send(s, kEvents, Fault(1, 0, 10));
    Send(s, kEvents, Fault(2, 0, 10));
    Send(s, kEvents, Fault(3, 0, 10));
    Send(s, kEvents, Fault(4, 4, 10));  // the fourth sensor has no window
    // Made after the setup, so it gathers the lines of the peaks only. None appear for the first
    // two peaks, since the lines are written when the third completes the combination.
    const detector_test::DebugLines debug;
    Send(s, kRegular, Peak(1, 100, 0.02f));
    Send(s, kRegular, Peak(2, 100, 0.03f));
    EXPECT_EQ(debug.Count(QStringLiteral("OBSER PEAK")), 0);
    Send(s, kRegular, Peak(3, 100, 0.10f));
    ASSERT_EQ(s.SentOn(kRegularOut).size(), 1u);
    const QStringList lines = debug.Lines().filter(QStringLiteral("OBSER PEAK"));
    ASSERT_EQ(lines.size(), 3);
    // The debug line counts sensors from 0: "sensor 2" is the one that sent Peak(3, ...), with its
    // 0.10 in all four values.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(^ULMAR STATION OBSER PEAK time \S.* {4}sensor 2 {4}accel 0\.100 0\.100 0\.100 0\.100 $)"))
            .match(lines[2])
            .hasMatch())
        << lines[2].toStdString();
}

// A Cyrillic name goes into the result in code page 1251, a byte a letter: its first 31 letters, whole.
TEST_F(SeismoStationTest, ACyrillicNameIsCutToThirtyOneLetters) {
    rig::Instance& s = rig_.Make(kProgId);
    const QString name = QStringLiteral("Сейсмостанция северного участка трубопровода");
    ASSERT_EQ(s.Set(u"Name", name), tv::HResult::Ok);
    // One healthy sensor makes its single event unanimous, so one event is enough to get a result.
    Healthy(s, 1);
    Send(s, kEvents, Event(1, 100, 0.05f, 10));
    ASSERT_EQ(s.SentOn(kEventOut).size(), 1u);
    const Bytes r = BytesOf(s.SentOn(kEventOut).back());
    EXPECT_EQ(seismo::ReadShortName(r, seismo::station_result::kShortName).size(), 31u);
    // The cut falls after the third word: 13, 9 and 7 letters with two spaces make 31.
    EXPECT_EQ(seismo::ReadShortNameText(r, seismo::station_result::kShortName), name.left(31));
}

// The exchange alone, as a project without typed properties brings it back: the numbers follow the loaded texts.
TEST_F(SeismoStationTest, TheExchangeAloneRestoresTheChoices) {
    rig::Instance& saved = rig_.Make(kProgId);
    ASSERT_EQ(saved.Set(u"Criterion", QStringLiteral("Мажоритарный")), tv::HResult::Ok);
    ASSERT_EQ(saved.Set(u"OperationMode", QStringLiteral("Проверка датчиков")), tv::HResult::Ok);
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    rig::Instance& opened = rig_.MakeFromExchange(kProgId, stream);
    // Two healthy sensors and one event tell the criteria apart: one of two is enough for majority
    // but not for unanimity.
    Healthy(opened, 2);
    Send(opened, kEvents, Event(1, 100, 0.05f, 10));
    ASSERT_EQ(opened.SentOn(kEventOut).size(), 1u)
        << "under unanimity one event of two healthy sensors would send nothing";
    EXPECT_EQ(
        seismo::ReadField<std::uint32_t>(BytesOf(opened.SentOn(kEventOut).back()), seismo::station_result::kTypeEvent),
        0u)
        << "no event type while the sensors are tested";
}

TEST_F(SeismoStationTest, ASavedProjectKeepsTheChoicesAndTheirNumbers) {
    rig::Instance& s = rig_.Make(kProgId);
    ASSERT_EQ(s.Set(u"Criterion", QStringLiteral("Мажоритарный")), tv::HResult::Ok);
    ASSERT_EQ(s.Set(u"OperationMode", QStringLiteral("Проверка датчиков")), tv::HResult::Ok);
    ASSERT_EQ(s.Set(u"Name", QStringLiteral("Север")), tv::HResult::Ok);
    ASSERT_EQ(s.Set(u"VelocityPhaseP", 6.0f), tv::HResult::Ok);
    ASSERT_EQ(s.Set(u"Mileage", 123.5), tv::HResult::Ok);
    // The first station stays alive beside the opened one, so the loop can compare their
    // properties directly.
    rig::Instance& opened = rig_.SaveAndOpen(s);
    for (const char16_t* name : {u"Criterion", u"OperationMode", u"Name", u"VelocityPhaseP", u"Mileage"})
        EXPECT_EQ(*opened.Get(QStringView(name)), *s.Get(QStringView(name))) << QString::fromUtf16(name).toStdString();
    // The loaded criterion decides: two of two healthy sensors under majority after one event.
    Healthy(opened, 2);
    Send(opened, kEvents, Event(1, 100, 0.05f, 10));
    ASSERT_EQ(opened.SentOn(kEventOut).size(), 1u);
    EXPECT_EQ(
        seismo::ReadField<std::uint32_t>(BytesOf(opened.SentOn(kEventOut).back()), seismo::station_result::kTypeEvent),
        0u)
        << "no event type while the sensors are tested";
}

}  // namespace
