// The pressure sensor's detection fed block by block: faults, learning, the band, events and the start mode.
#include "components/detectors/common/pressure_detection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::detectors {
namespace {

// Checks the pressure detection from its parts up to the whole: first the block range check, the
// event statistics and the stationarity window on their own, then the detection that fixed blocks
// are fed to. The fixture binds a sensor and a line, prepares for blocks of 100 samples, and
// passes a running block number as the time in seconds. Relative values and events need a band, so
// the event test first learns one from steady pressure. What the detection tells its sink is
// recorded and compared afterwards.
TEST(CheckBlockRange, FlagsEmptyBlocksAndValuesOutsideTheLimits) {
    const std::vector<float> block{1.0f, 2.0f, 3.0f};
    struct Case {
        std::span<const float> x;
        float lower, upper;
        bool ok;
        // The expected values combine bits: 0x20 goes with either limit, 0x40 with a value below
        // and 0x80 with one above, so both together give 0xE0. A value equal to a limit passes, as
        // 3.0 does against an upper limit of 3.0.
        std::uint32_t flags;
    } cases[] = {
        {{}, kNoLowerLimit, kNoUpperLimit, false, 0x08}, {block, kNoLowerLimit, kNoUpperLimit, true, 0},
        {block, kNoLowerLimit, 3.0f, true, 0},           {block, kNoLowerLimit, 2.5f, false, 0xA0},
        {block, 1.5f, kNoUpperLimit, false, 0x60},       {block, 1.5f, 2.5f, false, 0xE0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a good block must have its flags written as 0
        // rather than left alone.
        std::uint32_t flags = 99;
        EXPECT_EQ(CheckBlockRange(c.x, c.lower, c.upper, flags), c.ok) << c.lower << " " << c.upper;
        EXPECT_EQ(flags, c.flags) << c.lower << " " << c.upper;
    }
}

TEST(EventStatistics, AveragesAndKeepsTheDeepestDrop) {
    EventStatistics s;
    s.intensity = 7;
    for (float x : {-2.0f, -4.0f, -3.0f, 1.0f})
        s.Add(x);
    EXPECT_FLOAT_EQ(s.average, -2.0f);
    EXPECT_FLOAT_EQ(s.extreme, -4.0f) << "a rise leaves a negative extreme";
    EXPECT_EQ(s.count, 4u);
    EXPECT_EQ(s.intensity, 0) << "the first value of an event clears the intensity";

    // A new event starts a new average, but its extreme continues from the last one.
    s.count = 0;
    // Setting the count to 0 is what begins a new event; the earlier sum of -8 over 4 values no
    // longer weighs on the average.
    s.Add(-1.0f);
    EXPECT_FLOAT_EQ(s.average, -1.0f);
    EXPECT_FLOAT_EQ(s.extreme, -4.0f);

    EventStatistics rise;
    rise.Add(2.0f);
    rise.Add(3.0f);
    EXPECT_FLOAT_EQ(rise.extreme, 3.0f);
    rise.Add(-1.0f);
    EXPECT_FLOAT_EQ(rise.extreme, -1.0f) << "a drop replaces a positive extreme";
}

TEST(StationarityWindow, DecidesByRangeAndGivesTheBandAroundTheMean) {
    StationarityWindow w;
    w.Reset();
    int state = 0;
    bool changed = false;
    for (int i = 0; i < StationarityWindow::kSize; ++i)
        w.Add(i % 2 == 0 ? 1.000f : 1.004f, state, changed);
    EXPECT_TRUE(w.filled);
    EXPECT_EQ(state, 0) << "no decisions before the first renewal";
    PressureBand band;
    // The floor lies below the 0.002 that the samples themselves give, so it does not set the
    // width here.
    w.halfWidthFloor = 0.001f;
    ASSERT_TRUE(w.ComputeBand(band));
    EXPECT_NEAR(band.mean, 1.002f, 1e-5);
    EXPECT_NEAR(band.half, 0.002f, 1e-5);
    EXPECT_NEAR(band.lower, 1.000f, 1e-5);

    w.decisions = true;
    w.stationarityLimit = 0.003f;
    // This replaces the oldest sample, a 1.000, so the range stays 0.004, above the limit of
    // 0.003, and the state turns to -1.
    w.Add(1.0f, state, changed);
    EXPECT_EQ(state, -1);
    EXPECT_TRUE(changed);
    // The extremes leave the window one by one; once only 1.0 is left the range is 0.
    for (int i = 0; i < StationarityWindow::kSize; ++i)
        w.Add(1.0f, state, changed);
    EXPECT_EQ(state, 1);
    EXPECT_FLOAT_EQ(w.maximum - w.minimum, 0.0f);
}

struct Recorder final : PressureDetectionSink {
    void Fault(std::uint32_t flags) override { faults.push_back(flags); }
    void StationarityChanged(int state) override { states.push_back(state); }
    void BandRenewed() override { ++renewed; }
    std::vector<std::uint32_t> faults;
    std::vector<int> states;
    int renewed = 0;
};

// A sensor at 100 Hz, one-second blocks, whose pressure a test sets block by block.
class PressureDetectionTest : public ::testing::Test {
protected:
    // The detection is bound to the fixture's own objects, so a later change to the sensor's
    // settings reaches it without binding again.
    void SetUp() override {
        detection.Bind(&sensor, &line);
        detection.Prepare(100, 100);
    }
    std::int32_t Feed(float pressure, std::int32_t readResult = 0) {
        // A little ripple, so that the band has a width of its own.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = pressure + 0.0001f * static_cast<float>((i + block) % 3);
        ++block;
        // The block number serves as the block's end time, so block 302 ends at 302 s. The
        // callback finds no refined start, which leaves an event's start at the middle of its
        // first block.
        return detection.Process({samples, readResult, static_cast<double>(block), 1.0}, sink,
                                 [] { return std::nullopt; });
    }
    // Enough steady blocks to fill the window and renew the band.
    void Learn(float pressure) {
        // The first block only primes the filter, so 301 blocks bring the 300 results that the
        // first renewal takes.
        for (int i = 0; i < 301; ++i)
            Feed(pressure);
    }

    lds::ParamSS sensor;
    lds::ConstLine line;
    PressureDetection detection;
    Recorder sink;
    std::vector<float> samples = std::vector<float>(100);
    int block = 0;
};

TEST_F(PressureDetectionTest, FirstBlockOnlyPrimesTheFilterAndFaultyBlocksAreSkipped) {
    EXPECT_EQ(Feed(2.0f), PressureDetection::kNothing);
    EXPECT_EQ(Feed(2.0f), PressureDetection::kResult);
    EXPECT_NEAR(detection.blockMean, 2.0f, 1e-3);
    EXPECT_TRUE(std::isnan(detection.relative)) << "no band before the first renewal";

    const float mean = detection.blockMean;
    EXPECT_EQ(Feed(line.maxPressure + 1), PressureDetection::kNothing);
    EXPECT_EQ(Feed(2.0f, 1), PressureDetection::kNothing);
    EXPECT_EQ(Feed(2.0f, -1), PressureDetection::kNothing);
    // Feed would overwrite the samples, so this block is built by hand and passed to Process
    // directly, with the NaN as its only fault.
    samples.assign(samples.size(), 2.0f);
    samples[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(detection.Process({samples, 0, 99.0, 1.0}, sink, {}), PressureDetection::kNothing);
    EXPECT_EQ(sink.faults, (std::vector<std::uint32_t>{0xA0, 0x10, 0x08, 0x08}));
    EXPECT_EQ(detection.blockMean, mean) << "a faulty block touches nothing";

    sensor.pressure.on = false;
    EXPECT_EQ(Feed(2.0f), PressureDetection::kNothing);
}

TEST_F(PressureDetectionTest, ADropStartsContinuesAndEndsAnEvent) {
    Learn(2.0f);
    ASSERT_TRUE(detection.bandValid);
    EXPECT_EQ(sink.renewed, 1) << "outside the start mode the first renewal already tells";
    EXPECT_NEAR(detection.band.mean, 2.0f, 1e-3);

    std::vector<EventStatus> statuses;
    std::vector<bool> reports;
    float reportedAverage = 0;
    for (int i = 0; i < 25; ++i) {
        Feed(1.9f);
        statuses.push_back(detection.status);
        reports.push_back(detection.reportPending);
        // The average moves on with each block but the intensity only at a report, so the average
        // of the latest report is kept for the comparison below.
        if (detection.reportPending) reportedAverage = detection.statistics.average;
    }
    EXPECT_EQ(statuses[0], EventStatus::Started);
    EXPECT_EQ(statuses[1], EventStatus::Continues);
    EXPECT_EQ(statuses[24], EventStatus::Continues);
    // The start is reported at once, then every tenth block of the event: indices 9 and 19 within
    // these 25.
    for (int i = 1; i < 25; ++i)
        EXPECT_EQ(reports[static_cast<std::size_t>(i)], (i + 1) % 10 == 0) << i;
    EXPECT_TRUE(reports[0]);
    EXPECT_DOUBLE_EQ(detection.eventStart, 301 + 1 - 0.5) << "no refinement: the middle of the first block";
    EXPECT_NEAR(detection.statistics.average, -0.1f, 2e-3);
    // The intensity follows the average at each report only.
    EXPECT_FLOAT_EQ(detection.statistics.intensity, sensor.pressure.factorCalibrLine * reportedAverage);
    EXPECT_EQ(detection.blockCounter, 0) << "blocks are not counted during an event";

    // The filter takes a few blocks to come back; by then the event has ended, once.
    for (int i = 0; i < 5 && detection.status == EventStatus::Continues; ++i)
        Feed(2.0f);
    // The loop above stops at the first status other than Continues, because Ended lasts for a
    // single block.
    ASSERT_EQ(detection.status, EventStatus::Ended);
    EXPECT_TRUE(detection.reportPending);
    EXPECT_DOUBLE_EQ(detection.eventEnd, block - 1.0) << "the block's end less a second";
    Feed(2.0f);
    EXPECT_EQ(detection.status, EventStatus::None);
    EXPECT_FALSE(detection.reportPending);
    EXPECT_EQ(detection.statistics.count, 0u);
    EXPECT_LT(detection.statistics.extreme, -0.09f) << "the extreme stays until a hot start";

    detection.Restart(false);
    EXPECT_EQ(detection.statistics.extreme, 0);
    EXPECT_EQ(detection.statistics.sign, -1);
    EXPECT_FALSE(detection.bandValid);
}

TEST_F(PressureDetectionTest, StartModeEndsAtTheRenewalAfterTheNeededOnes) {
    ASSERT_EQ(detection.renewalsNeeded, 4) << "20 minutes";
    // Set by hand, since without the start mode the first renewal would already be told to the
    // sink.
    detection.startMode = true;
    // Renewals fall at blocks 301, 601, 901 and 1201, so this stops right after the fourth, which
    // still tells nothing; block 1501 brings the fifth.
    for (int i = 0; i < 4 * 300 + 1; ++i)
        Feed(2.0f);
    EXPECT_EQ(sink.renewed, 0);
    EXPECT_TRUE(detection.startMode);
    for (int i = 0; i < 300; ++i)
        Feed(2.0f);
    EXPECT_EQ(detection.renewals, 5);
    EXPECT_EQ(sink.renewed, 1);
    EXPECT_FALSE(detection.startMode);
}

}  // namespace
}  // namespace jov::detectors
