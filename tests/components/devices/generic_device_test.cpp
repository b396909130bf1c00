// The generic device: every device of the scan to choose from, the chosen one's channel, gains, rates, attenuation
// and sensor power, its name and channel count on a run, and its page.
#include "tests/components/devices/devices_fixture.h"
#include "tests/support/dialogs.h"

#include <QComboBox>
#include <QDialog>

namespace devices_test {
namespace {

// Only the first pin has a number; the rest count up from it, so the order is the numbering:
// kGainOut is 7, kIcp 14, kChannelCount 15. An entry put in the middle shifts every pin after it.
enum Pin {
    kAdcChannel = 1,
    kGain,
    kAdcRate,
    kDacRate,
    kLoad,
    kName,
    kGainOut,
    kAdcRateOut,
    kDacRateOut,
    kServerChannel,
    kDacChannel,
    kAttenuation,
    kAttenuationOut,
    kIcp,
    kChannelCount
};
// Samples and the Sim calls find the device by this type and an index; kScan230 is its position in
// the scan, which Device() and the server take.
constexpr std::int32_t k230Type = 17;

class GenericDeviceTest : public DevicesTest {
protected:
    rig::Instance& Device(std::int32_t index = kScan230) {
        rig::Instance& c = Make("JOV.Device.1");
        c.Set(u"Device", index);
        return c;
    }
    // A pin that sent nothing reads as -1, a value no test here expects, so a missing send fails
    // the comparison instead of dereferencing null.
    static float LastFloat(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        return s == nullptr ? -1.0f : s->AsFloat();
    }
};

TEST_F(GenericDeviceTest, TheSelectionIsClampedToTheDevicesFound) {
    rig::Instance& c = Device(7);
    // Seven devices are found, so the last valid index is 6.
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 6);
    Sim::RemoveAll();
    c.SendInt(kLoad, 1);
    c.Set(u"Device", 3);
    // With an empty list the selection falls to 0, and the pins must then stay silent.
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), 0);
    EXPECT_EQ(c.Get(u"FreqADC")->ToDouble(), 0.0);
    c.Send(kAdcChannel, 1.0f);
    EXPECT_EQ(c.Last(kGainOut), nullptr);
}

TEST_F(GenericDeviceTest, AChannelsGainAndServerChannelGoOut) {
    rig::Instance& c = Device();
    // Channels count from 1 on the pin, so 0.5 chooses none.
    c.Send(kAdcChannel, 0.5f);
    EXPECT_EQ(c.Last(kGainOut), nullptr);
    c.Send(kAdcChannel, 3.0f);
    EXPECT_EQ(LastFloat(c, kGainOut), 1.0f);
    ASSERT_NE(c.Last(kServerChannel), nullptr);
    EXPECT_EQ(c.Last(kServerChannel)->label, QStringLiteral("JOV 230 (sim) вход 3;"));
    // A device that does not tell whether the input is enabled gets no answer.
    c.ClearSent();
    Sim::FailCall("AdqGetInputADC");
    c.Send(kAdcChannel, 3.0f);
    EXPECT_EQ(c.Last(kServerChannel), nullptr);
    c.Send(kGain, 100.0f);
    EXPECT_EQ(LastFloat(c, kGainOut), 100.0f);
    // Channel 3 of the pin is index 2 here.
    EXPECT_NEAR(Peak(Samples(k230Type, 0, 2, 2000)), 10.0, 1e-2);
    // 60 is more than 20 % off 100: repeated once.
    Sim::QueueTakenGains(k230Type, 0, {60, 95});
    const std::int32_t before = Sim::Calls("AdqSetJovInputGain");
    c.Send(kGain, 100.0f);
    // 95 is only 5 % off, so the second attempt is accepted and the calls stop at two.
    EXPECT_EQ(Sim::Calls("AdqSetJovInputGain") - before, 2);
    c.Send(kAdcRate, 10000.0f);
    EXPECT_EQ(LastFloat(c, kAdcRateOut), 10000.0f);
    c.Send(kDacRate, 26000.0f);
    // The pin reports the rate in force, not the one asked for.
    EXPECT_EQ(LastFloat(c, kDacRateOut), 25000.0f);
}

TEST_F(GenericDeviceTest, AttenuationAndSensorPowerReachTheDevice) {
    rig::Instance& c = Device();
    c.Send(kDacChannel, 2.0f);
    EXPECT_EQ(LastFloat(c, kAttenuationOut), 1.0f);
    c.Send(kAttenuation, 0.25f);
    EXPECT_EQ(LastFloat(c, kAttenuationOut), 0.25f);
    tv::Variant a;
    ASSERT_TRUE(tv::Succeeded(c.Invoke(5, tv::InvokeKind::PropertyGet, {2}, &a)));
    EXPECT_EQ(a.ToDouble(), 0.25);
    tv::server::Server& server = tv::server::Server::Instance();
    c.Send(kAdcChannel, 2.0f);
    // As a float, -0.0 compares equal to 0, so the raw bits are sent to show that the pin decides
    // by them. Input 2 is the server's index 1.
    c.SendBits(kIcp, 0x80000000u, jov::kind::kFloat);  // -0.0 is not zero
    EXPECT_EQ(server.IcpMode(kScan230, 1), 2);
    c.Send(kIcp, 0.0f);
    EXPECT_EQ(server.IcpMode(kScan230, 1), 0);
}

TEST_F(GenericDeviceTest, ARunSendsTheNameRatesAndChannelCount) {
    rig::Instance& c = Device();
    rig_.Run(true);
    rig_.Wait(150);
    ASSERT_NE(c.Last(kName), nullptr);
    ASSERT_TRUE(c.Last(kName)->typed.has_value());
    EXPECT_EQ(*c.Last(kName)->typed->Text(), QStringLiteral("JOV 230 (sim) №2301"));
    EXPECT_EQ(LastFloat(c, kAdcRateOut), 100000.0f);
    EXPECT_EQ(LastFloat(c, kDacRateOut), 100000.0f);
    EXPECT_EQ(LastFloat(c, kChannelCount), 4.0f);
}

TEST_F(GenericDeviceTest, ThePageListsEveryDeviceAndTheProjectKeepsTheChoice) {
    rig::Instance& c = Device(kScan210);
    rig::OnNextDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры устройства"));
        QComboBox* devices = d.findChild<QComboBox*>(QStringLiteral("device"));
        ASSERT_EQ(devices->count(), 7);
        devices->setCurrentIndex(kScan220);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it itself.
        emit devices->activated(kScan220);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("channel"))->count(), 8);
        // The choice takes effect on activation: rejecting the page does not undo it.
        d.reject();
    });
    OpenSettings(c);
    EXPECT_EQ(c.Get(u"Device")->ToInt32(), kScan220);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Device")->ToInt32(), kScan220);
}

}  // namespace
}  // namespace devices_test
