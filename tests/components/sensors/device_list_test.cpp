// The device list on the rig against the simulated bus: the channels and serials of one model after a push of the
// host's lists, in device table order, and nothing for devices whose channels the host does not know.
#include "tests/components/sensors/sensors_fixture.h"

#include "suite/server/channel.h"

namespace sensors_test {
namespace {

constexpr std::int32_t kChannels = 1, kSerials = 2;

class DeviceListTest : public SensorsTest {
protected:
    rig::Instance& List(const QString& model) {
        rig::Instance& list = rig_.Make(u"JOV.7xxxDeviceList.1");
        list.Set(u"DeviceType", model);
        return list;
    }
    // The server's channels, as the host pushes them, then its signal that the push is complete.
    static void Push(rig::Instance& c, bool networkChannels = true) {
        tv::server::Server& server = tv::server::Server::Instance();
        c.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
            const auto channel = server.ChannelAt(i);
            const auto type = static_cast<std::int32_t>(channel->Spec().type);
            if (!networkChannels && type >= 6) continue;
            c.Call(u"fillChannels", {channel->Id(), channel->Spec().name, channel->Spec().unit, 50.0f, 0.1f, type});
        }
        c.Call(u"applyChannels");
    }
    static QString Text(const rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr && sent->typed && sent->typed->Text() != nullptr ? *sent->typed->Text() : u"<none>"_qs;
    }
};

TEST_F(DeviceListTest, APushSendsTheChannelsAndSerialsOfTheModelInTableOrder) {
    sim_->AddDevice({.type = 3, .serial = 0xbeef, .model = "7010", .board = 1, .node = 7, .channels = 1});
    rig::Instance& list = List(u"7010"_qs);
    Push(list);
    EXPECT_EQ(Text(list, kChannels),
              u"jov7070 4097 JOV7010 (1) 0;jov7070 4097 JOV7010 (1) 1;jov7174 4098 JOV7010 (7) 0;"_qs);
    EXPECT_EQ(Text(list, kSerials), u"123400005678;beef;"_qs);
    EXPECT_EQ(list.Last(kChannels)->label, list.Get(u"Caption")->ToText());
}

TEST_F(DeviceListTest, DevicesWhoseChannelsTheHostLacksAreLeftOut) {
    rig::Instance& list = List(u"7021"_qs);
    Push(list, false);
    EXPECT_EQ(Text(list, kChannels), QString());
    EXPECT_EQ(Text(list, kSerials), QString());
    // Another model changes nothing until the run; then the outputs follow at once.
    Push(list);
    list.Set(u"DeviceType", u"7060"_qs);
    EXPECT_EQ(Text(list, kSerials), u"200100000021;"_qs);
    rig_.Run(true);
    EXPECT_EQ(Text(list, kSerials), u"300000000014;"_qs);
    list.Set(u"DeviceType", u"7052"_qs);
    EXPECT_EQ(Text(list, kChannels), u"jov7070 4097 JOV7052 (4) 0;"_qs);
}

TEST_F(DeviceListTest, AnUnknownModelSelectsTheStrainGauge) {
    rig::Instance& list = List(u"7140"_qs);
    EXPECT_EQ(list.Get(u"DeviceType")->ToText(), u"7010"_qs);
    list.Set(u"DeviceType", u"440"_qs);
    EXPECT_EQ(rig_.SaveAndOpen(list).Get(u"DeviceType")->ToText(), u"440"_qs);
}

TEST_F(DeviceListTest, WithoutTheDeviceServerTheListIsEmptyAndFillsLater) {
    sim_.reset();
    rig::Instance& list = List(u"7010"_qs);
    Push(list);
    EXPECT_EQ(Text(list, kSerials), QString());
    sim_ = std::make_unique<Sim>();
    rig_.Wait(sensors::AreaView::kRetryMs);
    Push(list);
    EXPECT_EQ(Text(list, kSerials), u"123400005678;"_qs);
}

}  // namespace
}  // namespace sensors_test
