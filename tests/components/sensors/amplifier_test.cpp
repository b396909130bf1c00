// The charge amplifier on the rig against the simulated bus: its gain and filter read from the module, which wins
// over what was set before, a property and a pin written back as codes, a value between the steps that keeps the
// module's code, a gain set during a write.
#include "tests/components/sensors/sensors_fixture.h"

namespace sensors_test {
namespace {

class AmplifierTest : public SensorsTest {
protected:
    // The module's gain and filter codes, as it holds them.
    std::pair<std::int32_t, std::int32_t> Codes(std::uint64_t serial = Sim::kAmplifierSerial) {
        const auto device = sim_->Device(serial);
        if (!device) return {-1, -1};
        for (const auto& s : device->structures)
            if (s.type == 0x22A) {
                std::int32_t gain = 0, filter = 0;
                std::memcpy(&gain, s.payload.data(), 4);
                std::memcpy(&filter, s.payload.data() + 4, 4);
                return {gain, filter};
            }
        return {-1, -1};
    }
};

TEST_F(AmplifierTest, TheModulesSettingsAreReadAndChangesWrittenAsCodes) {
    rig::Instance& amplifier = rig_.Make(u"JOV.JOV_440.1");  // serial 0: the first amplifier in the table
    rig_.Wait(600);
    EXPECT_EQ(amplifier.Get(u"Amplification")->ToText(), u"x1"_qs);
    EXPECT_EQ(amplifier.Get(u"FiltrFrequency")->ToText(), u"1 Гц"_qs);
    amplifier.Set(u"Amplification", u"x10"_qs);
    rig_.Wait(400);
    EXPECT_EQ(Codes(), std::pair(1, 1));  // the filter's code kept
    amplifier.Send(1, 40.0f);
    rig_.Wait(400);
    EXPECT_EQ(Codes(), std::pair(2, 1));
    EXPECT_EQ(amplifier.Get(u"Amplification")->ToText(), u"x100"_qs);
    amplifier.Send(1, 5.0f);  // between the steps
    amplifier.Send(2, 10.4f);
    rig_.Wait(400);
    EXPECT_EQ(Codes(), std::pair(2, 2));
}

// The module wins at every read: a project's x1 and 0,1 Гц give way to the x100 and 10 Гц of the module, and an x10
// set before the first read gives way to the x1 of the other; neither is written into its module.
TEST_F(AmplifierTest, AReadReplacesWhatWasSetBeforeWithTheModulesOwnSettings) {
    constexpr std::uint64_t kOther = 0x0000440000000441;
    sim_->AddDevice({.type = 38,
                     .serial = kOther,
                     .model = "440",
                     .board = 1,
                     .node = 8,
                     .structures = {{.type = 0x22A, .payload = {2, 0, 0, 0, 2, 0, 0, 0}}}});
    rig::Instance& first = rig_.Make(u"JOV.JOV_440.1");  // the standard amplifier: x1, 1 Гц
    first.Set(u"Amplification", u"x10"_qs);
    rig::Instance& other = rig_.Make(u"JOV.JOV_440.1");
    other.Set(u"SerialNumber", u"0x440000000441"_qs);
    other.Set(u"Amplification", u"x1"_qs);
    other.Set(u"FiltrFrequency", u"0,1 Гц"_qs);
    rig_.Wait(1000);
    EXPECT_EQ(first.Get(u"Amplification")->ToText(), u"x1"_qs);
    EXPECT_EQ(first.Get(u"FiltrFrequency")->ToText(), u"1 Гц"_qs);
    EXPECT_EQ(other.Get(u"Amplification")->ToText(), u"x100"_qs);
    EXPECT_EQ(other.Get(u"FiltrFrequency")->ToText(), u"10 Гц"_qs);
    EXPECT_EQ(Codes(), std::pair(0, 1));
    EXPECT_EQ(Codes(kOther), std::pair(2, 2));
    EXPECT_EQ(sim_->Device(Sim::kAmplifierSerial)->writes, 0);
    EXPECT_EQ(sim_->Device(kOther)->writes, 0);
}

// The rules take the write's answer, which would undo a gain set while it was awaited (docs/mends.md).
TEST_F(AmplifierTest, AGainSetWhileAWriteIsUnderWayIsNotLost) {
    rig::Instance& amplifier = rig_.Make(u"JOV.JOV_440.1");
    rig_.Wait(600);
    sim_->SetDelay(50);  // each answer half a second late
    amplifier.Set(u"Amplification", u"x10"_qs);
    rig_.Wait(200);
    amplifier.Set(u"Amplification", u"x100"_qs);
    rig_.Wait(2000);
    EXPECT_EQ(amplifier.Get(u"Amplification")->ToText(), u"x100"_qs);
    EXPECT_EQ(Codes().first, 2);
}

// Not the x1 and 0,1 Гц of an empty answer: the module keeps its own settings, and so do the properties until a read
// brings them (docs/mends.md).
TEST_F(AmplifierTest, AnUnansweredReadLeavesTheSettingsAsTheyWere) {
    sim_->SetSilent(true);
    rig::Instance& amplifier = rig_.Make(u"JOV.JOV_440.1");
    amplifier.Set(u"Amplification", u"x10"_qs);
    amplifier.Set(u"FiltrFrequency", u"10 Гц"_qs);
    rig_.Wait(11000);  // the read gave up after 10 s
    EXPECT_EQ(amplifier.Get(u"Amplification")->ToText(), u"x10"_qs);
    EXPECT_EQ(amplifier.Get(u"FiltrFrequency")->ToText(), u"10 Гц"_qs);
    sim_->SetSilent(false);
    rig_.Wait(1000);
    EXPECT_EQ(amplifier.Get(u"Amplification")->ToText(), u"x1"_qs);
    EXPECT_EQ(amplifier.Get(u"FiltrFrequency")->ToText(), u"1 Гц"_qs);
    EXPECT_EQ(Codes(), std::pair(0, 1));
}

TEST_F(AmplifierTest, ASerialOfNoModuleReadsNothing) {
    rig::Instance& amplifier = rig_.Make(u"JOV.JOV_440.1");
    amplifier.Set(u"SerialNumber", u"0x1234"_qs);
    amplifier.Set(u"FiltrFrequency", u"10 Гц"_qs);
    rig_.Wait(1000);
    EXPECT_EQ(amplifier.Get(u"FiltrFrequency")->ToText(), u"10 Гц"_qs);
    EXPECT_EQ(Codes(), std::pair(0, 1));
    EXPECT_EQ(rig_.SaveAndOpen(amplifier).Get(u"SerialNumber")->ToText(), u"0x1234"_qs);
}

}  // namespace
}  // namespace sensors_test
