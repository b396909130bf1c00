// The digital generator on the rig against the simulated bus: the module's pulses read into the properties over
// what was set before, a new frequency written after the module's settling time, and the switch posted as a command,
// -1 by property and 1 by pin, kept for the next step when the queue is full.
#include "tests/components/sensors/sensors_fixture.h"

#include <bit>

namespace sensors_test {
namespace {

constexpr std::uint64_t kGenerator = 0x0000160000000016;

class GeneratorTest : public SensorsTest {
protected:
    std::int32_t Pulses(std::size_t offset) {
        const auto device = sim_->Device(kGenerator);
        if (!device) return -1;
        for (const auto& s : device->structures)
            if (s.type == 521) {
                std::int32_t v = 0;
                std::memcpy(&v, s.payload.data() + offset, 4);
                return v;
            }
        return -1;
    }
    std::uint32_t Switch() { return sim_->Device(kGenerator)->parameters[204 / 4]; }
};

TEST_F(GeneratorTest, TheModulesPulsesAreReadAndANewFrequencyWritten) {
    rig::Instance& g = rig_.Make(u"JOV.7060G.1");  // serial 0: the first generator in the table
    rig_.Wait(600);
    EXPECT_EQ(g.Get(u"Frequency")->ToInt32(), 500);
    EXPECT_EQ(g.Get(u"Porosity")->ToFloat(), 0.5f);
    g.Send(1, 1000.7f);
    rig_.Wait(7000);  // the answer is looked at after the module's 6 s
    EXPECT_EQ(Pulses(0), 1000);
    EXPECT_EQ(g.Get(u"Frequency")->ToInt32(), 1000);
    EXPECT_EQ(std::bit_cast<float>(Pulses(4)), 0.5f);
}

// The module wins at the first read: what was set before it (a project's values, a pin) gives way to the module's
// 500 pulses and 0,5, and is not written into it.
TEST_F(GeneratorTest, TheModuleWinsOverValuesSetBeforeTheFirstRead) {
    rig::Instance& g = rig_.Make(u"JOV.7060G.1");
    g.Set(u"Frequency", 2000);
    g.Set(u"Porosity", 0.25f);
    rig_.Wait(600);
    EXPECT_EQ(g.Get(u"Frequency")->ToInt32(), 500);
    EXPECT_EQ(g.Get(u"Porosity")->ToFloat(), 0.5f);
    rig_.Wait(7000);
    EXPECT_EQ(Pulses(0), 500);
    EXPECT_EQ(std::bit_cast<float>(Pulses(4)), 0.5f);
    EXPECT_EQ(sim_->Device(kGenerator)->writes, 0);
}

// The rules take the write's answer, which would undo a frequency set while it was awaited (docs/mends.md).
TEST_F(GeneratorTest, AFrequencySetWhileAWriteIsUnderWayIsNotLost) {
    rig::Instance& g = rig_.Make(u"JOV.7060G.1");
    rig_.Wait(600);
    g.Send(1, 1000.0f);
    rig_.Wait(2000);  // the write waits for the module's 6 s
    g.Send(1, 1500.0f);
    rig_.Wait(6000);
    EXPECT_EQ(g.Get(u"Frequency")->ToInt32(), 1500);  // not the answer's 1000
    rig_.Wait(8000);
    EXPECT_EQ(Pulses(0), 1500);
}

// Not dropped as sent: a command that found no room would leave the module in its old state (docs/mends.md).
TEST_F(GeneratorTest, TheSwitchGoesAsACommandAndWaitsForAFreeSlot) {
    rig::Instance& g = rig_.Make(u"JOV.7060G.1");
    g.Set(u"DeviceSerialNumber", u"0x160000000016"_qs);
    rig_.Wait(600);
    g.Set(u"Enable", tv::VBool(true));
    rig_.Wait(300);
    EXPECT_EQ(Switch(), 0xFFFFFFFFu);
    sim_->SetCommandsHeld(true);
    const std::int32_t entry = sensors::FindDeviceEntry(view_, kGenerator);
    for (std::size_t i = 0; i < sensors::kSlotsPerQueue; ++i)
        sensors::PostCommand(view_, entry, 0, std::vector<std::uint32_t>{0});
    g.SendInt(3, 1);
    rig_.Wait(500);
    sim_->SetCommandsHeld(false);
    rig_.Wait(400);
    EXPECT_EQ(Switch(), 1u);
}

}  // namespace
}  // namespace sensors_test
