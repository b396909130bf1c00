// The sliding buffer's geometry and one step of the window.
#include "components/meters/common/shift_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using jov::meters::CShiftBuffer;

TEST(ShiftBuffer, GeometryFollowsSizeAndBlock) {
    // Ten samples in blocks of four make 10 / 4 = 2 whole blocks. The byte counts follow whole
    // blocks, (2 - 1) * 4 * 4 = 16 to shift and 2 * 4 * 4 = 32 in total, while the last block is
    // measured back from the end of the buffer, at 10 - 4 = 6.
    const struct {
        int size, block, blocks, lastBlock, shiftBytes, totalBytes;
    } cases[] = {{25000, 2500, 10, 22500, 90000, 100000}, {10, 4, 2, 6, 16, 32}, {8, 8, 1, 0, 0, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CShiftBuffer<float> b;
        ASSERT_TRUE(b.Create(c.size, c.block));
        EXPECT_EQ(b.Blocks(), c.blocks);
        EXPECT_EQ(b.BlocksMinusOne(), c.blocks - 1);
        EXPECT_EQ(b.SecondBlock(), b.Buffer() + c.block);
        EXPECT_EQ(b.LastBlock() - b.Buffer(), c.lastBlock);
        EXPECT_EQ(b.LastElement(), b.Buffer() + c.size - 1);
        EXPECT_EQ(b.BlockBytes(), c.block * 4);
        EXPECT_EQ(b.ShiftBytes(), c.shiftBytes);
        EXPECT_EQ(b.TotalBytes(), c.totalBytes);
        for (int i = 0; i < c.totalBytes / 4; ++i)
            ASSERT_EQ(b.Buffer()[i], 0.0f);
    }
}

TEST(ShiftBuffer, BadBlocksChangeNothingAndOnlyANewSizeClears) {
    CShiftBuffer<float> b;
    ASSERT_TRUE(b.Create(10, 4));
    std::iota(b.Buffer(), b.Buffer() + 10, 1.0f);
    // Zero, a negative block and one larger than the ten samples are refused, and the earlier
    // block of 4 stays in force.
    for (int bad : {0, -3, 11}) {
        EXPECT_FALSE(b.SetBlockSize(bad)) << bad;
        EXPECT_EQ(b.Block(), 4);
        EXPECT_EQ(b.LastBlock() - b.Buffer(), 6);
    }
    EXPECT_TRUE(b.SetSize(10));
    EXPECT_EQ(b.Buffer()[9], 10.0f) << "the same size keeps the samples";
    // The block of 4 outlives the change of size, hence 12 / 4 = 3 blocks.
    EXPECT_TRUE(b.SetSize(12));
    EXPECT_EQ(b.Blocks(), 3);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(b.Buffer()[i], 0.0f);
}

// Three blocks and more overlap in the move: each step keeps the newer blocks in order.
TEST(ShiftBuffer, AdvanceSlidesByOneBlock) {
    CShiftBuffer<float> b;
    ASSERT_TRUE(b.Create(12, 3));
    // The buffer holds 12 / 3 = 4 blocks, so the fifth step pushes out 11, 12, 13 and leaves steps
    // 2 to 5, oldest first.
    for (float step = 1; step <= 5; ++step)
        b.Advance(std::vector<float>{step * 10 + 1, step * 10 + 2, step * 10 + 3});
    const std::vector<float> expected{21, 22, 23, 31, 32, 33, 41, 42, 43, 51, 52, 53};
    EXPECT_EQ(std::vector<float>(b.Buffer(), b.Buffer() + 12), expected);
}

}  // namespace
