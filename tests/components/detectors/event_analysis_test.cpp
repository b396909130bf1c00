// The analysis of one event window: the displacement of a known acceleration, and the event types that short,
// rejected, silent and gap-free windows end with.
#include "components/detectors/common/seismo/event_analysis.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace jov::detectors::seismo {
namespace {

// A Hann-shaped burst of a sine: the displacement of a·sin(ωt) is a/ω² (in m for m/s²) under the same envelope.
std::vector<float> Burst(int n, double frequency, double rate, double amplitude) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double envelope = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        s[std::size_t(i)] = float(amplitude * envelope * std::sin(2 * std::numbers::pi * frequency * i / rate));
    }
    return s;
}

TEST(EventAnalysis, MotionOfASineBurst) {
    const double rate = 100, frequency = 2;
    const auto x = Burst(3000, frequency, rate, 1.0), y = Burst(3000, frequency, rate, 0.5);
    const std::vector<float> z(3000, 0.0f);
    std::array<std::vector<float>, 4> motion;
    std::array<float, 3> peak{};
    float maxMotion = 0;
    ASSERT_TRUE(ComputeMotion({x, y, z}, rate, 0.2f, 20, false, &motion, &peak, &maxMotion));
    const double omega = 2 * std::numbers::pi * frequency;
    const double expected = 1000 / (omega * omega);  // mm for 1 m/s²
    EXPECT_NEAR(peak[0], expected, 0.05 * expected);
    EXPECT_NEAR(peak[1], expected / 2, 0.05 * expected / 2);
    EXPECT_EQ(peak[2], 0.0f);
    EXPECT_NEAR(maxMotion, expected * std::sqrt(1.25), 0.05 * expected);
    // In g the integration scales by 9807 instead of 1000.
    ASSERT_TRUE(ComputeMotion({x, y, z}, rate, 0.2f, 20, true, &motion, &peak, &maxMotion));
    EXPECT_NEAR(peak[0], expected * 9.807, 0.05 * expected * 9.807);
    EXPECT_FALSE(ComputeMotion({x, y, z}, 0, 0.2f, 20, false, &motion, &peak, &maxMotion));
}

// A check that votes as it is told, and counts its runs.
class Vote final : public CCustomFalseEvent {
public:
    Vote(bool isFalse, float w) : isFalse_(isFalse) { weight = w; }
    std::int32_t Calculate(const float*, const float*, const float*, std::uint32_t) override {
        ++runs;
        SetVerdict(0, isFalse_ ? 1 : 0);
        return kDone;
    }
    int runs = 0;
    using CCustomFalseEvent::Calculate;

private:
    bool isFalse_;
};

// A window of n samples at 100 Hz: faint noise in the pre-event part, a burst from `onset` to `end`, silence elsewhere.
AnalysisInput Window(int n, int onset, int end) {
    AnalysisInput in;
    in.sampleRate = 100;
    in.preHistorySamples = 200;
    in.startTime = 50;
    in.startDate = 46000;
    in.endDate = 46000.01;
    unsigned seed = 99;
    for (int k = 0; k < 3; ++k) {
        auto& a = in.filtered[std::size_t(k)];
        a.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const float noise = 1e-4f * (float((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f);
            a[std::size_t(i)] =
                (i < 200 ? noise : 0.0f) + (i >= onset && i < end ? float(std::sin(0.5 * i + k)) : 0.0f);
        }
    }
    in.readRaw = [filtered = in.filtered](int axis, std::span<float> out) {
        std::copy_n(filtered[std::size_t(axis)].begin(), out.size(), out.begin());
        return true;
    };
    in.settings.typeFdwt = 0;  // Haar
    in.settings.levelFdwt = 3;
    return in;
}

TEST(EventAnalysis, ShortWindowsAndFailedReads) {
    auto in = Window(600, 400, 600);  // 600 / 200 - 1 = 2: not longer than the minimum duration
    const AnalysisResult shortOne = AnalyseEvent(in);
    EXPECT_EQ(shortOne.eventType, kSmallTime);
    EXPECT_EQ(shortOne.maxAccel, 0.0f);
    EXPECT_EQ(shortOne.dTps, -1.0);

    auto unread = Window(1024, 600, 1000);
    unread.readRaw = [](int, std::span<float>) { return false; };
    EXPECT_EQ(AnalyseEvent(unread).eventType, kEventError);
}

TEST(EventAnalysis, WeightsOfTheFalseVotes) {
    Vote no1(false, 0.5f), no2(false, 0.5f), no3(false, 0.5f), yes(true, 0.5f), yes1(true, 0.5f), yes2(true, 0.5f),
        yes3(true, 0.5f), yesPolar(true, 1.0f);
    auto all = Window(1024, 600, 1000);
    all.checks = {&yes, &yes1, &yes2, &yes3, &yesPolar};
    const AnalysisResult rejected = AnalyseEvent(all);
    EXPECT_EQ(rejected.eventType, kFalseEvent);
    EXPECT_FLOAT_EQ(rejected.falseWeight, 3.0f);
    EXPECT_EQ(rejected.tpTime, 0.0);

    auto one = Window(1024, 600, 1000);
    one.checks = {&no1, &no2, &no3, &yes};
    const AnalysisResult passed = AnalyseEvent(one);
    EXPECT_FLOAT_EQ(passed.falseWeight, 0.5f);
    EXPECT_EQ(passed.eventType, kStrongEvent);

    auto none = Window(1024, 600, 1000);
    EXPECT_EQ(AnalyseEvent(none).eventType, kFalseEvent);  // no checks: no verdict

    // An analysis keeps the switches its checks had when it was handed over: the light vote runs and the event
    // passes, where the switches flipped since would run the heavy one and reject it. The trainer is sent the results
    // of the checks listed as enabled, which are those that ran.
    Vote pass(false, 0.5f), light(true, 0.75f), heavy(true, 1.0f);
    heavy.enabled = false;
    auto listed = Window(1024, 600, 1000);
    listed.checks = {&pass, &light, &heavy};
    light.enabled = false;
    heavy.enabled = true;
    const AnalysisResult kept = AnalyseEvent(listed);
    EXPECT_FLOAT_EQ(kept.falseWeight, 0.75f);
    EXPECT_EQ(kept.eventType, kStrongEvent);
    EXPECT_EQ((std::array{pass.runs, light.runs, heavy.runs}), (std::array{1, 1, 0}));
    std::vector<CCustomFalseEvent*> sent;
    for (const ListedCheck& c : listed.checks)
        if (c.enabled) sent.push_back(c.check);
    EXPECT_EQ(sent, (std::vector<CCustomFalseEvent*>{&pass, &light}));
}

TEST(EventAnalysis, EntryStrengthAndTheZeroTest) {
    Vote a(false, 0.5f), b(false, 0.5f);
    auto in = Window(1024, 600, 1000);
    in.checks = {&a, &b};
    const AnalysisResult r = AnalyseEvent(in);
    ASSERT_EQ(r.eventType, kStrongEvent);
    EXPECT_NEAR(r.tpTime, 50 + 6.0, 0.05);  // Haar cells of 8 samples: the entry lies on the onset
    EXPECT_NEAR(r.tpDate, 46000 + 6.0 / 86400, 0.05 / 86400);
    EXPECT_GT(r.numZeroPercent, 0.0f);
    EXPECT_LT(r.numZeroPercent, 17.0f);
    EXPECT_EQ(r.detectorResult, 0u);
    EXPECT_GT(r.peakMotion[0], 0.0f);
    EXPECT_EQ(r.dTps, -1.0);  // no polarization check: no S entry

    // The threshold exactly at the largest amplitude still makes the event strong; above it, minor.
    auto at = Window(1024, 600, 1000);
    at.checks = {&a, &b};
    at.settings.accelThreshold = r.maxAccel;
    EXPECT_EQ(AnalyseEvent(at).eventType, kStrongEvent);
    auto above = Window(1024, 600, 1000);
    above.checks = {&a, &b};
    above.settings.accelThreshold = std::nextafter(r.maxAccel, 100.0f);
    EXPECT_EQ(AnalyseEvent(above).eventType, kMinorEvent);

    // A burst to the window's end leaves no exact zero after the entry: the zero test fails.
    auto gapless = Window(1024, 600, 1024);
    gapless.checks = {&a, &b};
    const AnalysisResult g = AnalyseEvent(gapless);
    EXPECT_EQ(g.eventType, kFalseEventPolar);
    EXPECT_EQ(g.detectorResult, 1u);
    EXPECT_EQ(g.mainPeriod, (std::array<float, 3>{0, 0, 0}));

    // Nothing above the noise: no P entry.
    auto silent = Window(1024, 2000, 2000);
    silent.checks = {&a, &b};
    EXPECT_EQ(AnalyseEvent(silent).eventType, kEventError);
}

}  // namespace
}  // namespace jov::detectors::seismo

namespace jov::detectors::seismo {
namespace {

// A P phase mostly on Z from 22 s, a three times stronger S phase on X and Y from 27 s, quiet after 39 s (the
// polarization check takes the first 2000 samples as the pre-event part): the entries come from the denoised
// signals and the polarization signal.
TEST(EventAnalysis, PAndSEntriesOfAQuake) {
    CFalseEventPolarization polarization;
    AnalysisInput in = Window(4000, 4000, 4000);
    in.preHistorySamples = 400;
    for (int i = 2200; i < 3900; ++i) {
        const double decay = std::exp(-(i - 2200) / 150.0);  // the P phase dies down before the S phase
        in.filtered[2][std::size_t(i)] += float(0.2 * decay * std::sin(2 * std::numbers::pi * 8 * i / 100.0));
        in.filtered[0][std::size_t(i)] += float(0.05 * decay * std::sin(2 * std::numbers::pi * 11 * i / 100.0));
        in.filtered[1][std::size_t(i)] += float(0.05 * decay * std::sin(2 * std::numbers::pi * 13 * i / 100.0));
        if (i >= 2700) {
            in.filtered[0][std::size_t(i)] += float(0.6 * std::sin(2 * std::numbers::pi * 3 * i / 100.0));
            in.filtered[1][std::size_t(i)] += float(0.6 * std::cos(2 * std::numbers::pi * 3 * i / 100.0));
        }
    }
    in.readRaw = [filtered = in.filtered](int axis, std::span<float> out) {
        std::copy_n(filtered[std::size_t(axis)].begin(), out.size(), out.begin());
        return true;
    };
    in.checks = {&polarization};
    const AnalysisResult r = AnalyseEvent(in);
    ASSERT_EQ(r.eventType, kStrongEvent) << r.falseWeight;
    EXPECT_NEAR(r.tpTime, 50 + 22.0, 0.05);
    EXPECT_NEAR(r.tsTime, 50 + 27.0, 0.05);
    EXPECT_NEAR(r.dTps, 5.0, 0.05);

    // Without the polarization check there is no S entry.
    polarization.enabled = false;
    AnalysisInput again = Window(4000, 4000, 4000);
    again.preHistorySamples = 400;
    again.filtered = in.filtered;
    again.readRaw = in.readRaw;
    again.checks = {&polarization};
    EXPECT_EQ(AnalyseEvent(again).dTps, -1.0);
}

}  // namespace
}  // namespace jov::detectors::seismo
