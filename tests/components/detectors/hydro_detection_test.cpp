// The hydrophone's detection alone: the band thresholds, the analysis set-up for a channel, the block checks, the
// event and the threshold cadence with its start mode, on blocks made here.
#include "components/detectors/common/hydro_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace jov::detectors {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BandStatistics, AlfaAndPercentOutsideTheirRangesKeepTheDefaults) {
    struct Case {
        float alfa;
        float percent;
        float bandAlfa;
        unsigned minimum;  // of 64 bands
    };
    for (const Case& c : {Case{2.5f, 120, 2.0f, 3}, Case{1.5f, 10, 1.5f, 6}, Case{-1, -5, 2.0f, 3},
                          Case{kNaN, 100, 2.0f, 64}, Case{0, 0, 0, 0}}) {
        CBandStatistics s;
        ASSERT_TRUE(s.Init(c.alfa, 64, 10));
        s.SetPercent(c.percent);
        EXPECT_EQ(s.Band(0).alfa, c.bandAlfa) << c.alfa;
        EXPECT_EQ(s.MinimumBandCount(), c.minimum) << c.percent;
        EXPECT_FALSE(s.Init(1, 8, 10)) << "made once";
    }
    CBandStatistics none, ringless;
    EXPECT_FALSE(none.Init(1, 0, 10));
    CBandStatistics::Outcome out;
    EXPECT_FALSE(none.Evaluate(std::vector<float>{1.0f}, out));
    ASSERT_TRUE(ringless.Init(1, 4, 0));
    EXPECT_FALSE(ringless.Band(0).enabled);
}

// Thresholds: the largest of the history plus alfa sample deviations (divisor n - 1), NaN left out of both.
TEST(BandStatistics, ThresholdsComeFromFullHistoriesWithoutNaN) {
    CBandStatistics s;
    ASSERT_TRUE(s.Init(0.5f, 2, 4));
    CBandStatistics::Outcome out;
    const float rows[4][2] = {{1, 1}, {-2, kNaN}, {3, 3}, {4, -5}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.Evaluate(rows[i], out));
    s.RenewThresholds();
    EXPECT_FALSE(s.Band(0).valid) << "the history is not full yet";
    ASSERT_TRUE(s.Evaluate(rows[3], out));
    s.RenewThresholds();
    ASSERT_TRUE(s.Band(0).valid && s.Band(1).valid);
    const double sd0 = std::sqrt((2.25 + 0.25 + 0.25 + 2.25) / 3);  // of 1, 2, 3, 4 (magnitudes)
    EXPECT_NEAR(s.Band(0).threshold, 4 + 0.5 * sd0, 1e-5);
    EXPECT_NEAR(s.Band(1).threshold, 5 + 0.5 * 2.0, 1e-5);  // of 1, 3, 5
    EXPECT_NEAR(s.ThresholdEnergy(), std::pow(4 + 0.5 * sd0, 2) + 36, 1e-3);

    // A value exactly at its threshold does not exceed; 12 over a threshold of 6 is 10 log10(144 / 36) dB.
    const float values[2] = {s.Band(0).threshold, 12};
    ASSERT_TRUE(s.Evaluate(values, out));
    EXPECT_TRUE(out.event);
    EXPECT_NEAR(out.signalToNoise, 10 * std::log10(4.0), 1e-5);
    EXPECT_EQ(out.share, 0.5f);
    EXPECT_EQ(out.lowest, 1);
    EXPECT_EQ(out.highest, 1);
}

TEST(BandStatistics, AnEventNeedsTheMinimumOfExceedingBands) {
    CBandStatistics s;
    ASSERT_TRUE(s.Init(2, 64, 2));
    CBandStatistics::Outcome out;
    std::vector<float> values(64, 0.0f);
    s.Evaluate(values, out);
    s.Evaluate(values, out);
    s.RenewThresholds();
    values[5] = values[9] = 1;
    ASSERT_TRUE(s.Evaluate(values, out));
    EXPECT_FALSE(out.event) << "two of 64 at 5 %";
    values[40] = 1;
    ASSERT_TRUE(s.Evaluate(values, out));
    EXPECT_TRUE(out.event);
    EXPECT_EQ(out.lowest, 5);
    EXPECT_EQ(out.highest, 40);
    EXPECT_EQ(out.signalToNoise, 0.0f) << "thresholds of 0 give no ratio";
}

TEST(HydroPace, SecondTimingAndExplicitBlockLengths) {
    struct Case {
        float a;
        std::int32_t blocks;
        double duration;
    };
    for (const Case& c : {Case{0, 100, 1.0}, Case{60, 100, 1.0}, Case{10, 1, 1.0}, Case{0.5f, 1, 10.0}}) {
        BlockTiming timing{.wholeSecond = false};
        SetSlotSecondTiming(timing, c.a);
        EXPECT_TRUE(timing.wholeSecond);
        EXPECT_EQ(timing.startMode, 1);
        EXPECT_EQ(timing.blocksPerSecond, c.blocks) << c.a;
        EXPECT_EQ(timing.duration, c.duration) << c.a;
    }
    ChannelSlot slot{.maxBlockLength = 200, .frequency = 1000};
    ASSERT_TRUE(SetSlotBlockLength(slot, 256));
    EXPECT_EQ(slot.blockLength, 200);
    EXPECT_FALSE(slot.sized) << "kept when the frequency changes";
    ASSERT_TRUE(SetSlotBlockLength(slot, 0));
    EXPECT_EQ(slot.blockLength, 100);  // 0.1 s at 1000 Hz
    EXPECT_TRUE(slot.sized);
}

TEST(HydroPace, SignalToNoiseIsTheMeanOfEachSecond) {
    SignalToNoiseAverage one;
    one.Resize(1);
    EXPECT_EQ(one.Add(3.5f, 10.7), 3.5f);
    SignalToNoiseAverage four;
    four.Resize(4);
    EXPECT_FALSE(four.Add(1, 10.25));
    EXPECT_FALSE(four.Add(2, 10.5));
    EXPECT_FALSE(four.Add(3, 10.75));
    EXPECT_EQ(four.Add(6, 11.0), 3.0f);
    four.Clear();
    EXPECT_EQ(four.Add(8, 12.0), 2.0f);
}

struct RecordingSink final : HydroDetectionSink {
    std::vector<std::uint32_t> faults;
    int renewals = 0;
    int startModeChecks = 0;
    void Fault(std::uint32_t flags, double) override { faults.push_back(flags); }
    void ThresholdsRenewed(double) override { ++renewals; }
    void StartModeCheck() override { ++startModeChecks; }
};

class HydroDetectionTest : public ::testing::Test {
protected:
    HydroDetectionTest() {
        sensor.hydrophone.fdwtOn = false;
        sensor.hydrophone.fftOn = true;
        sensor.hydrophone.fftOrder = 7;
        sensor.hydrophone.fftWindow = 0;
        sensor.hydrophone.factorCalibrLine2 = 0.5f;
        detection.Bind(&sensor, &line);
    }
    // A channel of `rate` Hz with the parameters above: at 128 Hz one block of 128 samples a second, 64 bands.
    HydroMode Prepare(double rate = 128) {
        slot = ChannelSlot{.found = true, .enabled = true, .typeOk = true, .frequency = static_cast<float>(rate)};
        SetSlotBlockSize(slot);
        const HydroMode mode = detection.Prepare(rate, slot);
        AlignBlockTime(slot.timing, 1000.0, false);
        return mode;
    }
    // One block of noise scaled by `gain`, handed over as the reader does, its time moved on after it.
    std::int32_t Feed(float gain) {
        const std::span<float> x = slot.buffer.WritableFloats().first(static_cast<std::size_t>(slot.blockLength));
        std::normal_distribution<float> noise;
        for (float& v : x)
            v = gain * noise(random);
        slot.lastResult = 0;
        const std::int32_t result = detection.Process(slot, kScale, sink, {});
        AdvanceBlockTime(slot.timing);
        return result;
    }
    // The 300 quiet blocks of learning and the one whose renewal brings the thresholds.
    void Learn() {
        for (unsigned i = 0; i <= detection.renewalPeriod; ++i)
            Feed(1.0f);
        ASSERT_TRUE(detection.Statistics()->Band(0).valid);
        detection.TakeResult();
    }

    static constexpr float kScale = 1e6f;
    lds::ParamSS sensor;
    lds::ConstLine line;  // a start mode of 20 minutes: four renewals
    HydroDetection detection;
    ChannelSlot slot;
    RecordingSink sink;
    std::mt19937 random{20251229};
};

// The cases of the set-up: the power of two A at or above the rate, the block B, C = A / B blocks a second.
TEST_F(HydroDetectionTest, TheSetUpFollowsTheRateAndTheMode) {
    struct Case {
        const char* what;
        double rate;
        bool fdwt, fft, foft;
        int level;  // the wavelet level or the FFT order asked for
        HydroMode mode;
        std::int32_t block;
        unsigned perSecond;
        int bands;
        std::size_t ring;
    };
    const Case cases[] = {
        {"25 kHz, level 8", 25000, true, false, false, 8, HydroMode::Wavelet, 256, 128, 256, 38400},
        {"level 5 becomes 7", 25000, true, false, false, 5, HydroMode::Wavelet, 128, 256, 128, 76800},
        {"order 20 at 1 kHz becomes 10", 1000, false, true, false, 20, HydroMode::Fourier, 1024, 1, 512, 300},
        {"the bank: a tenth of a second each second", 25000, false, false, true, 0, HydroMode::OctaveBank, 2500, 1, -1,
         300},
    };
    for (const Case& c : cases) {
        lds::ParamHdr& p = sensor.hydrophone;
        p.fdwtOn = c.fdwt;
        p.fftOn = c.fft;
        p.foftOn = c.foft;
        p.waveletLevel = p.fftOrder = c.level;
        ASSERT_EQ(Prepare(c.rate), c.mode) << c.what;
        EXPECT_TRUE(slot.enabled);
        EXPECT_EQ(slot.blockLength, c.block) << c.what;
        EXPECT_EQ(detection.blocksPerSecond, c.perSecond) << c.what;
        EXPECT_EQ(detection.renewalPeriod, 300 * c.perSecond) << c.what;
        const CBandStatistics& s = *detection.Statistics();
        ASSERT_TRUE(s.Initialised()) << c.what;
        if (c.bands > 0) {
            EXPECT_EQ(s.BandCount(), c.bands) << c.what;
        }
        EXPECT_GT(s.BandCount(), 0);
        EXPECT_EQ(s.Band(0).ring.size(), c.ring) << c.what;
        EXPECT_EQ(slot.timing.wholeSecond, c.mode == HydroMode::OctaveBank) << c.what;
        EXPECT_EQ(slot.timing.duration, c.mode == HydroMode::OctaveBank ? 1.0 : 1.0 / c.perSecond) << c.what;
        EXPECT_EQ(slot.timing.blocksPerSecond, c.mode == HydroMode::OctaveBank ? 100 : int(c.perSecond)) << c.what;
    }
    EXPECT_EQ(detection.startModeLength, 4u);
}

// A block longer than A (2^7 samples on a 64 Hz channel) would mean no block a second: the channel is not read.
TEST_F(HydroDetectionTest, AChannelTooSlowForItsBlockIsNotRead) {
    sensor.hydrophone.fdwtOn = true;
    sensor.hydrophone.waveletLevel = 5;
    EXPECT_EQ(Prepare(64), HydroMode::Wavelet);
    EXPECT_FALSE(slot.enabled);
    EXPECT_EQ(detection.blocksPerSecond, 0u);
    EXPECT_FALSE(detection.Statistics()->Initialised());
    EXPECT_TRUE(std::isfinite(slot.timing.duration));
}

TEST_F(HydroDetectionTest, FaultyBlocksAreReportedAndNotAnalysed) {
    ASSERT_EQ(Prepare(), HydroMode::Fourier);
    struct Case {
        std::int32_t readResult;
        float sample;
        std::uint32_t flags;
    };
    for (const Case& c : {Case{1, 0, 0x10}, Case{-101, 0, 0x08}, Case{0, 2 * kScale, 0xA0}, Case{0, -2 * kScale, 0x60},
                          Case{0, kNaN, 0x08}}) {
        sink.faults.clear();
        std::ranges::fill(slot.buffer.WritableFloats(), 0.0f);
        slot.buffer.WritableFloats()[7] = c.sample;
        slot.lastResult = c.readResult;
        EXPECT_EQ(detection.Process(slot, kScale, sink, {}), HydroDetection::kNothing);
        EXPECT_EQ(sink.faults, std::vector{c.flags}) << c.readResult << " " << c.sample;
        EXPECT_FALSE(detection.TakeResult());
        EXPECT_EQ(detection.blockCounter, 0u);
    }
    // A level scale of -101 (no server) fails every block on both sides.
    sink.faults.clear();
    std::ranges::fill(slot.buffer.WritableFloats(), 0.0f);
    slot.lastResult = 0;
    detection.Process(slot, -101, sink, {});
    EXPECT_EQ(sink.faults, std::vector<std::uint32_t>{0xE0});

    sink.faults.clear();
    sensor.hydrophone.on = false;
    EXPECT_EQ(Feed(1), HydroDetection::kNothing);
    sensor.hydrophone.on = true;
    sensor.on = false;
    EXPECT_EQ(Feed(1), HydroDetection::kNothing);
    EXPECT_TRUE(sink.faults.empty());
    EXPECT_FALSE(detection.TakeResult());
}

TEST_F(HydroDetectionTest, AnEventIsReportedWhenItStartsAndWhenItEnds) {
    ASSERT_EQ(Prepare(), HydroMode::Fourier);
    for (unsigned i = 0; i < detection.renewalPeriod; ++i)
        Feed(1.0f);
    EXPECT_FALSE(detection.Statistics()->Band(0).valid) << "no threshold within the first 300 s";
    EXPECT_EQ(sink.renewals, 0);
    Feed(1.0f);
    EXPECT_EQ(sink.renewals, 1);
    detection.TakeResult();

    std::vector<EventStatus> statuses;
    std::vector<bool> sends;
    std::vector<float> ratios;
    const double firstEnd = slot.timing.next;
    for (float gain : {100.0f, 100.0f, 100.0f, 0.5f, 0.5f}) {
        const double end = slot.timing.next;
        ASSERT_EQ(Feed(gain), HydroDetection::kResult);
        const std::optional<HydroBlockResult> r = detection.TakeResult();
        ASSERT_TRUE(r);
        // The window reads the slot's next block time once the reader has moved on: a one-second block later.
        EXPECT_EQ(r->time, end + slot.timing.duration) << "the end of the block that follows";
        statuses.push_back(r->event.status);
        sends.push_back(r->send);
        if (gain > 1) ratios.push_back(r->signalToNoise);
        if (r->event.status == EventStatus::Ended) {
            EXPECT_EQ(r->event.end, end - 1.0);
            EXPECT_EQ(r->event.start, firstEnd - 0.5) << "without a refinement: the middle of the first block";
            EXPECT_EQ(r->event.statistics.count, 0u);
        }
        if (r->event.status == EventStatus::Ended) {
            // The mean of the event blocks' ratios, and the intensity as its square times the line's factor.
            const float average = (ratios[0] + ratios[1] + ratios[2]) / 3;
            EXPECT_NEAR(r->event.statistics.average, average, 1e-4);
            EXPECT_NEAR(r->event.statistics.intensity, 0.5f * average * average, 1e-2);
        }
        if (gain > 1) {
            EXPECT_GT(r->event.meanShare, 0.5f);
            EXPECT_GT(r->event.meanHighest, r->event.meanLowest);
            EXPECT_LT(r->event.meanHighest, 64.0f);
        }
    }
    using S = EventStatus;
    EXPECT_EQ(statuses, (std::vector{S::Started, S::Continues, S::Continues, S::Ended, S::None}));
    EXPECT_EQ(sends, (std::vector{true, false, false, true, false}));
    ASSERT_EQ(ratios.size(), 3u);
    for (float x : ratios)
        EXPECT_GT(x, 20.0f) << "a hundredfold signal";
    EXPECT_EQ(detection.event.statistics.extreme, *std::ranges::max_element(ratios));
}

// The extreme is the largest block S/N since the last hot start: a weaker second event still reports the first's.
TEST_F(HydroDetectionTest, TheExtremeOfAnEarlierEventCarriesIntoTheNext) {
    ASSERT_EQ(Prepare(), HydroMode::Fourier);
    Learn();
    std::vector<float> loud;
    for (float gain : {100.0f, 100.0f, 0.5f}) {
        Feed(gain);
        const std::optional<HydroBlockResult> r = detection.TakeResult();
        ASSERT_TRUE(r);
        if (gain > 1) loud.push_back(r->signalToNoise);
    }
    ASSERT_EQ(detection.event.status, EventStatus::Ended);
    const float first = *std::ranges::max_element(loud);
    Feed(10.0f);
    const std::optional<HydroBlockResult> second = detection.TakeResult();
    ASSERT_TRUE(second && second->send);
    EXPECT_EQ(second->event.status, EventStatus::Started);
    EXPECT_LT(second->signalToNoise, first) << "a weaker event";
    EXPECT_EQ(second->event.statistics.extreme, first);
    detection.Restart(true);
    EXPECT_EQ(detection.event.statistics.extreme, 0.0f);
}

TEST_F(HydroDetectionTest, ALongEventIsReportedEveryTenSecondsOfBlocks) {
    ASSERT_EQ(Prepare(), HydroMode::Fourier);
    Learn();
    std::vector<unsigned> sentAt;
    for (int i = 0; i < 25; ++i) {
        Feed(100);
        if (detection.TakeResult()->send) sentAt.push_back(detection.event.statistics.count);
    }
    EXPECT_EQ(sentAt, (std::vector<unsigned>{1, 10, 20}));
    EXPECT_EQ(detection.blockCounter, 0u) << "no renewal while an event runs";
    // A request to count during events lets the counter run on.
    detection.countDuringEvents = true;
    Feed(100);
    Feed(100);
    EXPECT_EQ(detection.blockCounter, 2u);
}

TEST_F(HydroDetectionTest, TheStartModeLastsItsRenewalsAndEndsWithOneCheck) {
    ASSERT_EQ(Prepare(), HydroMode::Fourier);
    Learn();
    EXPECT_EQ(sink.startModeChecks, 1) << "a renewal outside the start mode";
    detection.startMode = true;
    for (unsigned renewal = 1; renewal <= detection.startModeLength + 1; ++renewal) {
        for (unsigned i = 0; i <= detection.renewalPeriod; ++i)
            Feed(1.0f);
        EXPECT_EQ(sink.renewals, static_cast<int>(renewal) + 1);
        EXPECT_EQ(sink.startModeChecks, renewal <= detection.startModeLength ? 1 : 2) << renewal;
    }
    EXPECT_FALSE(detection.startMode);

    // A hot start without a restart renews at the next block; one with a restart clears the event only.
    detection.Restart(false);
    Feed(1.0f);
    EXPECT_EQ(sink.renewals, 7);
    Feed(100);
    detection.Restart(true);
    EXPECT_EQ(detection.event.status, EventStatus::None);
    EXPECT_EQ(detection.event.statistics.extreme, 0.0f);
    EXPECT_FALSE(detection.TakeResult());
    Feed(1.0f);
    EXPECT_EQ(sink.renewals, 7);

    // Without the analysis (a stopped thread), a block is still checked and counted, and nothing is detected.
    detection.Release();
    EXPECT_EQ(detection.Mode(), HydroMode::None);
    EXPECT_EQ(Feed(100), HydroDetection::kResult);
    EXPECT_FALSE(detection.TakeResult()->send);
}

}  // namespace
}  // namespace jov::detectors
