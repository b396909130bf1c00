// The thermocouple thermometer on the rig against the simulated bus: the first module of its model among the
// candidates, its properties written over what the module holds, a pin's change, and a model of which the bus has
// no module, searched for again every 500 ms; the rate shown by its integer part.
#include "tests/components/sensors/sensors_fixture.h"

#include <limits>

namespace sensors_test {
namespace {

constexpr std::uint64_t kThermocouple = 0x0000100000000010;

class ThermocoupleTest : public SensorsTest {
protected:
    template <class T>
    T Held(std::uint32_t type, std::size_t offset) {
        const auto device = sim_->Device(kThermocouple);
        if (!device) return T{};
        for (const auto& s : device->structures)
            if (s.type == type) {
                T value{};
                std::memcpy(&value, s.payload.data() + offset, sizeof(T));
                return value;
            }
        return T{};
    }
    static QString Text(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        return s != nullptr && s->typed && s->typed->Text() != nullptr ? *s->typed->Text() : u"<none>"_qs;
    }
};

TEST_F(ThermocoupleTest, ThePropertiesAreWrittenOverWhatTheModuleHolds) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    t.Send(2, 2.5f);  // a rate between the steps: shown as 1 Hz, written as it is
    rig_.Wait(400);
    EXPECT_EQ(Held<std::int32_t>(317, 0), 0);  // the module held "Тип K"
    EXPECT_EQ(Held<float>(317, 4), 2.5f);
    EXPECT_EQ(t.Get(u"Freq")->ToText(), u"1 Гц"_qs);
    EXPECT_EQ(Text(t, 7), u"100000000010"_qs);
    ASSERT_NE(t.Last(5), nullptr);
    EXPECT_EQ(t.Last(5)->AsFloat(), 815.5f);
    EXPECT_EQ(t.Get(u"Current value")->ToFloat(), 815.5f);
    EXPECT_EQ(t.Last(10)->AsFloat(), 6.0f);  // node number 6
    const std::int32_t writes = sim_->Device(kThermocouple)->writes;
    t.SendInt(1, 9);
    rig_.Wait(100);
    EXPECT_EQ(Held<std::int32_t>(317, 0), 9);
    EXPECT_EQ(t.Get(u"Type")->ToText(), u"Тип K"_qs);
    rig_.Wait(500);
    EXPECT_EQ(sim_->Device(kThermocouple)->writes, writes + 1);  // once the module holds it, nothing more
}

TEST_F(ThermocoupleTest, TheRateIsShownByItsIntegerPart) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    const struct {
        float rate;
        const char16_t* shown;
    } cases[] = {{4.9f, u"4 Гц"},
                 {-4.0f, u"1 Гц"},
                 {std::numeric_limits<float>::quiet_NaN(), u"1 Гц"},
                 {1e30f, u"1 Гц"},
                 {-1e30f, u"1 Гц"}};
    for (const auto& c : cases) {
        t.Send(2, c.rate);
        EXPECT_EQ(t.Get(u"Freq")->ToText(), QString::fromUtf16(c.shown)) << c.rate;
    }
}

TEST_F(ThermocoupleTest, AModelThatTheBusLacksShowsDashes) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    t.Set(u"SensorType", u"JOV_7120"_qs);
    rig_.Wait(1000);
    EXPECT_EQ(Text(t, 7), u"---"_qs);
    EXPECT_EQ(t.Last(10)->AsFloat(), 0.0f);
    EXPECT_EQ(sim_->Device(kThermocouple)->writes, 0);
    // A search that found nothing is followed by the next one 500 ms later.
    t.Set(u"SensorType", u"JOV_7020"_qs);
    rig_.Wait(600);
    EXPECT_EQ(Text(t, 7), u"100000000010"_qs);
}

}  // namespace
}  // namespace sensors_test
