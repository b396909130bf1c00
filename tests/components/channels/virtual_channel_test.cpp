// The virtual channel: scalars stretched over a block, an array written out block by block and then zeros, and the
// whole road from a value written into the channel to the instantaneous value that reads it back.
#include "tests/components/channels/channels_fixture.h"
#include "tests/support/failure_log.h"

namespace channels_test {
namespace {

constexpr std::int32_t kIn = 1, kChannelOut = 2;

class VirtualChannelTest : public ChannelsTest {
protected:
    // A channel of 100 Hz: blocks of 10 samples every 0.1 s of the master channel's time.
    rig::Instance& Virtual(const QString& name) {
        rig::Instance& c = Make("JOV.VirtualChannel.1");
        c.Set(u"Name", name);
        c.Set(u"Frequency", 100.0f);
        rig_.Run(true);
        return c;
    }
    std::int32_t PositionOf(const QString& name) {
        for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i)
            if (server_.GetChannelName(i) == name) return i;
        return -1;
    }
    // The channel's samples that end at `time`.
    std::vector<float> Read(std::int32_t position, double time, std::int32_t count) {
        tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
        if (server_.GetData(position, 0, time, count, buffer) != 0) return {};
        const auto values = buffer.Floats();
        return {values.begin(), values.end()};
    }
};

TEST_F(VirtualChannelTest, AValueWrittenComesBackThroughTheInstantaneousValue) {
    rig_.Wait(2000);
    rig::Instance& channel = Virtual(QStringLiteral("Вирт"));
    rig::Instance& value = Make("JOV.TimeValue.1");
    PushChannels(value);
    rig_.Connect(channel, kChannelOut, value, 1);
    rig_.Run(true);  // the channel announces its name on its output
    for (int i = 0; i < 10; ++i)
        channel.Send(kIn, static_cast<float>(i));
    rig_.Wait(1500);
    // The first block ends at the first whole second after the inputs began: 3 s, sample k at 2.91 + k / 100.
    value.Send(2, 2.95f);
    ASSERT_NE(value.Last(3), nullptr);
    EXPECT_EQ(value.Last(3)->AsFloat(), 4.0f);
}

TEST_F(VirtualChannelTest, ScalarsAreStretchedOverTheBlock) {
    rig_.Wait(2000);
    rig::Instance& channel = Virtual(QStringLiteral("Вирт"));
    for (int i = 0; i < 30; ++i)
        channel.Send(kIn, static_cast<float>(i));
    rig_.Wait(1100);
    EXPECT_THAT(Read(PositionOf(QStringLiteral("Вирт")), 3.0, 10),
                ::testing::ElementsAre(0, 2, 5, 8, 10, 13, 16, 19, 21, 24));
}

// 25 samples in blocks of 10: 10, 10, then 5 and 5 zeros, then whole blocks of zeros.
TEST_F(VirtualChannelTest, AnArrayIsWrittenOutAndThenZeros) {
    rig_.Wait(2000);
    rig::Instance& channel = Virtual(QStringLiteral("Массив"));
    std::vector<float> samples(25);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i + 1);
    channel.SendFloats(kIn, samples);
    rig_.Wait(1500);
    const std::vector<float> written = Read(PositionOf(QStringLiteral("Массив")), 3.4, 50);
    ASSERT_EQ(written.size(), 50u);
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], i < 25 ? static_cast<float>(i + 1) : 0.0f) << i;
}

// A channel taken away under the component refuses every block: recorded once, not at every block.
TEST_F(VirtualChannelTest, ARefusedWriteIsRecordedOnce) {
    const rig::FailureLog failures;
    const QString refused = QStringLiteral("отсчёты не записаны в виртуальный канал");
    rig_.Wait(2000);
    rig::Instance& channel = Virtual(QStringLiteral("Отнятый"));
    channel.Send(kIn, 1.0f);
    rig_.Wait(1500);
    EXPECT_EQ(failures.Count(channel, refused), 0);
    std::int32_t id = 0;
    ASSERT_EQ(server_.GetChannelId(PositionOf(QStringLiteral("Отнятый")), id), 0);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(id));
    for (int i = 0; i < 10; ++i) {
        channel.Send(kIn, 2.0f);
        rig_.Wait(200);
    }
    EXPECT_EQ(failures.Count(channel, refused), 1);
}

TEST_F(VirtualChannelTest, ClosingRemovesTheChannel) {
    rig::Instance& channel = Virtual(QStringLiteral("Временный"));
    ASSERT_GE(PositionOf(QStringLiteral("Временный")), 0);
    channel.Send(kIn, 1.0f);
    rig_.Destroy(&channel);
    rig_.Wait(200);
    EXPECT_EQ(PositionOf(QStringLiteral("Временный")), -1);
}

}  // namespace
}  // namespace channels_test
