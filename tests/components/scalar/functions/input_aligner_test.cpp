// The input aligner on its own: queues per input, the window rule of both forms, and sets released in order.
#include "components/scalar/common/input_aligner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using jov::scalar::CInputAligner;
using jov::scalar::TimedItem;
using jov::scalar::TimedSet;
using ::testing::ElementsAre;

TEST(InputAligner, ReleasesOnlyWhenEveryInputHoldsAValue) {
    CInputAligner<float> aligner(10);
    ASSERT_TRUE(aligner.SetInputCount(3));
    // The 42 is a marker that shows whether a failed Collect leaves the caller's set untouched.
    std::vector<float> set{42};
    EXPECT_TRUE(aligner.Add(0, 1));
    EXPECT_TRUE(aligner.Add(0, 2));
    EXPECT_FALSE(aligner.Collect(set));
    EXPECT_THAT(set, ElementsAre(42));
    aligner.Add(1, 5);
    aligner.Add(2, 7);
    ASSERT_TRUE(aligner.Collect(set));
    EXPECT_THAT(set, ElementsAre(1, 5, 7));
    // Collect takes only the oldest item from each queue, so the 2 waits on input 0 until the
    // other inputs deliver again.
    EXPECT_EQ(aligner.QueueLength(0), 1u);
    EXPECT_FALSE(aligner.Collect(set));
}

TEST(InputAligner, ValueWindowKeepsTheNewestItems) {
    CInputAligner<float> aligner(10);
    aligner.SetInputCount(2);
    // Eleven items go into a window of ten, so the 1 is dropped and the 2 becomes the front that
    // Collect returns.
    for (int i = 1; i <= 11; ++i)
        aligner.Add(0, static_cast<float>(i));
    EXPECT_EQ(aligner.QueueLength(0), 10u);
    aligner.Add(1, 0);
    std::vector<float> set;
    ASSERT_TRUE(aligner.Collect(set));
    EXPECT_EQ(set[0], 2);
}

TEST(InputAligner, RefusesBadCountsAndIndices) {
    CInputAligner<float> aligner;
    std::vector<float> set;
    EXPECT_FALSE(aligner.Add(0, 1)) << "no queues yet";
    EXPECT_FALSE(aligner.Collect(set));
    ASSERT_TRUE(aligner.SetInputCount(3));
    aligner.Add(0, 1);
    aligner.Add(2, 3);
    // With three inputs the valid indices are 0 to 2, and the neighbours on both sides are refused
    // without adding an item.
    EXPECT_FALSE(aligner.Add(-1, 1));
    EXPECT_FALSE(aligner.Add(3, 1));
    // A refused count leaves queues and items as they were.
    EXPECT_FALSE(aligner.SetInputCount(272));
    EXPECT_FALSE(aligner.SetInputCount(0));
    EXPECT_EQ(aligner.InputCount(), 3u);
    EXPECT_EQ(aligner.QueueLength(0), 1u);
    // The accepted range is 1 to 271. Unlike the refused counts, the accepted changes here leave
    // no old items, so values queued before a change of count are lost.
    EXPECT_TRUE(aligner.SetInputCount(271));
    ASSERT_TRUE(aligner.SetInputCount(2));
    EXPECT_EQ(aligner.InputCount(), 2u);
    EXPECT_EQ(aligner.QueueLength(0), 0u);
}

TEST(InputAligner, ClearEmptiesButKeepsCountAndWindow) {
    CInputAligner<float> aligner(20);
    aligner.SetInputCount(2);
    aligner.Add(0, 1);
    aligner.Clear();
    EXPECT_EQ(aligner.QueueLength(0), 0u);
    EXPECT_EQ(aligner.InputCount(), 2u);
    EXPECT_EQ(aligner.Window(), 20u);
}

// A timed set takes its time from the earliest front and its values from all fronts. At first the
// fronts have times 1 and 2, so only input 0 advances and the 30 is used again; then both are at 2
// and both queues empty. The flags are combined with OR: 0x1 | 0x2 = 0x3, then 0x4 | 0x2 = 0x6.
TEST(InputAligner, TimedSetsAdvanceOnlyTheEarliestFronts) {
    CInputAligner<TimedItem> aligner(10);
    aligner.SetInputCount(2);
    aligner.Add(0, {.time = 1, .flags = 0x1, .value = 10});
    aligner.Add(0, {.time = 2, .flags = 0x4, .value = 20});
    aligner.Add(1, {.time = 2, .flags = 0x2, .value = 30});
    TimedSet set;
    ASSERT_TRUE(aligner.Collect(set));
    EXPECT_EQ(set.time, 1);
    EXPECT_EQ(set.flags, 0x3u) << "the flags of both fronts";
    EXPECT_THAT(set.values, ElementsAre(10, 30));
    EXPECT_EQ(aligner.QueueLength(1), 1u) << "input 1's front was later and stays";
    ASSERT_TRUE(aligner.Collect(set));
    EXPECT_EQ(set.time, 2);
    EXPECT_EQ(set.flags, 0x6u);
    EXPECT_THAT(set.values, ElementsAre(20, 30));
    EXPECT_FALSE(aligner.Collect(set));
}

TEST(InputAligner, TimedWindowRemovesOneItemPerAdd) {
    CInputAligner<TimedItem> aligner(10);
    aligner.SetInputCount(1);
    aligner.Add(0, {.time = 0});
    aligner.Add(0, {.time = 1});
    // Both older items are now more than 10 behind the newest, yet only the one at time 0 is
    // removed. A queue can therefore hold an item outside the window, and Collect still returns
    // it.
    aligner.Add(0, {.time = 100});
    EXPECT_EQ(aligner.QueueLength(0), 2u);
    TimedSet set;
    ASSERT_TRUE(aligner.Collect(set));
    EXPECT_EQ(set.time, 1);
    // An item exactly the window's span from the newest stays.
    aligner.Clear();
    aligner.Add(0, {.time = 0});
    aligner.Add(0, {.time = 10});
    EXPECT_EQ(aligner.QueueLength(0), 2u);
}

}  // namespace
