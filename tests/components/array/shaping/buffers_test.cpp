// Host buffers as the components receive them: zeroed however often buffers of either size were used and freed.
#include "platform/automation/array.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(HostBuffers, ComeZeroedAfterOthersWereWrittenAndFreed) {
    // Allocators often serve small and large blocks by different paths, so both sizes are tried.
    for (const std::size_t size : {std::size_t{16}, std::size_t{500000}}) {
        // The first round may get untouched memory that is zero anyway; only later rounds can be
        // handed a block filled with sevens before.
        for (int round = 0; round < 3; ++round) {
            const tv::ArrayView floats = tv::ArrayView::NewFloats(size);
            const tv::ArrayView doubles = tv::ArrayView::NewDoubles(size);
            const std::span<float> f = floats.WritableFloats();
            const std::span<double> d = doubles.WritableDoubles();
            // all_of is true for an empty span, so without the size checks a buffer of no elements
            // would pass.
            ASSERT_EQ(f.size(), size);
            ASSERT_EQ(d.size(), size);
            EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](float v) { return v == 0.0f; })) << size;
            EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](double v) { return v == 0.0; })) << size;
            std::fill(f.begin(), f.end(), 7.0f);
            std::fill(d.begin(), d.end(), 7.0);
        }
    }
}

}  // namespace
