// The device family through its members: finding the device, its lists, rates and gains as the device took them and
// as its server channels read them, the serial number, the settings page, persistence, and the driver's faults.
#include "tests/components/devices/devices_fixture.h"
#include "tests/support/dialogs.h"

#include <QComboBox>
#include <QDialog>

namespace devices_test {
namespace {

enum Pin {
    kChannel = 1,
    kGain,
    kAdcRate,
    kDacRate,
    kSerial,
    kGainOut,
    kAdcRateOut,
    kDacRateOut,
    kServerChannel,
    kReset
};
constexpr std::int32_t k230 = 17, k220 = 16, k0zir2 = 15, kInputGain = 14;

class FamilyTest : public DevicesTest {
protected:
    static double Amplify(rig::Instance& c, std::int32_t channel) {
        tv::Variant result;
        EXPECT_TRUE(tv::Succeeded(c.Invoke(1, tv::InvokeKind::PropertyGet, {channel}, &result)));
        return result.ToDouble().value_or(-1);
    }
    static void SetAmplify(rig::Instance& c, std::int32_t channel, double value) {
        EXPECT_TRUE(tv::Succeeded(c.Invoke(1, tv::InvokeKind::PropertyPut, {channel, value}, nullptr)));
    }
    static double Get(rig::Instance& c, const char16_t* name) {
        const auto v = c.Get(QStringView(name));
        EXPECT_TRUE(v.has_value()) << QString::fromUtf16(name).toStdString();
        return v ? v->ToDouble().value_or(-1) : -1;
    }
    static float LastFloat(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        return s == nullptr ? -1.0f : s->AsFloat();
    }
    static QComboBox* List(QDialog& d, const char* name) { return d.findChild<QComboBox*>(QString::fromLatin1(name)); }
    static QStringList Items(QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        return items;
    }
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

TEST_F(FamilyTest, BothSpellingsOfTheProgIdMakeTheComponent) {
    for (const char* progId :
         {"JOV.JOV_230.1", "JOV_230.1", "JOV.JOV_210.1", "JOV_210.1", "JOV.JOV_220.1", "JOV_220.1"})
        EXPECT_NE(rig_.Create(QString::fromLatin1(progId)), nullptr) << progId;
}

TEST_F(FamilyTest, PinsAreTheFamilysTen) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    ASSERT_EQ(c.Pins().size(), 11u);
    EXPECT_EQ(c.Pins()[8].type, jov::PinType::OUT_POLYSIGNAL);
    EXPECT_EQ(c.Pins()[9].type, jov::PinType::IN_BOOL);
    EXPECT_FLOAT_EQ(c.Pins()[8].y, 5.0f / 6.0f);
    EXPECT_EQ(c.Pins()[10].side, jov::PinSide::Bottom);
}

// The simulated JOV 230 lists 100, 50, 25, 10 and 5 kHz and starts at the first.
TEST_F(FamilyTest, ARateIsWhatTheDeviceTookAndTheServerChannelRunsAtIt) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    EXPECT_EQ(Get(c, u"FreqADC"), 100000.0);
    c.Send(kAdcRate, 24000.0f);
    EXPECT_EQ(LastFloat(c, kAdcRateOut), 25000.0f);
    EXPECT_EQ(Get(c, u"FreqADC"), 25000.0);
    const auto channel = tv::server::Server::Instance().ChannelById(Sim::ChannelId(k230, 0, 0));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Spec().rate, 25000.0);
    c.Send(kDacRate, 50000.0f);
    EXPECT_EQ(LastFloat(c, kDacRateOut), 50000.0f);
    EXPECT_EQ(Sim::OpenBalance(k230, 0), 0);
}

// A rate index kept from a longer list than the device tells now names no rate: nothing goes out, where the value
// past the list's end would. Here the device came back with one rate and its present rate could not be read, so the
// index stays where the longer list had it.
TEST_F(FamilyTest, ARateIndexBeyondTheListSendsNothing) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    c.Send(kAdcRate, 24000.0f);
    ASSERT_EQ(LastFloat(c, kAdcRateOut), 25000.0f);
    sim::DeviceModel shorter = sim::StandardModel(k230);
    shorter.adcRates = {100000.0};
    Sim::RemoveAll();
    ASSERT_TRUE(Sim::AddDevice(shorter, 0));
    Sim::FailCall("AdqGetFreqADC");
    c.SendInt(kReset, 1);
    c.ClearSent();
    Sim::FailCall("AdqSetFreqADC");
    c.Send(kAdcRate, 100000.0f);
    EXPECT_EQ(c.Last(kAdcRateOut), nullptr);
    EXPECT_FALSE(c.Get(u"FreqADC").has_value());
}

// The tone of 0.1 V on input 2 reads 1 V at gain 10.
TEST_F(FamilyTest, AGainSetOnAChannelScalesWhatTheServerReads) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    c.Send(kChannel, 2.9f);
    EXPECT_EQ(LastFloat(c, kGainOut), 1.0f);
    ASSERT_NE(c.Last(kServerChannel), nullptr);
    EXPECT_EQ(c.Last(kServerChannel)->label, QStringLiteral("JOV 230 (sim) вход 2;"));
    EXPECT_EQ(c.Last(kServerChannel)->kind, jov::kind::kLabelledText);
    EXPECT_NEAR(Peak(Samples(k230, 0, 1, 2000)), 0.1, 1e-4);
    c.Send(kGain, 10.0f);
    EXPECT_EQ(LastFloat(c, kGainOut), 10.0f);
    EXPECT_EQ(Amplify(c, 2), 10.0);
    EXPECT_EQ(Amplify(c, 1), 1.0);
    EXPECT_NEAR(Peak(Samples(k230, 0, 1, 2000)), 1.0, 1e-3);
    // A channel beyond the device's changes nothing and sends nothing.
    c.ClearSent();
    c.Send(kChannel, 5.0f);
    EXPECT_EQ(c.Last(kGainOut), nullptr);
    EXPECT_EQ(Amplify(c, 5), 0.0);
}

// The device first answers 10 for 100, then 100: one repeat. A gain it does not list is never repeated, and one that
// it never comes near is given up after a bounded number of repeats.
TEST_F(FamilyTest, AGainSetIsRepeatedABoundedNumberOfTimes) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    struct Case {
        double wanted;
        std::vector<double> answers;
        std::int32_t calls;
        double reads;
    } cases[] = {
        {100, {10, 100}, 2, 100},
        {7, {1}, 1, 1},
        {100, std::vector<double>(20, 10.0), 9, 10},
    };
    for (const Case& k : cases) {
        Sim::QueueTakenGains(k230, 0, k.answers);
        const std::int32_t before = Sim::Calls("AdqSetJovInputGain");
        SetAmplify(c, 1, k.wanted);
        EXPECT_EQ(Sim::Calls("AdqSetJovInputGain") - before, k.calls) << k.wanted;
        EXPECT_EQ(Amplify(c, 1), k.reads) << k.wanted;
    }
    EXPECT_EQ(Sim::OpenBalance(k230, 0), 0);
}

TEST_F(FamilyTest, TheSerialNumberFollowsASwitchOfRunMode) {
    rig::Instance& gain = Make("JOV.JOV_0xxx40xxx8.1");
    rig::Instance& c230 = Make("JOV.JOV_230.1");
    rig_.Run(true);
    rig_.Wait(50);
    EXPECT_EQ(c230.Last(kSerial), nullptr);
    rig_.Wait(60);
    EXPECT_EQ(LastFloat(c230, kSerial), 2301.0f);
    EXPECT_EQ(LastFloat(gain, kSerial), 1401.0f);
    rig_.Run(false);
    c230.ClearSent();
    gain.ClearSent();
    rig_.Wait(200);
    // Stopped, nothing goes out; the 0did4/0zor8 does not even read.
    EXPECT_EQ(c230.Last(kSerial), nullptr);
    EXPECT_EQ(gain.Last(kSerial), nullptr);
}

// An unplugged device empties the lists on a reset and sends nothing; plugged in again, the next reset finds it.
TEST_F(FamilyTest, AnUnpluggedDeviceIsFoundAgain) {
    rig::Instance& c = Make("JOV.JOV_0zir2.1");
    Sim::SetPlugged(k0zir2, 0, false);
    c.SendInt(kReset, 0);
    EXPECT_EQ(Get(c, u"FreqDAC"), 0.0);
    c.Send(kChannel, 1.0f);
    EXPECT_EQ(c.Last(kGainOut), nullptr);
    Sim::SetPlugged(k0zir2, 0, true);
    c.SendInt(kReset, 0);
    EXPECT_EQ(Get(c, u"FreqDAC"), 25000.0);
    c.Send(kChannel, 1.0f);
    EXPECT_EQ(LastFloat(c, kGainOut), 1.0f);
}

// A gain set after a reload that found the device absent still reaches the device once it is back.
TEST_F(FamilyTest, AGainSetReachesADeviceThatCameBack) {
    rig::Instance& c = Make("JOV.JOV_230.1");
    Sim::SetPlugged(k230, 0, false);
    c.SendInt(kReset, 0);
    Sim::SetPlugged(k230, 0, true);
    SetAmplify(c, 2, 10.0);
    EXPECT_NEAR(Peak(Samples(k230, 0, 1, 2000)), 1.0, 1e-3);
}

// A JOV 210 whose device was absent at the last reload cannot tell its rates; the members that read 0 instead are the
// 0zir2, the 0did4/0zor8 and the JOV 110.
TEST_F(FamilyTest, AnEmptyRateListFailsTheReadOrReadsZero) {
    rig::Instance& c210 = Make("JOV.JOV_210.1");
    EXPECT_EQ(Get(c210, u"FreqDAC"), 50000.0);
    rig::Instance& gain = Make("JOV.JOV_0xxx40xxx8.1");
    EXPECT_EQ(Get(gain, u"FreqDAC"), 0.0);
    Sim::SetPlugged(10, 0, false);
    c210.SendInt(kReset, 1);
    EXPECT_FALSE(c210.Get(u"FreqDAC").has_value());
    EXPECT_FALSE(c210.Get(u"FreqADC").has_value());
}

// A list that never ends is cut at 100 entries; a failing call in the middle ends it there; a failing call during a
// reload still closes the device.
TEST_F(FamilyTest, ListsEndAtAnyErrorOrAFixedLength) {
    Sim::SetEndlessLists(true);
    rig::Instance& c = Make("JOV.JOV_230.1");
    int adcRates = -1;
    rig::OnNextDialog([&](QDialog& d) {
        adcRates = List(d, "adcRate")->count();
        d.reject();
    });
    OpenSettings(c);
    EXPECT_EQ(adcRates, 100);
    Sim::SetEndlessLists(false);
    Sim::FailCall("AdqGetListFreqADC", 1, 2);
    Sim::FailCall("AdqGetQuantityChannelADC");
    c.SendInt(kReset, 1);
    rig::OnNextDialog([&](QDialog& d) {
        EXPECT_EQ(Items(List(d, "adcRate")), QStringList({"100000.000000", "50000.000000"}));
        d.reject();
    });
    Sim::FailCall("AdqGetListFreqADC", 1, 2);
    OpenSettings(c);
    EXPECT_EQ(Sim::OpenBalance(k230, 0), 0);
}

// Devices at numbers 0, 1 and 3: the page lists 0 and 1. Choosing the second one holds after Cancel and is saved
// with the project; the gain chosen on the page is not applied.
TEST_F(FamilyTest, ThePageChoosesTheDeviceAndAppliesNothingElse) {
    ASSERT_TRUE(Sim::AddDevice(sim::StandardModel(k230), 1));
    ASSERT_TRUE(Sim::AddDevice(sim::StandardModel(k230), 3));
    rig::Instance& c = Make("JOV.JOV_230.1");
    c.Send(kChannel, 3.0f);
    c.Send(kGain, 100.0f);
    rig::OnNextDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("JOV 230 - настройка параметров"));
        EXPECT_EQ(Items(List(d, "device")), QStringList({"JOV 230 (sim) №2301", "JOV 230 (sim) №2302"}));
        EXPECT_EQ(List(d, "device")->currentIndex(), 0);
        EXPECT_EQ(Items(List(d, "channel")), QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(List(d, "gain")->currentText(), QStringLiteral("1.000000"));
        Choose(List(d, "channel"), 2);
        EXPECT_EQ(List(d, "gain")->currentText(), QStringLiteral("100.000000"));
        Choose(List(d, "device"), 1);
        EXPECT_EQ(List(d, "device")->currentIndex(), 1);
        EXPECT_EQ(List(d, "gain")->currentText(), QStringLiteral("1.000000"));
        Choose(List(d, "gain"), 2);
        d.reject();
    });
    OpenSettings(c);
    EXPECT_EQ(Amplify(c, 1), 1.0);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(LastFloat(c, kSerial), 2302.0f);
    rig_.Run(false);

    rig::Instance& opened = rig_.SaveAndOpen(c);
    rig_.Run(true);
    rig_.Wait(150);
    EXPECT_EQ(LastFloat(opened, kSerial), 2302.0f);
}

// Each opening of the JOV 220's page leaves its own device open once more, as that member always has.
TEST_F(FamilyTest, TheJov220PageLeavesItsOwnDeviceOpen) {
    rig::Instance& c = Make("JOV.JOV_220.1");
    for (int i = 0; i < 2; ++i) {
        rig::OnNextDialog([](QDialog& d) { d.accept(); });
        OpenSettings(c);
    }
    EXPECT_EQ(Sim::OpenBalance(k220, 0), 2);
}

// A JOV 210 on a page whose server has other devices only counts its own type's channels.
TEST_F(FamilyTest, TheServerChannelIsCountedAmongTheDevicesOwn) {
    rig::Instance& c = Make("JOV.JOV_210.1");
    c.Send(kChannel, 2.0f);
    ASSERT_NE(c.Last(kServerChannel), nullptr);
    EXPECT_EQ(c.Last(kServerChannel)->label, QStringLiteral("JOV 210 (sim) вход 2;"));
}

}  // namespace
}  // namespace devices_test
