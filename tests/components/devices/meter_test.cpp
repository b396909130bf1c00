// The JOV 110's meter: its settings block read, changed and read back, the mode's rule for filters, texts that match
// nothing, the measured value on request, and a meter that refuses.
#include "tests/components/devices/devices_fixture.h"

#include <bit>

namespace devices_test {
namespace {

constexpr std::int32_t k110 = 12;
constexpr std::int32_t kRequest = 11, kValue = 12;

class MeterTest : public DevicesTest {
protected:
    rig::Instance& Meter() { return Make("JOV.JOV_110.1"); }
    static QString Text(rig::Instance& c, const char16_t* name) {
        const auto v = c.Get(QStringView(name));
        return v ? v->ToText().value_or(QStringLiteral("<none>")) : QStringLiteral("<none>");
    }
    static void Put(rig::Instance& c, const char16_t* name, const QString& text) {
        EXPECT_TRUE(tv::Succeeded(c.Set(QStringView(name), text)));
    }
    static std::int16_t Word(std::size_t w) { return Sim::MeterSettings(k110, 0)[w]; }
};

TEST_F(MeterTest, TheMetersSettingsAreTakenOverAtCreation) {
    rig::Instance& c = Meter();
    EXPECT_EQ(Text(c, u"TypeCalc"), QStringLiteral("RMS"));
    EXPECT_EQ(Text(c, u"FltrNM"), QStringLiteral("A"));
    EXPECT_EQ(Text(c, u"Device"), QStringLiteral("Шумомер"));
    EXPECT_EQ(Text(c, u"Sensor"), QStringLiteral("Профиль 1"));
    ASSERT_EQ(c.Pins().size(), 13u);
    EXPECT_FLOAT_EQ(c.Pins()[10].y, 6.0f / 7.0f);
}

// In the sound level meter's mode a vibration filter is raised to weighting A; in the vibration meter's a weighting
// is lowered to Fh; the words the component does not name pass back as read.
TEST_F(MeterTest, AFilterFollowsTheModesRule) {
    rig::Instance& c = Meter();
    Put(c, u"FltrNM", QStringLiteral("HP3"));
    EXPECT_EQ(Text(c, u"FltrNM"), QStringLiteral("A"));
    EXPECT_EQ(Word(23), 21);
    EXPECT_EQ(Word(22), 0);
    Put(c, u"Device", QStringLiteral("Виброметр"));
    EXPECT_EQ(Word(29), 1);
    Put(c, u"FltrNM", QStringLiteral("C"));
    EXPECT_EQ(Text(c, u"FltrNM"), QStringLiteral("Fh"));
    EXPECT_EQ(Word(22), 20);
    EXPECT_EQ(Word(23), 0);
    EXPECT_EQ(Word(0), 100);
    EXPECT_EQ(Word(35), 135);
}

// The mode's rule comes with the change of the block: a meter that is not reached leaves the filter as given.
TEST_F(MeterTest, AFilterSetWhileTheMeterIsAbsentIsKeptAsGiven) {
    rig::Instance& c = Meter();
    Sim::SetPlugged(k110, 0, false);
    Put(c, u"FltrNM", QStringLiteral("HP3"));
    EXPECT_EQ(Text(c, u"FltrNM"), QStringLiteral("HP3"));
}

TEST_F(MeterTest, TextsThatMatchNothingTakeTheLastCode) {
    rig::Instance& c = Meter();
    Put(c, u"TypeCalc", QStringLiteral("rms"));
    EXPECT_EQ(Text(c, u"TypeCalc"), QStringLiteral("AMP"));
    EXPECT_EQ(Word(13), 19);
    Put(c, u"Device", QStringLiteral("шумомер"));
    EXPECT_EQ(Text(c, u"Device"), QStringLiteral("Регистратор"));
    EXPECT_EQ(Word(29), 2);
}

// The profile goes into the word of the block's mode; a bare number changes nothing; a value already held sends no
// command.
TEST_F(MeterTest, TheSensorProfileIsWrittenForTheMode) {
    rig::Instance& c = Meter();
    Put(c, u"Sensor", QStringLiteral("Профиль 3"));
    EXPECT_EQ(Word(26), 2);
    EXPECT_EQ(Text(c, u"Sensor"), QStringLiteral("Профиль 3"));
    const std::int32_t sends = Sim::Calls("AdqSendCommand");
    Put(c, u"Sensor", QStringLiteral("4"));
    Put(c, u"Sensor", QStringLiteral("Профиль 3"));
    Put(c, u"TypeCalc", QStringLiteral("RMS"));
    EXPECT_EQ(Sim::Calls("AdqSendCommand"), sends);
    EXPECT_EQ(Text(c, u"Sensor"), QStringLiteral("Профиль 3"));
}

// The number is read as "%d" reads it: blanks and a sign before it, anything after it ignored, a value beyond 32 bits
// held at the nearer end, and the profile below the lowest number kept at the lowest. The meter's word keeps the low
// 16 bits of the profile: 2^31 - 2 shows as -1, -2^31 as 1.
TEST_F(MeterTest, TheSensorProfileIsReadAsAnInteger) {
    rig::Instance& c = Meter();
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"Профиль  +7 и ещё", "Профиль 7"},   {"Профиль5", "Профиль 5"},
                 {"Профиль x2", "Профиль 5"},          {"Профиль 99999999999", "Профиль -1"},
                 {"Профиль -2147483648", "Профиль 1"}, {"Профиль 3", "Профиль 3"},
                 {"Профиль -99999999999", "Профиль 1"}};
    for (const auto& k : cases) {
        Put(c, u"Sensor", QString::fromUtf8(k.text));
        EXPECT_EQ(Text(c, u"Sensor"), QString::fromUtf8(k.shown)) << k.text;
    }
}

// Integer 1 asks; the float 1.0 does not. A value that is no number goes out with the meter's bits; a refusing meter
// and an absent one send nothing; a meter that cannot be read is not written.
TEST_F(MeterTest, TheMeasuredValueComesOnRequest) {
    rig::Instance& c = Meter();
    Sim::SetMeasuredValue(k110, 0, 94.5f);
    c.Send(kRequest, 1.0f);
    EXPECT_EQ(c.Last(kValue), nullptr);
    c.SendInt(kRequest, 1);
    ASSERT_NE(c.Last(kValue), nullptr);
    EXPECT_EQ(c.Last(kValue)->AsFloat(), 94.5f);
    c.ClearSent();
    Sim::SetMeasuredValue(k110, 0, std::bit_cast<float>(0xFFC0BEEFu));
    c.SendInt(kRequest, 1);
    ASSERT_NE(c.Last(kValue), nullptr);
    EXPECT_EQ(c.Last(kValue)->bits, 0xFFC0BEEFu);
    c.ClearSent();
    Sim::SetMeasuredValue(k110, 0, 1.0f);
    Sim::SetRefusing(k110, 0, true);
    c.SendInt(kRequest, 1);
    EXPECT_EQ(c.Last(kValue), nullptr);
    Put(c, u"TypeCalc", QStringLiteral("PEAK"));
    EXPECT_EQ(Word(13), 1);
    EXPECT_EQ(Sim::OpenBalance(k110, 0), 0);
}

TEST_F(MeterTest, TheMetersPropertiesSurviveAProject) {
    rig::Instance& c = Meter();
    Put(c, u"TypeCalc", QStringLiteral("LEQ"));
    // The meter is gone when the project opens again: what was saved stays.
    Sim::SetPlugged(k110, 0, false);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(Text(opened, u"TypeCalc"), QStringLiteral("LEQ"));
    EXPECT_EQ(Text(opened, u"Device"), QStringLiteral("Шумомер"));
}

// A present meter's own settings replace the saved ones when the project opens, and opening writes nothing into it;
// the sensor profile is not kept.
TEST_F(MeterTest, OpeningAProjectLeavesAPresentMeterAsItIs) {
    rig::Instance& c = Meter();
    Put(c, u"TypeCalc", QStringLiteral("RMS-MAX"));
    Sim::SetPlugged(k110, 0, false);
    Put(c, u"TypeCalc", QStringLiteral("LEQ"));
    Put(c, u"Sensor", QStringLiteral("Профиль 4"));
    Sim::SetPlugged(k110, 0, true);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(Text(opened, u"TypeCalc"), QStringLiteral("RMS-MAX"));
    EXPECT_EQ(Text(opened, u"Sensor"), QStringLiteral("Профиль 1"));
    EXPECT_EQ(Word(13), 4);
    EXPECT_EQ(Word(26), 0);
}

}  // namespace
}  // namespace devices_test
