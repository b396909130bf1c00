// The reader and its slots: block timing and sizing, and a reader on a real server channel under the stepped clock,
// with the handshake, a hold around a change, a lost channel, and the channel's time rounded; the dates that records
// make of server times.
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/sensor_server.h"

#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/window.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>

namespace jov::detectors {
namespace {

TEST(BlockTiming, AlignsToSecondsTensAndSteps) {
    struct Case {
        BlockTiming timing;
        double t;
        bool addSecond;
        double next;
    };
    const Case cases[] = {
        {{.startMode = 0}, 35.7, false, 35.1},
        {{.startMode = 1}, 35.7, true, 36.0},
        {{.startMode = 2, .roundTo = 10}, 35.7, false, 20.0},
        {{.startMode = 2, .roundTo = 10}, 5.0, false, 0.0},
        {{.startMode = 1}, -101, false, 0.0},
        // Step mode: 7 s does not divide an hour, so whole seconds; 60 s gives whole minutes plus the duration.
        {{.wholeSecond = false, .duration = 0.5, .alignStep = 7}, 100.3, false, 100.5},
        {{.wholeSecond = false, .duration = 0.5, .alignStep = 60}, 130.3, false, 120.5},
    };
    for (const Case& c : cases) {
        BlockTiming timing = c.timing;
        AlignBlockTime(timing, c.t, c.addSecond);
        EXPECT_NEAR(timing.next, c.next, 1e-9) << c.t;
    }
}

TEST(BlockTiming, TenthsOfASecondSnapToTheNextSecondAfterTheTenth) {
    BlockTiming timing{.blocksPerSecond = 10, .startMode = 0};
    AlignBlockTime(timing, 7.3, false);
    std::vector<double> ends;
    for (int i = 0; i < 11; ++i) {
        ends.push_back(timing.next);
        AdvanceBlockTime(timing);
    }
    EXPECT_NEAR(ends[0], 7.1, 1e-9);
    EXPECT_NEAR(ends[8], 7.9, 1e-9);
    EXPECT_NEAR(ends[9], 8.0, 1e-9);
    EXPECT_NEAR(ends[10], 8.1, 1e-9);
}

// Each block once after an alignment in step mode, where the step is one second in C blocks: the alignment counts
// its first block as the second of its cycle, where a count from 0 would read the cycle's last block twice
// (docs/mends.md).
TEST(BlockTiming, StepModeReadsEachBlockOnceAfterAnAlignment) {
    struct Case {
        std::int32_t blocks;
        std::vector<double> ends;
    };
    const Case cases[] = {
        {4, {100.25, 100.5, 100.75, 101.0, 101.25, 101.5, 101.75, 102.0, 102.25}},
        {2, {100.5, 101.0, 101.5, 102.0, 102.5}},
        {1, {101.0, 102.0, 103.0}},
    };
    for (const Case& c : cases) {
        BlockTiming timing{
            .wholeSecond = false, .blocksPerSecond = c.blocks, .secondsStep = 1, .duration = 1.0 / c.blocks};
        AlignBlockTime(timing, 100.3, false);
        std::vector<double> ends;
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            ends.push_back(timing.next);
            AdvanceBlockTime(timing);
        }
        EXPECT_EQ(ends, c.ends) << c.blocks << " blocks a second";
    }
}

TEST(ChannelSlot, BlockLengthsRoundUpOnlyForLowRates) {
    struct Case {
        float frequency;
        bool lowRate;
        std::int32_t max;
        std::int32_t length;
    };
    for (const Case& c : {Case{49.9f, true, 0, 5}, Case{50.0f, false, 0, 5}, Case{50.4f, false, 0, 5},
                          Case{25000, false, 1000, 1000}, Case{-101, false, 0, 0}}) {
        ChannelSlot slot;
        slot.frequency = c.frequency;
        slot.lowRate = c.lowRate;
        slot.maxBlockLength = c.max;
        ASSERT_TRUE(SetSlotBlockSize(slot));
        EXPECT_EQ(slot.blockLength, c.length) << c.frequency;
        EXPECT_GE(slot.buffer.Floats().size(), static_cast<std::size_t>(c.length));
    }
}

struct Owner final : tv::Window {
    std::vector<std::pair<tv::Message, tv::LParam>> got;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message >= kBlockResult && message <= kCalculationDone) got.emplace_back(message, lParam);
        return tv::Window::WindowProc(message, wParam, lParam);
    }
    int Count(tv::Message message) const {
        return static_cast<int>(std::count_if(got.begin(), got.end(), [&](auto& g) { return g.first == message; }));
    }
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tv::Clock::SetManual(true);
        tv::server::Server::Instance().Reset();
        tv::Clock::Advance(0);
        ASSERT_TRUE(owner.CreateWindowAs(nullptr, 1, {}, false));
        ASSERT_TRUE(server.Create(&owner, nullptr, 1700));
        tv::server::ChannelSpec spec;
        spec.name = QStringLiteral("Line-1S");
        spec.rate = 100;
        id = tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone({.frequency = 1}));
        channel = tv::server::Server::Instance().PositionOf(id);
        tv::Clock::Advance(0);
    }
    void TearDown() override {
        reader.Stop();
        server.Destroy();
        owner.DestroyWindow();
    }
    Owner owner;
    tv::CDOstrel server;
    std::int32_t id = 0;
    std::int32_t channel = -1;
    std::atomic<int> blocks{0};
    std::atomic<std::int32_t> lastResult{-1};
    CThreadOstrelmultiSelf reader;  // last: stopped before what its routine touches
};

TEST_F(ReaderTest, OneBlockAtATimeUntilTheOwnerHasUsedIt) {
    ASSERT_TRUE(reader.Create(QStringLiteral("reader"), owner.Handle(), &server, 1, [this](const BlockCall& call) {
        lastResult = call.slot.lastResult;
        return ++blocks;
    }));
    EXPECT_TRUE(reader.IsPaused()) << "made, it waits for its first resume";
    EXPECT_FALSE(reader.IsRunning());
    ASSERT_TRUE(reader.SetChannel(channel));
    ChannelSlot& slot = reader.Slot(0);
    EXPECT_EQ(slot.id, id);
    EXPECT_EQ(slot.blockLength, 10);  // 0.1 s at 100 Hz
    reader.SetTime();
    ASSERT_EQ(reader.Resume(), 0);
    tv::Clock::Advance(2000);
    // Two seconds hold many blocks, but the first result was never used.
    EXPECT_EQ(owner.Count(kBlockResult), 1);
    EXPECT_EQ(blocks.load(), 1);
    EXPECT_EQ(lastResult.load(), 0);
    // The owner's use lets the waiting reader go at once, without a step of the clock.
    reader.SetConsumed();
    tv::Clock::Advance(0);
    EXPECT_EQ(owner.Count(kBlockResult), 2);
    EXPECT_EQ(blocks.load(), 2);
    EXPECT_TRUE(reader.ResultPending());
    // Each handled result lets one more go, until the reader has caught up with the channel: the clock stands at
    // 2.0 s + 31 x 20 ms = 2.62 s, so the blocks that end at 0.1 s, 0.2 s, ... 2.6 s; the rounds after the 26th find
    // no complete block.
    for (int i = 0; i < 31; ++i) {
        reader.SetConsumed();
        tv::Clock::Advance(20);
    }
    EXPECT_EQ(blocks.load(), 26);
    EXPECT_TRUE(reader.ResultPending());

    // While held, no block is read however often the owner would have let one go.
    reader.Hold();
    tv::Clock::Advance(500);
    EXPECT_EQ(blocks.load(), 26);
    reader.SetConsumed();
    tv::Clock::Advance(20);
    EXPECT_EQ(blocks.load(), 27);

    // A pause ends the wait for the owner; the result stays pending until the owner uses it.
    reader.RequestPause();
    tv::Clock::Advance(200);
    EXPECT_TRUE(reader.IsPaused());
    EXPECT_TRUE(reader.ResultPending());
    reader.SetConsumed();
    EXPECT_FALSE(reader.ResultPending());
    tv::Clock::Advance(500);
    EXPECT_EQ(blocks.load(), 27) << "paused";
    ASSERT_EQ(reader.Resume(), 0);
    tv::Clock::Advance(20);
    EXPECT_EQ(blocks.load(), 28);
}

// A block read at a time ends with the sample of that time: the detectors date a window's first sample n - 1
// periods before its newest, not n (docs/mends.md).
TEST_F(ReaderTest, ABlockEndsWithTheSampleOfItsTime) {
    tv::Clock::Advance(3000);
    constexpr int n = 50;
    const double t = 2.5;
    const tv::ArrayView block = tv::ArrayView::NewFloats(n);
    ASSERT_EQ(server.GetData(channel, 0, t, n, block), 0);
    const tv::server::Tone tone{.frequency = 1};
    for (int i = 0; i < n; i += 7)
        EXPECT_NEAR(block.Floats()[static_cast<std::size_t>(i)], tone.At(SampleTime(t, n - 1 - i, 100)), 1e-6) << i;
    EXPECT_NEAR(block.Floats()[0], tone.At(2.01), 1e-6);
}

TEST_F(ReaderTest, TheChannelTimeGetsHalfAStepAndIsCutTowardsZero) {
    ASSERT_TRUE(
        reader.Create(QStringLiteral("reader"), owner.Handle(), &server, 1, [](const BlockCall&) { return 0; }));
    tv::Clock::Advance(2570);                // the channel's newest sample lies at 2.57 s
    constexpr std::int32_t kNoChannel = 99;  // its time is the server's -1
    const struct {
        std::int32_t channel;
        int kind;
        double time;
    } cases[] = {{channel, 0, 2.6},     {channel, 1, 3},    {channel, 2, 0},
                 {kNoChannel, 0, -0.9}, {kNoChannel, 1, 0}, {kNoChannel, 2, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(reader.ReadChannelTime(c.channel, c.kind), c.time, 1e-9) << c.channel << " " << c.kind;
}

// A server that started at 10:15:07.750 dates its time 0.25 s at 10:15:07.25, as the server time's texts do, not
// at 10:15:08.
TEST_F(ReaderTest, ServerTimesDateFromTheStartInWholeSeconds) {
    const QDateTime start(QDate(2026, 12, 29), QTime(10, 15, 7, 750));
    tv::Clock::SetManualWallTime(start);
    tv::server::Server::Instance().Reset();
    ASSERT_NEAR(server.GetServerStartTime(), static_cast<double>(start.toMSecsSinceEpoch()) / 1000.0, 1e-6);
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(start.date()));
    EXPECT_NEAR(ServerTimeToDate(server, 0.25), days + (10 * 3600 + 15 * 60 + 7.25) / 86400.0, 1e-5 / 86400);
}

TEST_F(ReaderTest, AReaderStoppedBeforeItRanHasEnded) {
    EXPECT_FALSE(reader.IsPaused()) << "not made yet";
    ASSERT_TRUE(reader.Create({}, owner.Handle(), &server, 1, [](const BlockCall&) { return kPostNothing; }));
    EXPECT_TRUE(reader.IsPaused());
    EXPECT_EQ(reader.Stop(), 0) << "its thread had not ended: it ends now";
    EXPECT_FALSE(reader.IsPaused());
    EXPECT_EQ(reader.Resume(), -1);
    EXPECT_EQ(reader.Stop(), 1) << "ended already";
}

TEST_F(ReaderTest, ALostChannelEndsTheReaderWithOneMessage) {
    ASSERT_TRUE(reader.Create({}, owner.Handle(), &server, 1, [](const BlockCall&) { return kPostNothing; }));
    ASSERT_TRUE(reader.SetChannel(channel));
    reader.SetTime();
    ASSERT_EQ(reader.Resume(), 0);
    tv::Clock::Advance(200);
    EXPECT_TRUE(reader.IsRunning());
    // The channel goes and the list holds nothing at its place.
    tv::server::Server::Instance().SetSimulatedDevice(false);
    tv::server::Server::Instance().RemoveChannel(id);
    tv::Clock::Advance(100);
    EXPECT_EQ(owner.Count(kChannelGone), 1);
    EXPECT_TRUE(reader.Ended());
    EXPECT_EQ(reader.Resume(), -1);
    EXPECT_EQ(reader.Stop(), 1);
}

TEST_F(ReaderTest, SlotsFollowTheirChannelWhenTheListMoves) {
    ASSERT_TRUE(reader.Create({}, owner.Handle(), &server, 1, [](const BlockCall&) { return kPostNothing; }));
    ASSERT_TRUE(reader.SetChannel(channel));
    EXPECT_FALSE(reader.RefreshChannels());
    tv::server::Server::Instance().SetSimulatedDevice(false);  // the channels before it go
    tv::Clock::Advance(0);
    EXPECT_TRUE(reader.RefreshChannels());
    EXPECT_EQ(reader.Slot(0).channel, tv::server::Server::Instance().PositionOf(id));
    EXPECT_EQ(FindChannelById(server, id), reader.Slot(0).channel);
    EXPECT_EQ(FindChannelById(server, 12345), -1);
    EXPECT_FALSE(reader.SetChannel(99));
    EXPECT_FALSE(reader.Slot(0).found);
}

TEST_F(ReaderTest, ACalculationRunsOncePerResumeAndReportsItsResult) {
    std::atomic<int> sign{1};
    CThreadCalc calc;
    EXPECT_FALSE(calc.Create({}, owner.Handle(), nullptr));
    ASSERT_TRUE(calc.Create(QStringLiteral("calc"), owner.Handle(), [&](std::stop_token) { return 7 * sign; }));
    // A step of the clock waits for the calculation it let go and delivers its message.
    ASSERT_TRUE(calc.Resume());
    tv::Clock::Advance(0);
    EXPECT_FALSE(calc.IsRunning());
    EXPECT_EQ(owner.Count(kCalculationDone), 1);
    sign = -1;
    ASSERT_TRUE(calc.Resume());
    tv::Clock::Advance(0);
    EXPECT_FALSE(calc.IsRunning());
    EXPECT_EQ(owner.Count(kCalculationDone), 1);
    EXPECT_EQ(owner.Count(kCalculationFailed), 1);
    calc.Stop();
}

}  // namespace
}  // namespace jov::detectors
