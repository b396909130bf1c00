// The station detector's seconds: block quality, the alignment of the three axes, the start mode and the peaks of a
// sine in the pass band.
#include "components/detectors/common/seismo/block_processing.h"
#include "components/detectors/common/seismo/detector_trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jov::detectors::seismo {
namespace {

TEST(BlockProcessing, QualityOfADeliveredBlock) {
    const std::vector<float> atLimit{0, 20, -20}, above{0, std::nextafter(20.0f, 30.0f)}, below{-21, 0};
    EXPECT_EQ(MakeBlockRecord(5, 0, atLimit, 20).quality, 0u);
    EXPECT_EQ(MakeBlockRecord(5, 0, above, 20).quality, 0xA0u);
    EXPECT_EQ(MakeBlockRecord(5, 0, below, 20).quality, 0x60u);
    EXPECT_EQ(MakeBlockRecord(5, 0, {}, 20).quality, kQualityEmpty);
    // A sample that is not a number passes the range check, but the block is as good as not read.
    const std::vector<float> gap{0, std::numeric_limits<float>::quiet_NaN(), 1};
    EXPECT_EQ(MakeBlockRecord(5, 0, gap, 20).quality, kQualityNotRead);
    // Any answer but 0 marks the block not read; only a partial read (1) keeps what came.
    const auto partial = MakeBlockRecord(5, 1, atLimit, 20);
    EXPECT_EQ(partial.quality, kQualityNotRead);
    EXPECT_EQ(partial.samples.size(), 3u);
    for (int answer : {2, 7, -1}) {
        const auto r = MakeBlockRecord(5, answer, atLimit, 20);
        EXPECT_EQ(r.quality, kQualityNotRead) << answer;
        EXPECT_TRUE(r.samples.empty()) << answer;
    }
}

BlockRecord Block(double time, float value, std::uint32_t quality = 0) {
    return {time, quality, {value, value}};
}

TEST(BlockProcessing, SynchronizerAlignsTheEarliestFronts) {
    BlockSynchronizer sync;
    sync.Push(0, Block(1, 1));
    sync.Push(1, Block(1, 2));
    EXPECT_FALSE(sync.Collect());
    sync.Push(2, Block(2, 3, 0x60));
    sync.Push(0, Block(2, 4));
    auto set = sync.Collect();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->time, 1);
    EXPECT_EQ(set->quality, 0x60u);  // the later front of Z takes part until its own second
    EXPECT_EQ(set->samples[0][0], 1);
    EXPECT_FALSE(sync.Collect());  // Y has nothing left
    sync.Push(1, Block(2, 5));
    set = sync.Collect();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->time, 2);
    EXPECT_EQ(set->samples[1][0], 5);
    EXPECT_EQ(set->samples[2][0], 3);

    // A queue spans at most ten seconds.
    sync.Clear();
    for (int t = 0; t <= 11; ++t)
        sync.Push(0, Block(t, float(t)));
    sync.Push(1, Block(0, 0));
    sync.Push(2, Block(0, 0));
    set = sync.Collect();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->time, 0);
    EXPECT_EQ(set->samples[0][0], 1);  // X's oldest second was dropped
}

TEST(BlockProcessing, StartModeThenPeaksOfAnInBandSine) {
    const double rate = 100;
    BlockProcessor processor;
    ASSERT_TRUE(processor.Setup(rate, 1, 10, kAccelerometer));
    CDetectorShiftSTA_LTA trigger;
    ASSERT_TRUE(CreateDetectorTrigger(trigger, 25000, 100, 1000, 10000));
    int processed = 0, first = -1;
    for (int second = 0; second < 40; ++second) {
        BlockSet set;
        set.time = second;
        for (std::size_t k = 0; k < 3; ++k) {
            set.samples[k].resize(100);
            for (int i = 0; i < 100; ++i)
                set.samples[k][std::size_t(i)] =
                    float((k + 1) * 0.5 * std::sin(2 * std::numbers::pi * 5 * (second * 100 + i) / rate));
        }
        const auto outcome = processor.Process(set, trigger);
        if (outcome == BlockProcessor::kProcessed && first < 0) first = second;
        processed += outcome == BlockProcessor::kProcessed;
    }
    EXPECT_EQ(first, 11);  // the twelfth set is the first with peaks
    EXPECT_EQ(processed, 29);
    EXPECT_NEAR(processor.Peaks()[0], 0.5f, 0.025f);
    EXPECT_NEAR(processor.Peaks()[2], 1.5f, 0.075f);
    // In phase, the amplitude is the norm of the three: 0.5 × √14.
    EXPECT_NEAR(processor.Peaks()[3], 0.5f * std::sqrt(14.0f), 0.1f);

    BlockSet bad;
    bad.quality = 0xA0;
    bad.samples = {std::vector<float>(100, 1), std::vector<float>(100, 1), std::vector<float>(100, 1)};
    EXPECT_EQ(processor.Process(bad, trigger), BlockProcessor::kSkipped);
}

}  // namespace
}  // namespace jov::detectors::seismo
