// The output modules driven by commands and the network device switch, on the rig against the simulated bus.
#include "tests/components/sensors/sensors_fixture.h"

#include "components/sensors/common/description.h"

#include <bit>

namespace sensors_test {
namespace {

constexpr std::uint64_t kIndicator = 0x7878, kGenerator = 0x7090, kPort35 = 0x7160;

class ModulesTest : public SensorsTest {
protected:
    void SetUp() override {
        SensorsTest::SetUp();
        sim_->AddDevice({.type = 99, .serial = kIndicator, .model = "other", .board = 0, .node = 9});
        sim_->AddDevice({.type = 31, .serial = kIndicator, .model = "7178", .board = 0, .node = 10});
        sim_->AddDevice({.type = 17, .serial = kGenerator, .model = "7090", .board = 1, .node = 11});
        sim_->AddDevice({.type = 35, .serial = kPort35, .model = "7160", .board = 1, .node = 12});
    }
    rig::Instance& Module(const char16_t* progId, std::uint64_t serial) {
        rig::Instance& m = rig_.Make(progId);
        m.Set(u"SerialNumber", QString::number(serial, 16));
        return m;
    }
    // A word of the parameter image of the first module of that serial that takes commands.
    std::uint32_t Word(std::uint64_t serial, std::size_t address) {
        for (std::int32_t type : {31, 17, 33, 35, 14})
            if (const auto d = sim_->Device(serial, type)) return d->parameters[address / 4];
        return 0xDEADu;
    }
};

TEST_F(ModulesTest, TheIndicatorGetsItsBlockAndTheResetRequestOnce) {
    rig::Instance& indicator = Module(u"JOV.7x78.1", kIndicator);
    indicator.Send(1, 3.5f);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(std::bit_cast<float>(Word(kIndicator, 240)), 3.5f);
    const std::int32_t before = sim_->Device(kIndicator, 31)->commands;
    indicator.SendInt(4, 1);
    rig_.Wait(450);
    EXPECT_EQ(Word(kIndicator, 244), 1u);
    EXPECT_EQ(sim_->Device(kIndicator, 31)->commands, before + 1);  // clearing the request posts nothing
    indicator.Send(2, 2.7f);
    rig_.Wait(150);
    EXPECT_EQ(Word(kIndicator, 248), 2u);
    EXPECT_EQ(Word(kIndicator, 244), 0u);
    EXPECT_EQ(sim_->Device(kIndicator, 99)->commands, 0);  // the entry of another type before it
}

TEST_F(ModulesTest, TheSameValueTwiceIsNoChange) {
    rig::Instance& port = Module(u"JOV.7x60.1", kPort35);
    rig_.Run(true);
    rig_.Wait(150);
    port.SendInt(3, 1);
    rig_.Wait(150);
    port.SendInt(3, 1);
    rig_.Wait(150);
    const auto d = sim_->Device(kPort35);
    EXPECT_EQ(d->commands, 2);
    EXPECT_EQ(d->parameters[408 / 4 + 2], 1u);  // a type 35 takes its channels at 408
}

TEST_F(ModulesTest, AType14PortTakesItsChannelsAt628) {
    rig::Instance& port = Module(u"JOV.7x60.1", 0x0000300000000014);
    port.SendInt(1, 1);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(Word(0x0000300000000014, 628), 1u);
}

TEST_F(ModulesTest, TheGeneratorsSwitchIsMinusOneByPropertyAndOneByPin) {
    rig::Instance& generator = Module(u"JOV.7090.1", kGenerator);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(std::bit_cast<float>(Word(kGenerator, 312 + 4)), 1000.0f);  // FrequencyA's default
    generator.Set(u"StatusA", tv::VBool(true));
    generator.Set(u"Phase", 90.0f);
    rig_.Wait(150);
    EXPECT_EQ(Word(kGenerator, 312 + 12), 0xFFFFFFFFu);
    EXPECT_EQ(std::bit_cast<float>(Word(kGenerator, 312 + 32)), 90.0f);
    generator.SendInt(8, 1);
    rig_.Wait(150);
    EXPECT_EQ(Word(kGenerator, 312 + 28), 1u);
    EXPECT_EQ(generator.Get(u"StatusA")->ToInt32(), -1);
}

// Not dropped as sent: a command that found no room would leave the module in its old state (docs/mends.md).
TEST_F(ModulesTest, AFullQueueKeepsTheBlockAndAnotherSerialGetsTheWholeBlock) {
    rig::Instance& generator = Module(u"JOV.7090.1", kGenerator);
    rig_.Run(true);
    rig_.Wait(150);
    sim_->SetCommandsHeld(true);
    const std::int32_t entry = sensors::FindDeviceEntry(view_, kGenerator);
    for (std::size_t i = 0; i < sensors::kSlotsPerQueue; ++i)
        sensors::PostCommand(view_, entry, 0, std::vector<std::uint32_t>{0});
    generator.Send(1, 50.0f);
    rig_.Wait(300);
    sim_->SetCommandsHeld(false);
    rig_.Wait(150);
    EXPECT_EQ(std::bit_cast<float>(Word(kGenerator, 312 + 4)), 50.0f);
    sim_->AddDevice({.type = 33, .serial = 0x7190, .model = "7190", .board = 1, .node = 13});
    generator.Set(u"SerialNumber", u"7190"_qs);
    rig_.Wait(150);
    EXPECT_EQ(std::bit_cast<float>(Word(0x7190, 244 + 4)), 50.0f);  // type 33 at 244
}

TEST_F(ModulesTest, TheSwitchWritesTheWantedStateAndReportsThePresentOne) {
    rig::Instance& sw = Module(u"JOV.7x76.1", 0x0000a00000001001);
    sw.Set(u"State", tv::VBool(true));
    rig_.Run(true);
    rig_.Wait(300);
    EXPECT_EQ(sim_->Board(0).wanted, 1);
    ASSERT_NE(sw.Last(2), nullptr);
    EXPECT_EQ(sw.Last(2)->AsInt(), 1);
    sw.Send(1, 0.0f);
    rig_.Wait(300);
    EXPECT_EQ(sim_->Board(0).wanted, 0);
    EXPECT_EQ(sw.Last(2)->AsInt(), 0);
    sw.Send(1, 0.5f);  // its bits are not 0
    rig_.Wait(300);
    EXPECT_EQ(sim_->Board(0).wanted, 1);
    // Every 31st pass it asks the server for a read of no device.
    EXPECT_EQ(view_.LoadWord(sensors::kOrdinalWord), 0);
    rig_.Wait(3000);
    EXPECT_EQ(view_.LoadWord(sensors::kOrdinalWord), -1);
}

}  // namespace
}  // namespace sensors_test
