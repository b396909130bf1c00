// The strain gauge and the resistance thermometer on the rig against the simulated bus: the settings read from the
// device into the properties, a change written back and held by the device, a change made while a write waits, the
// tolerance, the test mode switched off, a device that vanishes and comes back, another serial, a silent server, an
// unanswered write, an answer for another device, and the settings in a project.
#include "tests/components/sensors/sensors_fixture.h"

#include "components/sensors/common/description.h"

#include <bit>

namespace sensors_test {
namespace {

enum Pin { kCalibrationIn = 1, kValue = 3, kChannelName, kSerial, kSoftware, kHardware, kNode };
constexpr std::uint64_t kSecondGauge = 0x0000999900000001;

class SensorFrameTest : public SensorsTest {
protected:
    rig::Instance& Gauge(const QString& serial = u"0x123400005678"_qs) {
        rig::Instance& g = rig_.Make(u"JOV.7010.1");
        g.Set(u"DeviceSerialNum", serial);
        return g;
    }
    // A payload word of the device's structure, as the device holds it.
    template <class T>
    T Held(std::uint64_t serial, std::uint32_t type, std::size_t offset) {
        const auto device = sim_->Device(serial);
        if (!device) return T{};
        for (const auto& s : device->structures)
            if (s.type == type && offset + sizeof(T) <= s.payload.size()) {
                T value{};
                std::memcpy(&value, s.payload.data() + offset, sizeof(T));
                return value;
            }
        return T{};
    }
    std::int32_t Writes(std::uint64_t serial) { return sim_->Device(serial)->writes; }
    static QString Text(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        if (s == nullptr) return u"<none>"_qs;
        if (s->typed && s->typed->Text() != nullptr) return *s->typed->Text();
        return s->label;
    }
    static float Float(rig::Instance& c, const char16_t* name) { return c.Get(name)->ToFloat().value_or(-1); }
};

// A fresh gauge, never given a model, binds as the JOV7010 it shows (model code 3, not 0: see docs/mends.md).
TEST_F(SensorFrameTest, TheGaugesSettingsAreReadIntoThePropertiesAndItsValuesSent) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    EXPECT_EQ(Float(gauge, u"Gain"), 4.0f);
    EXPECT_EQ(Float(gauge, u"MeasureRange"), 8.0f);
    EXPECT_EQ(Float(gauge, u"Calibr"), 1.5f);
    EXPECT_EQ(Float(gauge, u"Offset"), -0.25f);
    EXPECT_EQ(gauge.Get(u"Frequency")->ToText(), u"10 Гц"_qs);
    EXPECT_EQ(gauge.Get(u"CalcMethod")->ToText(), u"Калибр. кривая"_qs);
    EXPECT_EQ(gauge.Get(u"Measure")->ToText(), u"мВ/В"_qs);
    EXPECT_EQ(gauge.Get(u"SerialNum")->ToInt32(), 4321);
    ASSERT_NE(gauge.Last(kValue), nullptr);
    EXPECT_EQ(gauge.Last(kValue)->AsFloat(), 1.25f);
    EXPECT_EQ(Text(gauge, kChannelName), u"Channel 1"_qs);
    EXPECT_EQ(Text(gauge, kSerial), u"123400005678"_qs);
    EXPECT_EQ(Text(gauge, kNode), u"2"_qs);
    EXPECT_EQ(Text(gauge, kSoftware), QDateTime::fromSecsSinceEpoch(1262304000).toString(u"yyyy-MM-dd HH:mm:ss"_qs));
}

TEST_F(SensorFrameTest, AChangeBeyondTheToleranceIsWrittenAndTheGaugeHoldsIt) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    gauge.Set(u"Gain", 2.003f);
    gauge.Set(u"Measure", u"мкм/м"_qs);
    gauge.Send(kCalibrationIn, 5.0f);
    rig_.Wait(300);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 2.003f);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 186, 12), 5.0f);
    EXPECT_EQ(Held<std::uint8_t>(Sim::kGaugeSerial, 412, 36), 0xECu);  // м in code page 1251
    const std::int32_t writes = Writes(Sim::kGaugeSerial);
    gauge.Set(u"Gain", 2.0039f);  // within 0.0005 of the sum
    rig_.Wait(300);
    EXPECT_EQ(Writes(Sim::kGaugeSerial), writes);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 2.003f);
}

// The rules take the write's answer, which would undo a gain set while it was awaited (docs/mends.md).
TEST_F(SensorFrameTest, AGainSetWhileAWriteIsUnderWayIsNotLost) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    sim_->SetDelay(50);  // each answer half a second late
    gauge.Set(u"Gain", 2.5f);
    rig_.Wait(200);
    gauge.Set(u"Gain", 3.0f);
    rig_.Wait(3000);
    EXPECT_EQ(Float(gauge, u"Gain"), 3.0f);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 3.0f);
}

// An unanswered write is not taken as done: it goes out again once the server answers, here a server that lost the
// request it left unanswered (docs/mends.md).
TEST_F(SensorFrameTest, AnUnansweredWriteGoesOutAgainOnceTheServerAnswers) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    sim_->SetSilent(true);
    gauge.Set(u"Gain", 2.5f);
    rig_.Wait(50'500);  // the write gave up after 500 checks of 100 ms; the next comes a second later
    view_.StoreWord(sensors::kRequestWord, 0);
    sim_->SetSilent(false);
    rig_.Wait(5'000);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 2.5f);
    EXPECT_EQ(Float(gauge, u"Gain"), 2.5f);
}

// The answer to a write that names another device is not taken for this one's: the gauge reads itself again and
// shows what it holds, where taking it would show the value sent as held (docs/mends.md).
TEST_F(SensorFrameTest, AnAnswerToAWriteForAnotherDeviceIsNotTaken) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    sim_->SetSilent(true);
    gauge.Set(u"Gain", 2.5f);
    rig_.Wait(300);  // the write waits for its answer
    view_.StoreWord(sensors::kOrdinalWord, 4);
    view_.StoreWord(sensors::kDoneWord, 1);
    rig_.Wait(300);
    sim_->SetSilent(false);
    rig_.Wait(5'000);
    EXPECT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 4.0f);
    EXPECT_EQ(Float(gauge, u"Gain"), 4.0f);
}

TEST_F(SensorFrameTest, LeavingATestModeWritesItOff) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    gauge.Set(u"TestMode", u"Тест12"_qs);
    rig_.Wait(300);
    EXPECT_EQ(Held<std::int32_t>(Sim::kGaugeSerial, 618, 0), 3);
    gauge.Set(u"TestMode", u"Выкл."_qs);
    rig_.Wait(300);
    EXPECT_EQ(Held<std::int32_t>(Sim::kGaugeSerial, 618, 0), 0);
    EXPECT_EQ(gauge.Get(u"TestMode")->ToText(), u"Выкл."_qs);
}

TEST_F(SensorFrameTest, AVanishedGaugeShowsDashesAndIsReadAgainWhenItComesBack) {
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    ASSERT_TRUE(sim_->RemoveDevice(Sim::kGaugeSerial));
    rig_.Wait(100);
    EXPECT_EQ(Text(gauge, kSerial), u"---"_qs);
    gauge.ClearSent();
    rig_.Wait(100);
    EXPECT_EQ(gauge.Last(kValue), nullptr);
    sim_->AddDevice({.type = 3,
                     .serial = Sim::kGaugeSerial,
                     .model = "7010",
                     .board = 0,
                     .node = 1,
                     .channels = 2,
                     .value = 1.25f});
    rig_.Wait(300);
    EXPECT_EQ(Text(gauge, kSerial), u"123400005678"_qs);
    EXPECT_EQ(Float(gauge, u"Gain"), 4.0f);
}

TEST_F(SensorFrameTest, AnotherSerialIsReadAfreshAndKeepsTheOldGaugesSettingsOut) {
    sim_->AddDevice({.type = 3, .serial = kSecondGauge, .model = "7010", .board = 1, .node = 8});
    rig::Instance& gauge = Gauge();
    rig_.Wait(200);
    gauge.Set(u"Gain", 3.0f);
    rig_.Wait(300);
    ASSERT_EQ(Held<float>(Sim::kGaugeSerial, 412, 16), 3.0f);
    gauge.Set(u"DeviceSerialNum", u"999900000001"_qs);
    rig_.Wait(400);
    EXPECT_EQ(Text(gauge, kSerial), u"999900000001"_qs);
    EXPECT_EQ(Float(gauge, u"Gain"), 4.0f);
    EXPECT_EQ(Held<float>(kSecondGauge, 412, 16), 4.0f);
}

// The fresh gauge looks for the model it shows, type code 3, not for empty entries of code 0 (see docs/mends.md).
TEST_F(SensorFrameTest, AutoFindTakesTheLastGaugeOfTheModel) {
    sim_->AddDevice({.type = 3, .serial = kSecondGauge, .model = "7010", .board = 1, .node = 8});
    rig::Instance& gauge = Gauge(QString());
    gauge.Set(u"AutoFind", tv::VBool(true));
    rig_.Wait(100);
    EXPECT_EQ(gauge.Get(u"DeviceSerialNum")->ToText(), u"0x999900000001"_qs);
}

// Not the zeros of an empty answer: an unanswered read changes no setting (docs/mends.md).
TEST_F(SensorFrameTest, ASilentServerKeepsTheSettingsAndTheReadIsTriedAgain) {
    sim_->SetSilent(true);
    rig::Instance& gauge = Gauge();
    rig::Instance& value = rig_.Make(u"JOV.Jov7000ChannelValue.1");
    value.Set(u"DeviceType", u"7021"_qs);
    value.Set(u"DeviceSerNum", u"200100000021"_qs);
    rig_.Run(true);
    rig_.Wait(5000);
    EXPECT_EQ(Float(gauge, u"Gain"), 2.0f);
    EXPECT_EQ(gauge.Get(u"Measure")->ToText(), u"мВ/В"_qs);
    // The other component's values go on meanwhile.
    EXPECT_GT(value.SentOn(1).size(), 200u);
    EXPECT_EQ(value.Last(1)->AsFloat(), 21.5f);
    sim_->SetSilent(false);
    rig_.Wait(11000);
    EXPECT_EQ(Float(gauge, u"Gain"), 4.0f);
}

// A gauge whose read went unanswered leaves the network lock to the others for a while and sends its value meanwhile;
// a relay module, which takes the lock for every command, switches in that time.
TEST_F(SensorFrameTest, AfterAnUnansweredReadTheLockIsFreeForARelayAndTheGaugesValueFlows) {
    sim_->SetSilent(true);
    rig::Instance& gauge = Gauge();
    rig::Instance& relays = rig_.Make(u"JOV.7161.1");
    relays.Set(u"SerialNumber", u"0x700000007161"_qs);
    rig_.Run(true);
    rig_.Wait(10100);  // the gauge's read gave up after 10 s
    gauge.ClearSent();
    relays.SendInt(1, 1);
    rig_.Wait(400);
    EXPECT_EQ(sim_->Device(Sim::kRelay3Serial)->parameters[52], 1u);  // address 208
    EXPECT_GE(gauge.SentOn(kValue).size(), 15u);
    EXPECT_EQ(gauge.Last(kValue)->AsFloat(), 1.25f);
}

TEST_F(SensorFrameTest, TheGaugesSettingsSurviveAProject) {
    rig::Instance& gauge = Gauge(u"0x1111222233334444"_qs);  // on no bus, so nothing reads it
    EXPECT_EQ(gauge.Get(u"SensorType")->ToText(), u"JOV7010"_qs);
    gauge.Set(u"SensorType", u"JOV7111"_qs);
    gauge.Set(u"Gain", 7.5f);
    gauge.Set(u"TypeScheme", u"Полумост"_qs);
    gauge.Set(u"Measure", QString(40, u'x'));
    gauge.Set(u"CalculateType", u"Напряжённость"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(gauge);
    EXPECT_EQ(opened.Get(u"SensorType")->ToText(), u"JOV7111"_qs);
    EXPECT_EQ(Float(opened, u"Gain"), 7.5f);
    EXPECT_EQ(opened.Get(u"TypeScheme")->ToText(), u"Полумост"_qs);
    EXPECT_EQ(opened.Get(u"Measure")->ToText(), QString(31, u'x'));
    EXPECT_EQ(opened.Get(u"CalculateType")->ToText(), u"Напряжённость"_qs);
    EXPECT_EQ(opened.Get(u"DeviceSerialNum")->ToText(), u"0x1111222233334444"_qs);
}

TEST_F(SensorFrameTest, TheThermometerReadsItsCurveAndWritesANewOne) {
    rig::Instance& t = rig_.Make(u"JOV.7021.1");
    t.Set(u"DeviceSerialNum", u"200100000021"_qs);
    rig_.Wait(200);
    EXPECT_EQ(t.Get(u"TermoResistor")->ToText(), u"Pt100(0,00385)"_qs);
    EXPECT_EQ(t.Get(u"Frequency")->ToText(), u"50 Гц"_qs);
    EXPECT_EQ(t.Last(kValue)->AsFloat(), 21.5f);
    EXPECT_EQ(Text(t, kSerial), u"200100000021"_qs);
    ASSERT_TRUE(t.Last(kSerial)->typed.has_value());
    t.Set(u"TermoResistor", u"Cu50(0,00426)"_qs);
    t.Set(u"Frequency", u"10 Гц"_qs);
    rig_.Wait(300);
    EXPECT_EQ(Held<std::int32_t>(Sim::kThermometerSerial, 174, 0), 8);
    EXPECT_EQ(Held<float>(Sim::kThermometerSerial, 174, 4), 10.0f);
    t.Set(u"TermoResistor", u"50М(0,00428)"_qs);  // a Cyrillic М where the list has a Latin one
    EXPECT_EQ(t.Get(u"TermoResistor")->ToText(), u"Резистор"_qs);
}

}  // namespace
}  // namespace sensors_test
