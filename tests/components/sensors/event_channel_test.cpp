// The event channel on the rig against the simulated event sensor: its pins by count and switches, the catch-up at
// run start, new events in order, a count the ring cannot fill, a reset that starts from the oldest event, and the
// sensor's event window.
#include "tests/components/sensors/sensors_fixture.h"

#include "suite/server/source.h"

#include <QDateTime>

namespace sensors_test {
namespace {

class EventChannelTest : public SensorsTest {
protected:
    rig::Instance& Channel(float count, bool status) {
        rig::Instance& c = rig_.Make(u"JOV.7000EC.1");
        c.Set(u"Serial number", u"a00000001002"_qs);
        c.Set(u"Node", 7.0f);  // node index 6
        c.Set(u"Quan", count);
        c.Set(u"ChannelsStatus", tv::VBool(status));
        return c;
    }
    void Event(std::uint32_t seconds, float a, float b) {
        sim_->AddEvent(Sim::kEventSerial, seconds, 250000, {a, b, 0});
    }
    static std::vector<float> Values(const rig::Instance& c, std::int32_t pin) {
        std::vector<float> v;
        for (const rig::Sent& s : c.SentOn(pin))
            v.push_back(s.AsFloat());
        return v;
    }
};

TEST_F(EventChannelTest, ThePinsFollowTheCountAndTheSwitches) {
    rig::Instance& c = Channel(2, true);
    std::vector<std::int32_t> numbers;
    for (const rig::PublishedPin& p : c.Pins())
        if (p.side == jov::PinSide::Right) numbers.push_back(p.number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(c.Get(u"Height")->ToInt32(), 116);
    c.Set(u"WinSignal", tv::VBool(true));
    EXPECT_EQ(c.Get(u"Height")->ToInt32(), 16 * 8 + 20);
}

TEST_F(EventChannelTest, TheRunStartSendsTheLastRecordedEventsAndThenEachNewOne) {
    for (std::uint32_t n = 0; n < 10; ++n)
        Event(1000 + n, static_cast<float>(n), -static_cast<float>(n));
    rig::Instance& c = Channel(2, true);
    c.Set(u"NumPrevEvents", 3);
    rig_.Run(true);
    EXPECT_EQ(Values(c, 5), (std::vector<float>{1007, 1008, 1009}));
    Event(1100, 10, -10);
    Event(1101, 11, -11);
    rig_.Wait(40);
    EXPECT_EQ(Values(c, 6), (std::vector<float>{7, 8, 9, 10, 11}));
    EXPECT_EQ(Values(c, 8).back(), -11.0f);
    EXPECT_EQ(c.Last(7)->AsInt(), 0);  // the ring's status bytes
    EXPECT_EQ(c.Last(9)->AsInt(), 1);
    const QString date = QDateTime::fromSecsSinceEpoch(1101).toString(u"yyyy_MM_dd HH_mm_ss"_qs);
    EXPECT_EQ(c.Last(4)->label, date + u" 0.250000"_qs);
}

TEST_F(EventChannelTest, MoreChannelsThanTheRingHoldsSendNoEvent) {
    rig::Instance& c = Channel(4, false);
    rig_.Run(true);
    Event(1700000000, 1, 2);
    rig_.Wait(40);
    EXPECT_TRUE(c.SentOn(5).empty());
}

TEST_F(EventChannelTest, ANewSerialStartsAgainAtTheOldestEventInTheRing) {
    for (std::uint32_t n = 0; n < 20005; ++n)
        Event(n, static_cast<float>(n), 0);  // the ring has wrapped: the oldest is 5
    rig::Instance& c = Channel(1, false);
    rig_.Run(true);
    c.ClearSent();
    c.Set(u"Serial number", u"0xA00000001002"_qs);
    rig_.Wait(20);
    const std::vector<float> values = Values(c, 5);
    ASSERT_EQ(values.size(), 20000u);
    EXPECT_EQ(values.front(), 5.0f);
    EXPECT_EQ(values.back(), 20004.0f);
}

TEST_F(EventChannelTest, TheEventWindowGoesOutWithItsTimeOnceTheServerHasOne) {
    // The sensor's channels give way to one of pulses: 0 for half a second, then 1, so the first rise comes at
    // sample 500 and its window (200 samples before it, 800 from it) is whole at 1.3 s.
    tv::server::Server& server = tv::server::Server::Instance();
    const std::int32_t base = sensors::MakeDeviceChannelId(12, Sim::kEventSerial, 0);
    std::vector<std::int32_t> old;
    for (std::int32_t i = 0; i < server.ChannelCount(); ++i)
        if (const auto ch = server.ChannelAt(i); ch != nullptr && (ch->Id() & ~0xFF) == base) old.push_back(ch->Id());
    ASSERT_FALSE(old.empty());
    const auto word = static_cast<std::uint32_t>(base);  // the serial's CRC above the server's type code
    const std::int32_t device =
        server.DevicePosition(static_cast<std::int32_t>(word >> 16), static_cast<std::int32_t>((word >> 8) & 0xFF));
    ASSERT_GE(device, 0);
    for (const std::int32_t id : old)
        ASSERT_TRUE(server.RemoveChannel(id));
    const std::int32_t id = server.AddChannel(device, {.name = u"окно"_qs, .rate = 1000, .eventLevel = 0.5f},
                                              tv::server::MakePulses({.period = 1, .width = 0.5, .high = 0, .low = 1}));
    ASSERT_NE(id, 0);
    rig::Instance& c = Channel(1, false);
    c.Set(u"WinSignal", tv::VBool(true));
    rig_.Wait(1000);
    EXPECT_TRUE(c.SentOn(5).empty());  // the server has no window yet: nothing goes out, not a window of zeros
    EXPECT_TRUE(c.SentOn(4).empty());
    rig_.Wait(1000);
    ASSERT_EQ(c.SentOn(5).size(), 1u);  // outside the run too
    std::vector<float> expected(1000, 0.0f);
    std::fill(expected.begin() + 200, expected.begin() + 700, 1.0f);
    EXPECT_EQ(c.Last(5)->Floats(), expected);
    std::int32_t position = -1;
    for (std::int32_t i = 0; i < server.ChannelCount(); ++i)
        if (server.ChannelAt(i)->Id() == id) position = i;
    const double time = server.ChannelAt(position)->LastEvent(server.NowMs()).time;
    const auto seconds = static_cast<std::int64_t>(time) + static_cast<std::int64_t>(server.StartTime());
    EXPECT_EQ(c.Last(4)->label, QDateTime::fromSecsSinceEpoch(seconds).toString(u"yyyy_MM_dd HH_mm_ss"_qs) +
                                    QString::asprintf(" %f", (time - std::trunc(time)) * 1000));
}

}  // namespace
}  // namespace sensors_test
