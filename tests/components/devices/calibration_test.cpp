// Calibration through the component: the simulated 0zir2 whose input 1 reads 2 % high with a DC offset reads the
// generator's RMS after calibration; values that give no ratio write nothing; the device is closed after a failing
// call; a DAC channel by its attenuation, type and revision; the calibration is saved across runs and brought back to
// the factory values.
#include "tests/components/devices/devices_fixture.h"

#include <QCursor>

namespace devices_test {
namespace {

constexpr std::int32_t k0zir2Type = 15;
enum Pin {
    kAdcChannel = 1,
    kReference,
    kMeasured,
    kOffset,
    kSet,
    kDacChannel,
    kDacReference,
    kDacGenerator,
    kDacOffset,
    kDacSet,
    kSave,
    kReset
};
// The calibration list holds types 14 to 19: the 0did4, the 0zir2, the JOV 220, the JOV 230 and the JOV 240.
constexpr std::int32_t kCalibration0zir2 = 1;

class CalibrationTest : public DevicesTest {
protected:
    rig::Instance& Calibration() {
        rig::Instance& c = Make("JOV.DeviceCalibration.1");
        c.Set(u"Device", kCalibration0zir2);
        return c;
    }
    // AC RMS and mean of input 1 in millivolts, over whole periods of its 100 Hz tone (25 kHz: 250 samples each).
    std::array<double, 2> Reading() {
        const std::vector<float> s = Samples(k0zir2Type, 0, 0, 25000, 1100);
        double mean = 0;
        for (float x : s)
            mean += x;
        mean /= static_cast<double>(s.size());
        double square = 0;
        for (float x : s)
            square += (x - mean) * (x - mean);
        return {1000 * std::sqrt(square / static_cast<double>(s.size())), 1000 * mean};
    }
    static void Calibrate(rig::Instance& c, float reference, float measured, float offset) {
        c.Send(kAdcChannel, 1.0f);
        c.Send(kReference, reference);
        c.Send(kMeasured, measured);
        c.Send(kOffset, offset);
        c.SendInt(kSet, 1);
    }
};

TEST_F(CalibrationTest, ACalibratedChannelReadsTheGeneratorsRms) {
    rig::Instance& c = Calibration();
    const double generator = 1000 * sim::kToneAmplitude / std::sqrt(2.0);
    const auto [rms, mean] = Reading();
    EXPECT_NEAR(rms / generator, 1.02, 1e-4);
    Calibrate(c, static_cast<float>(generator), static_cast<float>(rms), static_cast<float>(-mean));
    const auto [after, offset] = Reading();
    EXPECT_NEAR(after / generator, 1.0, 1e-3);
    EXPECT_LT(std::abs(offset), 0.1);
    EXPECT_EQ(Sim::OpenBalance(k0zir2Type, 0), 0);
}

// A zero measured RMS gives no ratio, a zero reference no coefficient: nothing is written.
TEST_F(CalibrationTest, ValuesThatGiveNoRatioWriteNothing) {
    rig::Instance& c = Calibration();
    for (const auto& [reference, measured] : {std::pair{1000.0f, 0.0f}, std::pair{0.0f, 1000.0f}}) {
        Calibrate(c, reference, measured, 1.0f);
        EXPECT_EQ(Sim::AdcCalibration(k0zir2Type, 0, 0), (std::array<double, 2>{1.0, 0.0}));
    }
}

// Reference 1000 mV, measured 990 mV at gain 1, offset input 1.5 mV on a type-15 device: the coefficient 1.0101…
// and the offset 0.0015 V. A failing call in the middle writes nothing and closes the device.
TEST_F(CalibrationTest, TheCoefficientAndOffsetFollowTheFormula) {
    rig::Instance& c = Calibration();
    Calibrate(c, 1000.0f, 990.0f, 1.5f);
    const auto [k, o] = Sim::AdcCalibration(k0zir2Type, 0, 0);
    EXPECT_NEAR(k, 1000.0 / 990.0, 1e-6);
    EXPECT_NEAR(o, 0.0015, 1e-9);
    Sim::FailCall("AdqGetCalibrDataADC");
    Calibrate(c, 1000.0f, 500.0f, 0.0f);
    EXPECT_NEAR(Sim::AdcCalibration(k0zir2Type, 0, 0)[0], 1000.0 / 990.0, 1e-6);
    EXPECT_EQ(Sim::OpenBalance(k0zir2Type, 0), 0);
}

// Reference 1000 mV, measured 990 mV, stored coefficient 1.0 and offset 0.002 V, offset input 1.5 mV: a type-15 device
// at gain 1 takes 1000/990 and 0.0035 V, at gain 10 its inverted ratio 990/1000; a type-17 device keeps no offset.
TEST_F(CalibrationTest, TheDeviceTypeAndGainChooseTheRatioAndTheOffset) {
    constexpr std::int32_t kCalibration230 = 3;
    const struct {
        std::int32_t type, index;
        double gain, coefficient, offset;
    } cases[] = {{k0zir2Type, kCalibration0zir2, 1, 1000.0 / 990.0, 0.0035},
                 {k0zir2Type, kCalibration0zir2, 10, 990.0 / 1000.0, 0.0035},
                 {17, kCalibration230, 1, 1000.0 / 990.0, 0.0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << ", gain " << t.gain);
        ASSERT_EQ(tv::adc::AdqOpen(t.type, 0), 0);
        double taken = 0;
        ASSERT_EQ(tv::adc::AdqSetJovInputGain(t.type, 0, 0, t.gain, &taken), 0);
        ASSERT_EQ(tv::adc::AdqSetCalibrDataADC(t.type, 0, 0, 1.0, 0.002), 0);
        tv::adc::AdqClose(t.type, 0);
        rig::Instance& c = Make("JOV.DeviceCalibration.1");
        c.Set(u"Device", t.index);
        Calibrate(c, 1000.0f, 990.0f, 1.5f);
        const auto [k, o] = Sim::AdcCalibration(t.type, 0, 0);
        EXPECT_NEAR(k, t.coefficient, 1e-6);
        EXPECT_NEAR(o, t.offset, 1e-9);
    }
}

// The DAC's counterpart, with its attenuation in place of the gain: reference 1000 mV, generator 990 mV, stored
// coefficient 1.0 and offset 0.002 V, offset input 1.5 mV. The 0zir2 (type 15, revision 2) takes 1000/990 and
// 0.0035 V at attenuation 1, and its inverted ratio 990/1000 at 0.5; the JOV 230 (type 17, revision 3) keeps its
// ratio at 0.5 and no offset. Its second channel is calibrated, its first is left alone.
TEST_F(CalibrationTest, TheDacChannelFollowsItsAttenuationTypeAndRevision) {
    constexpr std::int32_t kCalibration230 = 3;
    const struct {
        std::int32_t type, index, channel;
        double attenuation, coefficient, offset;
    } cases[] = {{k0zir2Type, kCalibration0zir2, 1, 1, 1000.0 / 990.0, 0.0035},
                 {k0zir2Type, kCalibration0zir2, 1, 0.5, 990.0 / 1000.0, 0.0035},
                 {17, kCalibration230, 2, 0.5, 1000.0 / 990.0, 0.0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << ", attenuation " << t.attenuation);
        const std::int32_t c = t.channel - 1;
        ASSERT_EQ(tv::adc::AdqOpen(t.type, 0), 0);
        double taken = 0;
        ASSERT_EQ(tv::adc::AdqSetAttenDAC(t.type, 0, c, t.attenuation, &taken), 0);
        ASSERT_EQ(tv::adc::AdqSetCalibrDataDAC(t.type, 0, c, 1.0, 0.002), 0);
        tv::adc::AdqClose(t.type, 0);
        rig::Instance& component = Make("JOV.DeviceCalibration.1");
        component.Set(u"Device", t.index);
        component.Send(kDacChannel, static_cast<float>(t.channel));
        component.Send(kDacReference, 1000.0f);
        component.Send(kDacGenerator, 990.0f);
        component.Send(kDacOffset, 1.5f);
        component.SendInt(kDacSet, 1);
        ASSERT_EQ(tv::adc::AdqOpen(t.type, 0), 0);
        double k = 0, o = 0;
        ASSERT_EQ(tv::adc::AdqGetCalibrDataDAC(t.type, 0, c, &k, &o), 0);
        EXPECT_NEAR(k, t.coefficient, 1e-6);
        EXPECT_NEAR(o, t.offset, 1e-9);
        if (c > 0) {
            ASSERT_EQ(tv::adc::AdqGetCalibrDataDAC(t.type, 0, 0, &k, &o), 0);
            EXPECT_EQ(std::pair(k, o), std::pair(1.0, 0.0)) << "the other channel";
        }
        tv::adc::AdqClose(t.type, 0);
        EXPECT_EQ(Sim::OpenBalance(t.type, 0), 0);
    }
}

// The device is chosen in each session; a project does not keep it.
TEST_F(CalibrationTest, TheDeviceIsNotKeptByTheProject) {
    rig::Instance& c = Calibration();
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Device")->ToInt32(), 0);
}

TEST_F(CalibrationTest, ASavedCalibrationOutlivesTheRunAndTheResetBringsBackTheFactorys) {
    rig::Instance& c = Calibration();
    Calibrate(c, 1000.0f, 800.0f, 0.0f);
    c.SendInt(kSave, 1);
    Sim::Reset(storage_.path());
    EXPECT_NEAR(Sim::AdcCalibration(k0zir2Type, 0, 0)[0], 1.25, 1e-6);
    c.SendInt(kReset, 1);
    EXPECT_EQ(Sim::AdcCalibration(k0zir2Type, 0, 0), (std::array<double, 2>{1.0, 0.0}));
}

TEST_F(CalibrationTest, TheMenuOffersOnlyCalibratableDevices) {
    rig::Instance& c = Calibration();
    MenuAnswer menu(1000 + 3);
    QCursor::setPos(321, 123);
    OpenSettings(c);
    EXPECT_EQ(menu.at, std::pair(321, 123)) << "at the pointer (docs/mends.md)";
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[kCalibration0zir2].text, QStringLiteral("JOV 0zir2 (sim) №1501"));
    EXPECT_TRUE(menu.items[kCalibration0zir2].checked);
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 3);
}

}  // namespace
}  // namespace devices_test
