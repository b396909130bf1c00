// The moving average and the STA/LTA trigger against sums computed here by brute force, the warm-up, both end
// rules, and geometries that leave no room for the sums.
#include "components/detectors/common/sta_lta.h"
#include "components/detectors/common/moving_average.h"

#include "platform/window/post.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace jov::detectors {
namespace {

TEST(MovingAverage, GrowsFullAndShrinksAtTheEdges) {
    CMovingAverageFiltr filter;
    EXPECT_FALSE(filter.Filtration(std::vector<float>(10, 1.0f)));  // not ready
    filter.SetLength(4);                                            // made odd: 5
    ASSERT_EQ(filter.Length(), 5);
    const std::vector<float> x{1, 2, 4, 8, 16, 32};
    ASSERT_TRUE(filter.Filtration(x));
    // Brute force: the mean of x[i - 2 .. i + 2] clipped to the block.
    ASSERT_EQ(filter.Output().size(), x.size());
    for (int i = 0; i < 6; ++i) {
        const int first = std::max(0, i - 2), last = std::min(5, i + 2);
        const float mean = std::accumulate(x.begin() + first, x.begin() + last + 1, 0.0f) / (last - first + 1);
        EXPECT_FLOAT_EQ(filter.Output()[static_cast<std::size_t>(i)], mean) << i;
    }
    // A block no longer than the window leaves the output as it was.
    EXPECT_FALSE(filter.Filtration(std::vector<float>(5, 100.0f)));
    EXPECT_FLOAT_EQ(filter.Output()[0], 7.0f / 3.0f);
}

TEST(StaLta, CreateNeedsMultiplesOfTheBlockAndRoom) {
    CShiftBufferSTA_LTA channel;
    EXPECT_TRUE(channel.Create(50000, 50, 1000, 19000));
    EXPECT_FALSE(CShiftBufferSTA_LTA().Create(50000, 50, 1010, 19000));
    EXPECT_FALSE(CShiftBufferSTA_LTA().Create(50000, 50, 1000, 49000));
    EXPECT_FALSE(CShiftBufferSTA_LTA().Create(50, 50, 10, 20));
}

TEST(StaLta, RatiosAreOneThroughTheWarmUpThenTheMeansOfBothWindows) {
    constexpr int S = 40, B = 4, N1 = 4, N2 = 12;
    CShiftBufferSTA_LTA channel;
    ASSERT_TRUE(channel.Create(S, B, N1, N2));
    std::vector<float> history;
    int sample = 0;
    for (int block = 0; block < 12; ++block) {
        std::vector<float> x(B);
        for (float& v : x) {
            v = static_cast<float>(std::sin(0.7 * sample) * (1 + sample % 5)) - (sample % 3 == 0 ? 2.0f : 0.0f);
            history.push_back(v);
            ++sample;
        }
        ASSERT_TRUE(channel.Push(x));
        for (int i = 0; i < B; ++i) {
            const int n = block * B + i;  // sample index since the start
            const float ratio = channel.Ratios()[static_cast<std::size_t>(i)];
            if (n < N1 + N2) {
                EXPECT_EQ(ratio, 1.0f) << n;
                continue;
            }
            // The short window ends at n; the long one ends at its oldest sample.
            double sta = 0, lta = 0;
            for (int k = n - N1 + 1; k <= n; ++k)
                sta += std::fabs(history[static_cast<std::size_t>(k)]);
            for (int k = n - N1 - N2 + 2; k <= n - N1 + 1; ++k)
                lta += std::fabs(history[static_cast<std::size_t>(k)]);
            EXPECT_NEAR(ratio, (sta / N1) / (lta / N2), 1e-4) << n;
        }
    }
    // An all-zero long window gives 1, not a division by zero.
    channel.Reset();
    for (int block = 0; block < 12; ++block)
        channel.Push(std::vector<float>(B, 0.0f));
    EXPECT_EQ(channel.Ratios()[0], 1.0f);
}

TEST(StaLta, GeometriesWithoutRoomForTheSumsProcessNothing) {
    CDetectorShiftSTA_LTA detector;
    ASSERT_TRUE(detector.Create(1, 40, 4, 4, 12));
    const std::vector<float> block(4, 1.0f);
    const std::span<const float> blocks[] = {block};
    // Set one by one, as a project restores them: a long window that no longer fits.
    detector.SetLtaLength(40);
    EXPECT_EQ(detector.Process(blocks), 0);
    detector.SetBufferLength(60);
    EXPECT_EQ(detector.Process(blocks), 0);  // 4 + 40 + 4 - 1 = 47 <= 60 fits
    detector.SetBlockSize(0);
    EXPECT_EQ(detector.Process(blocks), 0);
    detector.SetBlockSize(4);
    // A short block, or a block too few, are refused.
    const std::vector<float> shortBlock(3, 1.0f);
    const std::span<const float> shortBlocks[] = {shortBlock};
    EXPECT_EQ(detector.Process(shortBlocks), 0);
    EXPECT_EQ(detector.Process({}), 0);
}

TEST(StaLta, ACapacityThatIsNoMultipleOfTheBlockShiftsEverySample) {
    SlidingWindow window;
    ASSERT_TRUE(window.Create(10, 4));
    window.Push(std::vector<float>{1, 2, 3, 4});
    window.Push(std::vector<float>{5, 6, 7, 8});
    window.Push(std::vector<float>{9, 10, 11, 12});
    const std::vector<float> expected{3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), window.Samples().begin()));
}

// A window that keeps the trigger's notifications.
struct Inbox final : tv::Window {
    struct Got {
        tv::Message message;
        tv::WParam wParam;
        tv::LParam lParam;
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> got;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == 1535 || message == 1536) got.push_back({message, wParam, lParam});
        return tv::Window::WindowProc(message, wParam, lParam);
    }
};

// Feeds one channel blocks of 4 samples of alternating sign.
struct Feeder {
    CDetectorShiftSTA_LTA detector;
    int Feed(float amplitude, int* transition = nullptr) {
        std::vector<float> block(4);
        for (float& v : block) {
            v = amplitude * (n % 2 == 0 ? 1.0f : -1.0f);
            ++n;
        }
        const std::span<const float> blocks[] = {block};
        return detector.Process(blocks, transition);
    }
    int n = 0;
};

TEST(StaLta, AnEventStartsAboveTheThresholdAndEndsByTheLogSumOrByLength) {
    Feeder quiet;
    ASSERT_TRUE(quiet.detector.Create(1, 40, 4, 4, 12));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(quiet.Feed(1), 0);
    int position = -1;
    EXPECT_EQ(quiet.Feed(10, &position), CDetectorShiftSTA_LTA::kStarted);
    EXPECT_TRUE(quiet.detector.Active());
    EXPECT_EQ(position, 40 - 4 + 0);  // the first loud sample lifts D to 10 at once
    // Back to quiet: D falls below 1.25 and the log sum cancels what it gained.
    int ended = 0;
    for (int i = 0; i < 4 && !ended; ++i)
        ended = quiet.Feed(1) == CDetectorShiftSTA_LTA::kEnded;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(quiet.detector.Active());

    // An event that never quiets ends after exactly N1 + N2 samples, told by a 1536 with 0 and 0; the next sample
    // starts another, so that block reports the start.
    Inbox inbox;
    ASSERT_TRUE(inbox.CreateWindowAs(nullptr, 1, {}, false));
    Feeder loud;
    ASSERT_TRUE(loud.detector.Create(1, 40, 4, 4, 12, inbox.Handle()));
    for (int i = 0; i < 8; ++i)
        loud.Feed(1);
    float amplitude = 10;
    ASSERT_EQ(loud.Feed(amplitude), CDetectorShiftSTA_LTA::kStarted);
    for (int block = 1; block <= 4; ++block) {
        amplitude *= 2.5f;  // the short window keeps rising above the long one
        EXPECT_EQ(loud.Feed(amplitude), block < 4 ? 0 : CDetectorShiftSTA_LTA::kStarted) << block;
    }
    tv::DeliverPostedMessages();
    ASSERT_EQ(inbox.got.size(), 3u);
    EXPECT_EQ(inbox.got[0], (Inbox::Got{1535, 36, 0}));
    EXPECT_EQ(inbox.got[1], (Inbox::Got{1536, 0, 0}));
    EXPECT_EQ(inbox.got[2].message, 1535u);
    EXPECT_EQ(inbox.got[2].wParam, 37u);  // the sample after the end
    inbox.DestroyWindow();
}

TEST(StaLta, ASpikeOnOneChannelAloneIsRemovedWhenAsked) {
    for (const bool remove : {false, true}) {
        CDetectorShiftSTA_LTA detector;
        ASSERT_TRUE(detector.Create(3, 40, 4, 4, 12));
        detector.SetRemoveSingleChannelTriggers(remove);
        const std::vector<float> quiet{1, -1, 1, -1}, spike{20, -20, 20, -20};
        int result = 0;
        for (int i = 0; i < 8; ++i) {
            const std::span<const float> blocks[] = {quiet, quiet, quiet};
            result = detector.Process(blocks);
        }
        const std::span<const float> one[] = {spike, quiet, quiet};
        result = detector.Process(one);
        EXPECT_EQ(result, remove ? 0 : CDetectorShiftSTA_LTA::kStarted) << remove;
        if (remove) {
            const std::span<const float> two[] = {spike, spike, quiet};
            EXPECT_EQ(detector.Process(two), CDetectorShiftSTA_LTA::kStarted);
        }
    }
}

// A new channel count keeps a geometry that Create would refuse (a block of 6 in a window of 40, lengths of no
// whole blocks, as a start at another rate leaves them), and the channels warm up again and then work on it.
TEST(StaLta, AnotherChannelCountKeepsTheGeometry) {
    CDetectorShiftSTA_LTA detector;
    ASSERT_TRUE(detector.Create(3, 40, 4, 4, 12));
    detector.SetBlockSize(6);
    detector.SetStaLength(5);
    detector.SetLtaLength(13);
    ASSERT_TRUE(detector.SetChannelCount(1));
    EXPECT_EQ(detector.ChannelCount(), 1);
    EXPECT_EQ(detector.StaLength(), 5);
    EXPECT_EQ(detector.LtaLength(), 13);
    ASSERT_TRUE(detector.CanProcess());
    const std::vector<float> quiet(6, 1.0f), loud(6, 3.0f);
    const std::span<const float> three[] = {quiet, quiet, quiet};
    EXPECT_EQ(detector.Process(three), 0);
    const std::span<const float> one[] = {quiet};
    for (int i = 0; i < 10; ++i)
        detector.Process(one);
    const std::span<const float> step[] = {loud};
    EXPECT_EQ(detector.Process(step), 0);
    // The block's last sample (window position 39): its short window x[35..39] is all 3, its long window x[23..35]
    // holds two samples of 3 (34 and 35) among eleven of 1, so D = 3 / (17 / 13) = 39 / 17 < T. It is kept at
    // S - B - N1 + 5 = 34. A channel still warming up would give 1.
    EXPECT_NEAR(detector.Detection()[34], 39.0f / 17.0f, 1e-5f);
    EXPECT_EQ(detector.ChannelWindow(0).size(), 40u);
    EXPECT_TRUE(detector.ChannelWindow(1).empty());
    EXPECT_FALSE(detector.SetChannelCount(0));
    EXPECT_EQ(detector.ChannelCount(), 0);
}

}  // namespace
}  // namespace jov::detectors
