// The channel information and the channel value on the rig against the simulated bus and the measurement server.
#include "tests/components/sensors/sensors_fixture.h"

#include "suite/server/source.h"

#include <cmath>

namespace sensors_test {
namespace {

class ChannelsTest : public SensorsTest {
protected:
    static void Push(rig::Instance& c) {
        tv::server::Server& server = tv::server::Server::Instance();
        c.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
            const auto ch = server.ChannelAt(i);
            c.Call(u"fillChannels", {ch->Id(), ch->Spec().name, ch->Spec().unit, 50.0f, 0.1f,
                                     static_cast<std::int32_t>(ch->Spec().type)});
        }
    }
    static QString Answer(const rig::Instance& c) {
        const rig::Sent* s = c.Last(2);
        return s != nullptr && s->typed && s->typed->Text() != nullptr ? *s->typed->Text() : u"<none>"_qs;
    }
};

TEST_F(ChannelsTest, TheChannelInformationNamesTheDeviceBehindAChannel) {
    const std::int32_t tone =
        tv::server::Server::Instance().AddTestChannel({.name = u"Тон"_qs}, tv::server::MakeSilence());
    rig::Instance& info = rig_.Make(u"JOV.ChanInfo.1");
    Push(info);
    const std::int32_t gauge = sensors::MakeDeviceChannelId(3, Sim::kGaugeSerial, 1);
    info.SendInt(1, gauge, jov::kind::kLabelledText, u"jov7070 4097 JOV7010 (1) 1;Тон;"_qs);
    EXPECT_EQ(Answer(info), u"123400005678"_qs);
    info.SendInt(1, tone, jov::kind::kLabelledText,
                 u"Тон;"_qs);  // another device: the high half of its id, the test device's serial
    EXPECT_EQ(Answer(info), u"1"_qs);
    const std::size_t sent = info.SentOn(2).size();
    info.SendInt(1, tone, jov::kind::kLabelledText,
                 u"тон;"_qs);                    // found without case, but the record's name must match exactly
    EXPECT_EQ(info.SentOn(2).size(), sent + 1);  // sent also when nothing changed
    EXPECT_EQ(Answer(info), QString());
    // A channel of the device whose name lacks its node mark.
    info.Call(u"fillChannels", {gauge + 2, u"без метки"_qs, u""_qs, 50.0f, 0.1f, 7});
    info.SendInt(1, gauge + 2, jov::kind::kLabelledText, u"без метки;"_qs);
    EXPECT_EQ(Answer(info), QString());
    info.SendInt(1, 0, jov::kind::kLabelledText, u"нет такого;"_qs);
    EXPECT_EQ(Answer(info), QString());
}

TEST_F(ChannelsTest, TheChannelValueFollowsTheChannelsRateAndSendsNaNWithoutIt) {
    rig::Instance& value = rig_.Make(u"JOV.Jov7000ChannelValue.1");
    value.Set(u"DeviceType", u"7010"_qs);
    value.Set(u"DeviceSerNum", u"0x123400005678"_qs);
    value.Set(u"NumChannel", 1);
    value.Set(u"sHelpString", u"подсказка"_qs);
    rig_.Wait(200);
    EXPECT_EQ(value.Last(1), nullptr);  // nothing outside the run
    rig_.Run(true);
    rig_.Wait(1000);
    // 50 Hz: one reading every 20 ms, no more and no fewer.
    EXPECT_EQ(value.SentOn(1).size(), 50u);
    EXPECT_EQ(value.Last(1)->AsFloat(), 1.25f);
    EXPECT_EQ(value.Last(1)->label, value.Get(u"Caption")->ToText());  // the caption labels it, not the help text
    value.Set(u"NumChannel", 5);                                       // any number forms an id; this one is no channel
    rig_.Wait(100);
    value.ClearSent();
    rig_.Wait(1000);
    EXPECT_EQ(value.SentOn(1).size(), 10u);
    EXPECT_TRUE(std::isnan(value.Last(1)->AsFloat()));
    value.Set(u"DeviceType", u"7070"_qs);
    EXPECT_EQ(value.Get(u"DeviceType")->ToText(), u"7070"_qs);
    value.Set(u"DeviceType", u"нет"_qs);
    EXPECT_EQ(value.Get(u"DeviceType")->ToText(), u"UNKNOWN"_qs);
}

// The rules send the read buffer whatever the read gave, which would pass the last reading (or 0) off as the channel's
// value (docs/mends.md).
TEST_F(ChannelsTest, AReadThatFailsSendsNaNEvery100Ms) {
    // A client's channel of 1 kHz that it never writes: the server knows it, and every read of it fails. Any channel
    // number forms an id, so the component is pointed at it by the difference from the id of channel 0.
    tv::server::Session session(tv::server::Server::Instance());
    ASSERT_EQ(session.InitVirtualChannels(1), 0);
    ASSERT_EQ(session.CreateVirtualChannel(0, u"пустой"_qs, u"В"_qs, 1000, 10, -10, 1), 0);
    std::int32_t id = 0;
    ASSERT_EQ(session.VirtualChannelId(0, &id), 0);
    const auto number =
        static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(sensors::MakeDeviceChannelId(0, 0, 0));
    rig::Instance& value = rig_.Make(u"JOV.Jov7000ChannelValue.1");
    value.Set(u"DeviceType", u"UNKNOWN"_qs);
    value.Set(u"DeviceSerNum", u"0"_qs);
    value.Set(u"NumChannel", static_cast<std::int32_t>(number));
    rig_.Run(true);
    rig_.Wait(100);
    value.ClearSent();
    rig_.Wait(1000);
    EXPECT_EQ(value.SentOn(1).size(), 10u);  // not one every 10 ms, the fastest pace of a channel
    for (const rig::Sent& s : value.SentOn(1))
        EXPECT_TRUE(std::isnan(s.AsFloat())) << s.AsFloat();
}

}  // namespace
}  // namespace sensors_test
