// The listener: the sample path on the block it would play (clamping, gain, volume, a level of 0, decimation), the
// settings as properties and pins, the blocks it plays of a channel, and playback that runs, stops and closes cleanly
// on a machine without a sound device, with one or several listeners, and while the channel list changes under the
// chosen channel.
#include "tests/components/channels/channels_fixture.h"
#include "tests/support/threads.h"

#include "components/channels/JOVListener/sound_block.h"
#include "platform/sound/sound.h"
#include "tests/support/failure_log.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <algorithm>
#include <mutex>
#include <optional>

namespace channels_test {
namespace {

namespace ls = jov::channels::listener;

constexpr std::int32_t kVolumePin = 2, kGainPin = 3, kOnOffPin = 4;

struct BlockCase {
    const char* what;
    std::vector<float> in;
    std::int32_t step;
    double maxLevel;
    std::int32_t volumeWord;
    double gain;
    std::vector<std::int16_t> out;
};

// The volume word 32768 has no loudness factor, so a sample of one maximum level gives 32768 before clamping, and one
// of minus that level gives -32768, a 16-bit value that plays unclamped.
TEST(ListenerBlock, ScalesClampsAndDecimatesTheChannelSamples) {
    const double tenDb = ls::GainOf(10);
    for (const BlockCase& c : {
             BlockCase{"in range", {0.5f, -0.25f, 0}, 1, 1, 32768, 1, {16384, -8192, 0}},
             BlockCase{"full scale clamps, no wrap", {1, -1, 2, -2}, 1, 1, 32768, 1, {32767, -32768, 32767, -32767}},
             BlockCase{"the level divides", {5, -2.5f}, 1, 10, 32768, 1, {16384, -8192}},
             BlockCase{"gain of 10 dB", {0.01f, -0.02f}, 1, 1, 32768, tenDb, {3276, -6553}},
             BlockCase{"volume 0", {1, -1}, 1, 1, 0, 1, {0, 0}},
             BlockCase{"level 0 is silence", {1, -1}, 1, 0, 32768, 1, {0, 0}},
             BlockCase{"a sample that is not a number", {NAN, 0.5f}, 1, 1, 32768, 1, {0, 16384}},
             BlockCase{"every second sample", {0.5f, 1, -0.5f, 1, 0.25f, 1}, 2, 1, 32768, 1, {16384, -16384, 8192}},
         }) {
        std::vector<std::int16_t> out(c.out.size(), 99);
        ls::MakeBlock(c.in, c.step, c.maxLevel, c.volumeWord, c.gain, out);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(ListenerBlock, VolumeAboveHalfAddsTheLoudnessFactor) {
    EXPECT_DOUBLE_EQ(ls::LoudnessFactor(ls::VolumeWord(50)), 1);
    EXPECT_DOUBLE_EQ(ls::LoudnessFactor(ls::VolumeWord(10)), 1);
    EXPECT_DOUBLE_EQ(ls::LoudnessFactor(ls::VolumeWord(100)), 1000 * std::pow(32769.0 / 32768, 4));
    EXPECT_DOUBLE_EQ(ls::LoudnessFactor(ls::VolumeWord(75)), 1000 * std::pow(16385.0 / 32768, 4));
    EXPECT_DOUBLE_EQ(ls::LoudnessFactor(ls::VolumeWord(51)), 1) << "a factor below 1 is raised to 1";
}

struct ShapeCase {
    double frequency;
    ls::Shape shape;
};

TEST(ListenerBlock, ChannelsAbove40kHzAreDecimatedTowards25kHz) {
    for (const ShapeCase& c : {
             ShapeCase{25000, {2500, 1, 2500, 25000}},
             ShapeCase{40000, {4000, 1, 4000, 40000}},
             ShapeCase{50000, {5000, 2, 2500, 25000}},
             ShapeCase{100000, {10000, 4, 2500, 25000}},
             ShapeCase{1024, {102, 1, 102, 1024}},
         }) {
        const ls::Shape s = ls::ShapeOf(c.frequency, c.frequency);
        EXPECT_EQ(s.n, c.shape.n) << c.frequency;
        EXPECT_EQ(s.step, c.shape.step) << c.frequency;
        EXPECT_EQ(s.m, c.shape.m) << c.frequency;
        EXPECT_EQ(s.rate, c.shape.rate) << c.frequency;
        EXPECT_TRUE(s.Playable());
    }
    for (const double bad : {0.0, -101.0, 5.0, 1e9})
        EXPECT_FALSE(ls::ShapeOf(bad, bad).Playable()) << bad;
}

class ListenerTest : public ChannelsTest {
protected:
    rig::Instance& Listener() {
        rig::Instance& c = Make("JOV.Listener.1");
        PushChannels(c);
        return c;
    }
    static float Number(rig::Instance& c, QStringView name) { return c.Get(name)->ToFloat().value_or(-1e9f); }
    // Steps the clock by a block's length at a time; the playback thread makes its passes in each step.
    void Play(int blocks) {
        for (int i = 0; i < blocks; ++i)
            rig_.Wait(100);
    }
};

TEST_F(ListenerTest, SettingsAreClampedAndSharedByEveryListener) {
    rig::Instance& a = Listener();
    EXPECT_FLOAT_EQ(Number(a, u"Volume"), 50);
    EXPECT_FLOAT_EQ(Number(a, u"Gain"), 0);
    EXPECT_FALSE(a.Get(u"Activate")->ToBool().value_or(true));
    rig::Instance& b = Listener();
    a.Set(u"Volume", 150.0f);
    EXPECT_FLOAT_EQ(Number(b, u"Volume"), 100);
    a.Set(u"Volume", -3.0f);
    EXPECT_FLOAT_EQ(Number(b, u"Volume"), 0);
    a.Set(u"Gain", -80.0f);
    EXPECT_NEAR(Number(b, u"Gain"), -50, 1e-4);
    b.Set(u"Gain", 20.0f);
    EXPECT_NEAR(Number(a, u"Gain"), 20, 1e-4);
    a.Send(kVolumePin, 25);
    EXPECT_FLOAT_EQ(Number(b, u"Volume"), 25);
    a.Send(kGainPin, 200);
    EXPECT_NEAR(Number(b, u"Gain"), 100, 1e-4);
    a.SendInt(kOnOffPin, 0x101);  // the lowest byte counts
    EXPECT_TRUE(b.Get(u"Activate")->ToBool().value_or(false));
    a.SendInt(kOnOffPin, 0x100);
    EXPECT_FALSE(b.Get(u"Activate")->ToBool().value_or(true));
}

TEST_F(ListenerTest, PlaysRunsStopsAndClosesWithoutASoundDevice) {
    const rig::FailureLog failures;
    rig_.Wait(1000);
    rig::Instance& c = Listener();
    rig::Instance& other = Listener();
    Choose(c, kToneName, toneId_);
    c.SendInt(kOnOffPin, 1);
    rig_.Run(true);
    Play(10);
    // That nothing is heard is recorded once, by the library, however many listeners are switched on.
    other.SendInt(kOnOffPin, 1);
    rig_.Run(false);
    rig_.Run(true);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_EQ(failures.Count(c, "канал не слышен: нет устройства вывода звука") +
                      failures.Count(other, "канал не слышен: нет устройства вывода звука"),
                  1);
    }
    c.Set(u"Volume", 100.0f);
    Choose(c, QStringLiteral("Нет такого канала"), 0);  // no channel: it idles
    Play(3);
    Choose(c, server_.GetChannelName(1), 0);  // a simulated channel, by its name
    Play(5);
    // The channel list changes under a chosen channel: renumbered, then gone.
    Choose(c, kToneName, toneId_);
    Play(2);
    std::int32_t noise = 0;
    server_.GetChannelId(2, noise);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(noise));
    Play(3);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(toneId_));
    Play(3);
    rig_.Run(false);
    Play(2);
    rig_.Destroy(&c);
}

// What is played of the test tone (1 Hz, amplitude 1, level 10, 1024 Hz): blocks of 102 samples at the channel's
// rate, the sine scaled by 32768 / 10 at 50 % and 0 dB, each block going on where the last one ended (a block played
// twice, or one left out, would jump by hundreds), and clamped at 32767 at 100 %, where the loudness factor is 1000.
TEST_F(ListenerTest, ThePlayedBlocksAreTheChannelScaledAndInOrder) {
    std::mutex mutex;
    std::vector<std::vector<std::int16_t>> blocks;
    std::vector<std::int32_t> rates;
    std::optional<tv::StreamWatch> watch(std::in_place, [&](std::span<const std::int16_t> block, std::int32_t rate) {
        std::lock_guard lock(mutex);
        blocks.emplace_back(block.begin(), block.end());
        rates.push_back(rate);
    });
    rig_.Wait(1000);
    rig::Instance& c = Listener();
    Choose(c, kToneName, toneId_);
    c.SendInt(kOnOffPin, 1);
    rig_.Run(true);
    Play(20);
    {
        std::lock_guard lock(mutex);
        ASSERT_GE(blocks.size(), 15u);
        EXPECT_EQ(rates.back(), 1024);
        int loudest = 0, widestStep = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            ASSERT_EQ(blocks[b].size(), 102u) << b;
            for (std::size_t i = 0; i < blocks[b].size(); ++i) {
                loudest = std::max(loudest, std::abs(int{blocks[b][i]}));
                const int previous = i > 0 ? blocks[b][i - 1] : b > 0 ? blocks[b - 1].back() : blocks[b][0];
                widestStep = std::max(widestStep, std::abs(blocks[b][i] - previous));
            }
        }
        EXPECT_NEAR(loudest, 3276, 3);  // 1 / 10 x 32768, truncated
        EXPECT_LT(widestStep, 60);      // 2 pi x 3277 / 1024 = 20 a sample, 40 over a sample left out
        blocks.clear();
    }
    c.Set(u"Volume", 100.0f);
    Play(20);
    watch.reset();
    ASSERT_GE(blocks.size(), 15u);
    int loudest = 0;
    for (const auto& block : blocks)
        for (const std::int16_t x : block)
            loudest = std::max(loudest, std::abs(int{x}));
    EXPECT_EQ(loudest, 32767);
    rig_.Run(false);
    rig_.Destroy(&c);
}

// A block that cannot be read plays as silence, not as the block before it once more: here the blocks that the tone's
// history no longer holds once its device has stood for 0.3 s and started again (its history begins anew then). The
// tone read whole never gives a block of zeros.
TEST_F(ListenerTest, ABlockThatCannotBeReadPlaysAsSilence) {
    std::mutex mutex;
    std::vector<std::vector<std::int16_t>> blocks;
    std::optional<tv::StreamWatch> watch(std::in_place, [&](std::span<const std::int16_t> block, std::int32_t) {
        std::lock_guard lock(mutex);
        blocks.emplace_back(block.begin(), block.end());
    });
    const auto silent = [](const std::vector<std::int16_t>& block) {
        return std::all_of(block.begin(), block.end(), [](std::int16_t x) { return x == 0; });
    };
    rig_.Wait(1000);
    rig::Instance& c = Listener();
    Choose(c, kToneName, toneId_);
    c.SendInt(kOnOffPin, 1);
    rig_.Run(true);
    Play(10);
    tv::server::Server& server = tv::server::Server::Instance();
    const std::int32_t device = server.DevicePosition(1, tv::server::kTestDeviceType);
    ASSERT_GE(device, 0);
    std::size_t played = 0;
    {
        std::lock_guard lock(mutex);
        ASSERT_GE(blocks.size(), 5u);
        EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), silent), 0);
        played = blocks.size();
    }
    ASSERT_TRUE(server.StopDevice(device));
    Play(3);
    ASSERT_TRUE(server.StartDevice(device));
    Play(10);
    watch.reset();
    ASSERT_GT(blocks.size(), played);
    EXPECT_GE(std::count_if(blocks.begin() + static_cast<std::ptrdiff_t>(played), blocks.end(), silent), 1);
    EXPECT_FALSE(silent(blocks.back())) << "the tone is heard again once its history holds the block";
    rig_.Run(false);
    rig_.Destroy(&c);
}

// The first listener's close leaves the others playing; the last one's stops the thread, and a new listener starts
// it again.
TEST_F(ListenerTest, ListenersComeAndGoWhilePlaying) {
    rig_.Wait(1000);
    rig::Instance& first = Listener();
    rig::Instance& second = Listener();
    Choose(second, kToneName, toneId_);
    second.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    Play(3);
    rig_.Destroy(&first);
    Play(3);
    const qsizetype playing = rig::Threads();
    rig_.Destroy(&second);
    EXPECT_EQ(rig::Threads(), playing - 1) << "the last listener joins the playback thread";
    rig::Instance& third = Listener();
    EXPECT_EQ(rig::Threads(), playing);
    Choose(third, kToneName, toneId_);
    third.Set(u"Activate", tv::VBool(true));
    rig_.Run(true);
    Play(3);
    rig_.Destroy(&third);
    EXPECT_EQ(rig::Threads(), playing - 1);
}

}  // namespace
}  // namespace channels_test
