// The charge amplifier on the rig against the simulated bus: its gain and filter read from the module, a property
// and a pin written back as codes, a value between the steps that keeps the module's code, a gain set during a write.
#include "tests/components/sensors/sensors_fixture.h"

namespace sensors_test {
namespace {

class AmplifierTest : public SensorsTest {
protected:
    // The module's gain and filter codes, as it holds them.
    std::pair<std::int32_t, std::int32_t> Codes() {
        const auto device = sim_->Device(Sim::kAmplifierSerial);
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
