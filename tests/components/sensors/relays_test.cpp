// The two relay modules on the rig against the simulated bus: what reaches the module's parameter image, the
// change tolerance, a full queue that delays a change without losing it, another serial, a module that leaves and
// comes back, and the area that appears after the run started.
#include "tests/components/sensors/sensors_fixture.h"

#include <bit>

namespace sensors_test {
namespace {

constexpr std::uint64_t kSecond7062 = 0x0000700000006202;

class RelaysTest : public SensorsTest {
protected:
    struct SimDeviceView {
        tv::sensors::SimDevice d;
        std::uint32_t Word(std::size_t k) const { return d.parameters[k]; }
        float Float(std::size_t k) const { return std::bit_cast<float>(d.parameters[k]); }
    };
    rig::Instance& TwoRelays(std::uint64_t serial = Sim::kRelay2Serial) {
        rig::Instance& r = rig_.Make(u"JOV.7062.1");
        r.Set(u"SerialNumH", static_cast<std::int32_t>(serial >> 32));
        r.Set(u"SerialNumL", static_cast<std::int32_t>(static_cast<std::uint32_t>(serial)));
        return r;
    }
    SimDeviceView Module(std::uint64_t serial) { return {sim_->Device(serial).value_or(tv::sensors::SimDevice{})}; }
    // Fills the board's queue while the server holds its commands.
    void FillQueue(std::uint64_t serial) {
        sim_->SetCommandsHeld(true);
        const std::int32_t entry = sensors::FindDeviceEntry(view_, serial);
        for (std::size_t i = 0; i < sensors::kSlotsPerQueue; ++i)
            sensors::PostCommand(view_, entry, 0, std::vector<std::uint32_t>{0});
    }
};

TEST_F(RelaysTest, TheModuleGetsEveryParameterAndThenTheRunFromTheLowestChange) {
    rig::Instance& relays = TwoRelays();
    relays.Set(u"StateR1", u"B"_qs);
    relays.Set(u"ModeStartR2", u"Таймер"_qs);
    relays.Set(u"TimerR2", 2.5f);
    rig_.Wait(100);
    EXPECT_EQ(Module(Sim::kRelay2Serial).d.commands, 1);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Word(48), 1u);  // address 192
    EXPECT_EQ(Module(Sim::kRelay2Serial).Word(53), 1u);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Float(54), 2.5f);
    relays.Send(3, 1.0f);  // relay 1 timer, parameter 2
    rig_.Wait(100);
    EXPECT_EQ(Module(Sim::kRelay2Serial).d.commands, 2);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Float(50), 1.0f);
    relays.Send(3, 1.0004f);  // |0.0004| is not above 0.0005 × 2.0004
    rig_.Wait(100);
    EXPECT_EQ(Module(Sim::kRelay2Serial).d.commands, 2);
    relays.Send(8, 3.0f);  // relay 2 pulse count alone: address 220
    relays.Send(1, 0.0f);
    rig_.Wait(100);
    EXPECT_EQ(Module(Sim::kRelay2Serial).d.commands, 3);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Word(48), 0u);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Float(55), 3.0f);
    EXPECT_EQ(relays.Get(u"StateR1")->ToText(), u"A"_qs);
    EXPECT_EQ(relays.Get(u"ModeStartR2")->ToText(), u"Таймер"_qs);
}

// Not dropped as sent: a command that found no room would leave the module in its old state (docs/mends.md).
TEST_F(RelaysTest, AChangeThatFindsTheQueueFullIsPostedLater) {
    rig::Instance& relays = TwoRelays();
    rig_.Wait(100);
    FillQueue(Sim::kRelay2Serial);
    relays.Set(u"StateR2", u"B"_qs);
    rig_.Wait(200);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Word(52), 0u);
    sim_->SetCommandsHeld(false);
    rig_.Wait(150);
    EXPECT_EQ(Module(Sim::kRelay2Serial).Word(52), 1u);
}

TEST_F(RelaysTest, AnotherSerialGivesTheOtherModuleTheWholeSet) {
    sim_->AddDevice({.type = 38, .serial = kSecond7062, .model = "440", .board = 1, .node = 9});
    rig::Instance& relays = TwoRelays();
    relays.Set(u"PulseNumR1", 7.0f);
    rig_.Wait(100);
    relays.Set(u"SerialNumL", static_cast<std::int32_t>(static_cast<std::uint32_t>(kSecond7062)));
    rig_.Wait(100);
    EXPECT_EQ(Module(kSecond7062).d.commands, 1);
    EXPECT_EQ(Module(kSecond7062).Float(51), 7.0f);
}

TEST_F(RelaysTest, TheTwoRelaySettingsSurviveAProject) {
    rig::Instance& relays = TwoRelays(0x0000000180000001);  // a low half with its top bit set
    relays.Set(u"StateR2", u"B"_qs);
    relays.Set(u"TimerR1", 4.25f);
    rig::Instance& opened = rig_.SaveAndOpen(relays);
    EXPECT_EQ(opened.Get(u"StateR2")->ToText(), u"B"_qs);
    EXPECT_EQ(opened.Get(u"TimerR1")->ToFloat(), 4.25f);
    EXPECT_EQ(opened.Get(u"SerialNumL")->ToInt32(), static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(opened.Get(u"SerialNumH")->ToInt32(), 1);
}

class ThreeRelaysTest : public RelaysTest {
protected:
    rig::Instance& ThreeRelays(const QString& serial = u"0x700000007161"_qs) {
        rig::Instance& r = rig_.Make(u"JOV.7161.1");
        r.Set(u"SerialNumber", serial);
        return r;
    }
};

TEST_F(ThreeRelaysTest, StatesReceivedBeforeTheRunArePostedWhenTheModuleIsFound) {
    rig::Instance& relays = ThreeRelays();
    relays.SendInt(1, 1);
    rig_.Wait(200);
    EXPECT_EQ(Module(Sim::kRelay3Serial).d.commands, 0);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(Module(Sim::kRelay3Serial).d.commands, 1);
    EXPECT_EQ(Module(Sim::kRelay3Serial).Word(52), 1u);  // address 208
    relays.SendInt(3, 1);
    rig_.Wait(150);
    relays.SendInt(3, 1);  // the same word again is no change
    rig_.Wait(150);
    EXPECT_EQ(Module(Sim::kRelay3Serial).d.commands, 2);
    EXPECT_EQ(Module(Sim::kRelay3Serial).Word(54), 1u);
    EXPECT_EQ(relays.Get(u"SerialNumber")->ToText(), u"700000007161"_qs);
}

TEST_F(ThreeRelaysTest, AModuleThatComesBackGetsItsStatesAgain) {
    ThreeRelays().SendInt(2, 1);
    rig_.Run(true);
    rig_.Wait(150);
    ASSERT_TRUE(sim_->RemoveDevice(Sim::kRelay3Serial));
    rig_.Wait(200);
    sim_->AddDevice({.type = 52, .serial = Sim::kRelay3Serial, .model = "7161", .board = 1, .node = 2});
    rig_.Wait(150);
    EXPECT_EQ(Module(Sim::kRelay3Serial).d.commands, 1);
    EXPECT_EQ(Module(Sim::kRelay3Serial).Word(53), 1u);
}

// Not dropped as sent: a command that found no room would leave the module in its old state (docs/mends.md).
TEST_F(ThreeRelaysTest, A7061GetsAddressMinusOneAndAFullQueueKeepsTheChange) {
    sim_->AddDevice({.type = 49, .serial = 0x7061, .model = "7061", .board = 0, .node = 8});
    rig::Instance& relays = ThreeRelays(u"7061"_qs);
    rig_.Run(true);
    FillQueue(0x7061);
    relays.SendInt(1, 1);
    rig_.Wait(300);
    sim_->SetCommandsHeld(false);
    sim_->Serve();
    sim_->SetCommandsHeld(true);
    rig_.Wait(100);
    // The pending first block is now in slot 0 of board 0.
    const std::size_t slot = sensors::SlotOffset(0, 0);
    EXPECT_EQ(view_.Load<std::int32_t>(slot), 1);
    EXPECT_EQ(view_.Load<std::int32_t>(slot + 8), -1);
    EXPECT_EQ(view_.Load<std::int32_t>(slot + 12), 12);
    EXPECT_EQ(view_.Load<std::uint32_t>(slot + 20), 1u);
}

TEST_F(ThreeRelaysTest, AnAreaThatAppearsDuringTheRunIsUsed) {
    sim_.reset();
    ThreeRelays().SendInt(1, 1);
    rig_.Run(true);
    rig_.Wait(200);
    sim_ = std::make_unique<Sim>();
    rig_.Wait(sensors::AreaView::kRetryMs + 100);
    EXPECT_EQ(Module(Sim::kRelay3Serial).Word(52), 1u);
}

}  // namespace
}  // namespace sensors_test
