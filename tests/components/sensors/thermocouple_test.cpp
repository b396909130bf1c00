// The thermocouple thermometer on the rig against the simulated bus: the first module of its model among the
// candidates, its properties written over what the module holds, a pin's change, and a model of which the bus has
// no module, searched for again every 500 ms; the rate shown by its integer part.
#include "tests/components/sensors/sensors_fixture.h"

#include "suite/server/source.h"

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

// A read that the device server leaves unanswered gives up after 10 s, so the network lock that it holds is free for
// the other modules' components between searches, and the texts go out every 100 ms meanwhile (docs/mends.md).
TEST_F(ThermocoupleTest, AnUnansweredReadGivesUpAndHoldsNoOtherModuleBack) {
    sim_->SetSilent(true);
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    rig::Instance& relays = rig_.Make(u"JOV.7161.1");
    relays.Set(u"SerialNumber", u"0x700000007161"_qs);
    rig_.Run(true);
    rig_.Wait(10100);
    EXPECT_GE(t.SentOn(7).size(), 95u);
    EXPECT_EQ(Text(t, 7), u"---"_qs);
    relays.SendInt(1, 1);
    rig_.Wait(400);
    EXPECT_EQ(sim_->Device(Sim::kRelay3Serial)->parameters[52], 1u);
    sim_->SetSilent(false);
    rig_.Wait(11000);
    EXPECT_EQ(Text(t, 7), u"100000000010"_qs);
}

// The temperature comes from the measurement server, so a search that waits for the device server does not stop it.
TEST_F(ThermocoupleTest, TheTemperatureFlowsWhileASearchWaitsForTheDeviceServer) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    rig_.Wait(400);
    ASSERT_EQ(Text(t, 7), u"100000000010"_qs);
    sim_->SetSilent(true);
    // A channel more on the server: the module is searched for again, and its read goes unanswered.
    tv::server::Server::Instance().AddTestChannel({.name = u"лишний"_qs, .rate = 100}, tv::server::MakeSilence());
    rig_.Wait(600);
    t.ClearSent();
    rig_.Wait(3000);
    EXPECT_GE(t.SentOn(5).size(), 28u);
    EXPECT_EQ(t.Last(5)->AsFloat(), 815.5f);
    // The search was under way all that time: its read gives up at 10 s, and the module is then not found.
    rig_.Wait(8000);
    EXPECT_EQ(Text(t, 7), u"---"_qs);
}

// A module taken off the bus takes its channel from the server, and its place in the list goes to another channel:
// until the next search notices, nothing is sent, where that channel's value would go out as the temperature
// (docs/mends.md).
TEST_F(ThermocoupleTest, TheChannelAtTheModulesOldPlaceIsNotRead) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    rig_.Wait(400);
    ASSERT_EQ(Text(t, 7), u"100000000010"_qs);
    t.ClearSent();
    ASSERT_TRUE(sim_->RemoveDevice(kThermocouple));
    rig_.Wait(1000);
    EXPECT_EQ(Text(t, 7), u"---"_qs);
    for (const rig::Sent& v : t.SentOn(5))
        EXPECT_EQ(v.AsFloat(), 815.5f);
}

// A write that gets no answer leaves the module as it was; the module is searched for and read again, and the
// setting is written once the server answers, where keeping it found would leave the module on its old type for good
// (docs/mends.md).
TEST_F(ThermocoupleTest, AWriteThatGetsNoAnswerIsMadeAgainOnceTheModuleIsReadAgain) {
    rig::Instance& t = rig_.Make(u"JOV.7020.1");
    rig_.Wait(400);
    ASSERT_EQ(Held<std::int32_t>(317, 0), 0);
    sim_->SetSilent(true);
    t.SendInt(1, 9);
    rig_.Wait(50500);  // the write gives up after 500 checks of 100 ms
    EXPECT_EQ(Held<std::int32_t>(317, 0), 0);
    sim_->SetSilent(false);
    rig_.Wait(11000);
    EXPECT_EQ(Held<std::int32_t>(317, 0), 9);
    EXPECT_EQ(Text(t, 7), u"100000000010"_qs);
}

}  // namespace
}  // namespace sensors_test
