// The earthquake engine alone: its searches and the polarization against hand calculations, the event parameters
// against their closed forms, a synthetic block with known P and S arrivals, the exits and their codes, and the
// dumps' texts.
#include "components/detectors/common/quake_engine.h"
#include "components/detectors/common/quake_dumps.h"
#include "components/detectors/common/quake_group.h"
#include "components/detectors/common/rotate_system_2d.h"

#include "suite/server/simulated_ground.h"
#include "tests/components/detectors/cycle_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

namespace jov::detectors::quake {
namespace {

constexpr double kPi = std::numbers::pi;

// A server of fixed blocks per channel, read as the engine reads them; a channel without a block is not delivered.
class FakeServer final : public QuakeServer {
public:
    QString ChannelName(std::int32_t channel) override { return names[channel]; }
    QString ChannelUnit(std::int32_t) override { return unit; }
    std::int32_t GetData(std::int32_t channel, double, std::span<float> out) override {
        const auto it = blocks.find(channel);
        if (it == blocks.end()) return -1;
        std::copy_n(it->second.begin(), std::min(out.size(), it->second.size()), out.begin());
        return 0;
    }
    std::map<std::int32_t, QString> names{{0, "GS01-X"}, {1, "GS01-Y"}, {2, "GS01-Z"}};
    QString unit = QStringLiteral("м/с^2");
    std::map<std::int32_t, std::vector<float>> blocks;
};

TEST(QuakeSearches, RiseAfterAndBeforeThePeak) {
    const std::vector<float> s{1, 2, 3, 2, 1, 1, 2, 3};
    EXPECT_EQ(FindRiseAfterPeak(0, s, 0, 8), 6);  // the fall at 3 is taken at once
    EXPECT_EQ(FindRiseAfterPeak(1, s, 0, 8), 6);  // confirmed by the 1 at index 4
    EXPECT_EQ(FindRiseAfterPeak(1, std::vector<float>{1, 2, 3, 4, 5, 6}, 0, 6), 0);
    // The mirror image finds the mirrored index, from the series' last entry down past its first.
    const std::vector<float> mirrored(s.rbegin(), s.rend());
    EXPECT_EQ(FindRiseBeforePeak(0, mirrored, 7, -1), 1);
    EXPECT_EQ(FindRiseBeforePeak(1, mirrored, 7, -1), 1);
    // A look-ahead longer than what is left stops at the series' end: the rise at 4 stands.
    EXPECT_EQ(FindRiseAfterPeak(50, std::vector<float>{3, 2, 1, 0, 1, 2}, 0, 6), 4);
    EXPECT_EQ(FindRiseBeforePeak(50, std::vector<float>{2, 1, 0, 1, 2, 3}, 5, 0), 1);
}

TEST(QuakeSearches, PlateausAndZigZagExtrema) {
    const std::vector<float> s{0, 1, 1, 1, 0};
    int cursor = 0, index = -1;
    float value = 0;
    ASSERT_TRUE(StepOverPlateau(s, cursor, true, &index, &value));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(cursor, 4);
    EXPECT_FALSE(StepOverPlateau(s, cursor, true, &index, &value)) << "no sample beyond the last";

    const std::vector<float> wave{0, 2, 1, -3, -1, 4, 0};
    Extremum e;
    ASSERT_TRUE(FindZigZagExtremum(wave, 0, true, 0, &e));
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(e.kind, 1);
    ASSERT_TRUE(FindZigZagExtremum(wave, 0, true, -1, &e));
    EXPECT_EQ(e.index, 3);
    ASSERT_TRUE(FindZigZagExtremum(wave, 6, false, 1, &e));
    EXPECT_EQ(e.index, 5);
    EXPECT_FALSE(FindZigZagExtremum(std::vector<float>{1, 2, 3, 4}, 0, true, 0, &e)) << "monotonic";
}

TEST(QuakeSearches, SortDoubles) {
    std::vector<double> v{1, 3, 2, 3};
    SortDoubles(v, 4, false);
    EXPECT_EQ(v, (std::vector<double>{3, 3, 2, 1}));
    SortDoubles(v, 3, true);
    EXPECT_EQ(v, (std::vector<double>{2, 3, 3, 1}));
}

// Three orthogonal zero-mean windows: the covariance is diagonal, 1, 2 and 4, so the smallest eigenvalue is 1.
// The mean of the W entries before each index; near the start the window reaches before the series, whose missing
// entries count as 0: with W = 4 over ones, 0, 1/4, 1/2, 3/4 and then 1.
TEST(QuakePolarization, SmoothingNearTheStart) {
    const std::vector<float> ones(10, 1.0f);
    std::vector<float> out(10, -5.0f);
    SmoothEigenvalues(ones, 0, 6, 4, out);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1, -5, -5, -5, -5})) << "only [from, to) is written";
    std::vector<float> e(10);
    for (std::size_t i = 0; i < e.size(); ++i)
        e[i] = static_cast<float>(i);
    SmoothEigenvalues(e, 7, 20, 3, out);
    EXPECT_FLOAT_EQ(out[7], (4 + 5 + 6) / 3.0f);
    EXPECT_FLOAT_EQ(out[9], (6 + 7 + 8) / 3.0f);
}

TEST(QuakePolarization, SmallestEigenvalueOfTheMotion) {
    const float r2 = std::sqrt(2.0f);
    const std::vector<float> x{1, -1, 1, -1}, y{r2, r2, -r2, -r2}, z{2, -2, -2, 2};
    float value = 0;
    ASSERT_TRUE(CalcMinEigenvalue(x, y, z, 4, &value));
    EXPECT_NEAR(value, 1.0f, 1e-5);
    ASSERT_TRUE(CalcMinEigenvalue(z, x, y, 4, &value));
    EXPECT_NEAR(value, 1.0f, 1e-5);
    // Linear motion: X, Y and Z multiples of one signal leave two eigenvalues at 0.
    const std::vector<float> twice{2, -2, 2, -2}, thrice{-3, 3, -3, 3};
    EXPECT_FALSE(CalcMinEigenvalue(x, twice, thrice, 4, &value));
    EXPECT_EQ(value, -1.0f);
}

TEST(QuakeParameters, DistanceOriginAndMagnitude) {
    QuakeCalcParams p;
    p.RatioSpeedPSpeedS = 1.73f;
    p.SpeedPhaseP = 6;
    p.tpDate = 45000;
    p.maxDispP = 0.5f;
    p.maxDispS = 2.0f;
    p.periodZ = 0.5f;
    p.Magn_A = 0;
    p.Magn_B = 0.6f;
    SetEventParameters(p, 100, 110, 0.03f);
    EXPECT_NEAR(p.distance, 6 * 10 / 0.73, 1e-3);  // 82.19
    EXPECT_NEAR((p.tpDate - p.t0Date) * 86400, 10 / 0.73, 1e-3);
    EXPECT_NEAR(p.magnitude, std::log10(2.0 * 1000 / 0.5) + 0.6, 1e-5);
    EXPECT_EQ(p.bearing, 0.0f);
    EXPECT_EQ(p.eventType, kWeakEvent) << "an amplitude equal to the threshold is the weaker type";
    SetEventParameters(p, 100, 110, 0.031f);
    EXPECT_EQ(p.eventType, kStrongEvent);
    // The formula's result is held within 0 to 9.
    p.Magn_B = -0.4f - static_cast<float>(std::log10(4000.0));
    SetEventParameters(p, 100, 110, 0);
    EXPECT_EQ(p.magnitude, 0.0f);
    p.Magn_B = 9.6f - static_cast<float>(std::log10(4000.0));
    SetEventParameters(p, 100, 110, 0);
    EXPECT_EQ(p.magnitude, 9.0f);
    // A displacement that is not a number gives no number either: 0, as below the scale.
    p.maxDispP = p.maxDispS = std::numeric_limits<float>::quiet_NaN();
    SetEventParameters(p, 100, 110, 0);
    EXPECT_EQ(p.magnitude, 0.0f);
}

// Displacement of a sine of acceleration, smoothed, has the sine's period on every axis; "g" as the unit
// scales the displacement by 9807 / 1000 against m/s^2.
TEST(QuakeParameters, MainPeriodsAndDisplacementUnits) {
    constexpr int n = 2000;
    constexpr float rate = 100, period = 0.8f;
    QuakeCalcParams p;
    p.NeedDTU = false;
    p.n = n;
    p.sampleRate = rate;
    p.FminForMag = 0.2f;
    p.FmaxForMag = 20;
    p.TimeAverageForMainPeriod = 0.05f;
    FakeServer server;
    p.server = &server;
    const auto run = [&](const QString& unit) {
        server.unit = unit;
        std::vector<float> raw[3], work[3], xyz[3], amplitude(n);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < n; ++i)
                raw[c].push_back(static_cast<float>((c + 1) * std::sin(2 * kPi * i / (rate * period))));
            work[c].assign(n, 0);
            xyz[c].assign(n, 0);
            p.xyz[static_cast<std::size_t>(c)] = xyz[c];
        }
        DisplacementResult result;
        EXPECT_TRUE(CalcDisplacement(p, {raw[0], raw[1], raw[2]}, {work[0], work[1], work[2]}, amplitude, 200, 800,
                                     1000, 1000, &result));
        EXPECT_EQ(p.nOut, n - 200);
        EXPECT_TRUE(CalcMainPeriods(p, {raw[0], raw[1], raw[2]}, {work[0], work[1], work[2]}, result.reference));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.Period(c), period, 3 / rate) << c;  // extrema of a filtered sine
        return result.maxS;
    };
    const float inMetres = run(QStringLiteral("м/с^2"));
    const float inG = run(QStringLiteral("g"));
    EXPECT_GT(inMetres, 0);
    EXPECT_NEAR(inG / inMetres, 9.807, 1e-3);

    // A displacement with no cycle around the reference gives no period.
    std::vector<float> ramp(n), scratch[3];
    for (int i = 0; i < n; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(i);
    for (auto& s : scratch)
        s.assign(n, 0);
    EXPECT_TRUE(CalcMainPeriods(p, {ramp, ramp, ramp}, {scratch[0], scratch[1], scratch[2]}, n / 2));
    EXPECT_EQ(p.periodX, 0.0f);
    EXPECT_EQ(p.periodZ, 0.0f);

    // A smoothing window of 2.9 samples is too short: no period.
    p.TimeAverageForMainPeriod = 0.029f;
    std::vector<float> d(n, 1.0f), w(n);
    p.periodX = 5;
    EXPECT_FALSE(CalcMainPeriods(p, {d, d, d}, {w, w, w}, 10));
    EXPECT_EQ(p.periodX, 5.0f);
}

// Each axis's main period is the cycle of the largest swing around the reference, the forward one on a tie.
TEST(QuakeParameters, MainPeriodsTakeTheCycleOfTheLargestSwing) {
    detector_test::DisagreeingCycles cycles = detector_test::Cycles();
    QuakeCalcParams p;
    p.NeedDTU = false;
    p.sampleRate = 100;
    p.n = detector_test::kCycleLength;
    p.TimeAverageForMainPeriod = 0.035f;  // 3 samples
    std::array<std::vector<float>, 3> work;
    for (auto& w : work)
        w.assign(detector_test::kCycleLength, 0.0f);
    EXPECT_TRUE(CalcMainPeriods(p, {cycles.axes[0], cycles.axes[1], cycles.axes[2]}, {work[0], work[1], work[2]},
                                detector_test::kCycleReference));
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(p.Period(c), static_cast<float>(cycles.periods[static_cast<std::size_t>(c)] / 100.0)) << c;
}

// The smoothing window of the main periods is rate x TimeAverageForMainPeriod in single precision, truncated and
// made odd: 100 Hz x 0.7 s is 70 in float (69.99... in double), a window of 71; 3.5 samples give 3. An impulse in
// the middle of the displacement comes out as a box of the window's width and 1 / width high.
TEST(QuakeParameters, TheMainPeriodsSmoothingWindow) {
    for (const auto& [time, window] : std::vector<std::pair<float, int>>{{0.7f, 71}, {0.035f, 3}}) {
        QuakeCalcParams p;
        p.NeedDTU = false;
        p.sampleRate = 100;
        p.n = 1000;
        p.TimeAverageForMainPeriod = time;
        std::vector<float> d[3], w[3];
        for (int c = 0; c < 3; ++c) {
            d[c].assign(1000, 0.0f);
            d[c][500] = 1;
            w[c].assign(1000, 0.0f);
        }
        CalcMainPeriods(p, {d[0], d[1], d[2]}, {w[0], w[1], w[2]}, 500);
        const auto box = std::ranges::count_if(w[0], [](float v) { return v != 0.0f; });
        EXPECT_EQ(box, window) << time;
        EXPECT_FLOAT_EQ(w[0][500], 1.0f / static_cast<float>(window)) << time;
    }
}

// A minute of the simulated ground with a quake 100 km away, its P wave arriving 25 s into the block.
class QuakeBlock : public ::testing::Test {
protected:
    static constexpr int kCount = 6000;
    static constexpr double kRate = 100;
    void SetUp() override { Fill(25); }
    // The block with the P wave arriving `pArrival` seconds into it.
    void Fill(double pArrival) {
        quake.time = pArrival - quake.distance / quake.speedP;
        ground.SetOffQuake(quake);
        p.n = kCount;
        p.sampleRate = kRate;
        p.dt = 1 / kRate;
        p.server = &server;
        p.channelX = 0;
        p.channelY = 1;
        p.channelZ = 2;
        p.PreHistory = 2000;
        p.staLength = 1000;
        p.TimeAverage = 200;
        p.ThresholdZigZag = 100;
        p.startSec = 1000;
        p.startDate = 45000;
        p.NeedDTU = false;
        for (int c = 0; c < 3; ++c) {
            std::vector<float> axis(kCount);
            for (int i = 0; i < kCount; ++i)
                axis[static_cast<std::size_t>(i)] = static_cast<float>(ground.Acceleration(c, i / kRate, i));
            server.blocks[c] = axis;
            xyz[c] = axis;
            p.xyz[static_cast<std::size_t>(c)] = xyz[c];
        }
    }
    tv::server::simulated::Ground ground{{}};
    tv::server::simulated::Quake quake;
    FakeServer server;
    QuakeCalcParams p;
    std::vector<float> xyz[3];
};

TEST_F(QuakeBlock, PicksBothPhasesAndTheDistance) {
    const std::int32_t code = AnalyseQuakeBlock(p);
    ASSERT_EQ(code, kResultStrong);
    // The P pick is the first sample that the level-4 reconstruction keeps: an atom there spans 46 samples and
    // reaches back up to 45 before the coefficient that first sees the wave, and a noise coefficient above the
    // pre-event maximum is kept as well; so the pick is never late, but may be early by up to a second.
    const double tp = (p.tpDate - p.startDate) * 86400;
    EXPECT_LE(tp, quake.PArrival() + 0.05);
    EXPECT_GE(tp, quake.PArrival() - 1.0);
    // The S pick is the energy maximum of the S burst (the scan back from it stops at the first sample not 0, the
    // one just before): the S motion turns at the length of its envelope, whose maximum lies 0.05 ln 121 = 0.2398 s
    // after the arrival, not at the arrival itself.
    EXPECT_NEAR((p.tsDate - p.startDate) * 86400, quake.SArrival() + 0.2398, 0.05);
    // The distance is v_P (ts - tp) / (k - 1): within what those two picks allow, 6.8 / 0.74 (1.0 + 0.29) s.
    EXPECT_NEAR(p.distance, quake.distance, 6.8 / 0.74 * 1.29);
    EXPECT_EQ(p.bearing, 0.0f);
    // The data for the pins begin at the P pick.
    EXPECT_LE(p.nOut, kCount - static_cast<int>(quake.PArrival() * kRate) + 100);
    EXPECT_GE(p.nOut, kCount - static_cast<int>(quake.PArrival() * kRate) - 5);
}

TEST_F(QuakeBlock, ExitsAndTheirCodes) {
    // Ranges 10, 10 and 16 pass a tolerance of 0.5 (10 / 16 = 0.625); 10, 10 and 25 do not (0.4).
    for (const auto& [z, expected] : std::vector<std::pair<float, bool>>{{16, true}, {25, false}}) {
        for (int c = 0; c < 3; ++c) {
            auto& block = server.blocks[c];
            std::fill(block.begin(), block.end(), 0.0f);
            block[100] = c == 2 ? z : 10;
        }
        p.AmplitudeRation = 0.5f;
        EXPECT_EQ(AnalyseQuakeBlock(p) == kRangesDiffer, !expected) << z;
    }
    EXPECT_EQ(p.magnitude, -1.0f);
    EXPECT_EQ(p.bearing, -1.0f);
    p.PreHistory = kCount;
    EXPECT_EQ(AnalyseQuakeBlock(p), kBadBlock);
    p.PreHistory = 0;
    EXPECT_EQ(AnalyseQuakeBlock(p), kBadBlock);
    p.PreHistory = 2000;
    p.xyz[1] = {};
    EXPECT_EQ(AnalyseQuakeBlock(p), kBadBlock);
    p.xyz[1] = xyz[1];
    p.server = nullptr;  // nothing to centre or measure by
    EXPECT_EQ(AnalyseQuakeBlock(p), kNotDelivered);
    EXPECT_EQ(p.eventType, kNotAnalysed);
}

// The event type follows the block's amplitude maximum, max of sqrt(x² + y² + z²) over the input: equal to the
// threshold is type 3, above it type 4.
TEST_F(QuakeBlock, TheAmplitudeMaximumAgainstTheThreshold) {
    float maxAmp = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        maxAmp = std::max(maxAmp, std::sqrt(xyz[0][i] * xyz[0][i] + xyz[1][i] * xyz[1][i] + xyz[2][i] * xyz[2][i]));
    const std::vector<float> input[3] = {xyz[0], xyz[1], xyz[2]};
    for (const auto& [threshold, expected] : std::vector<std::pair<float, std::int32_t>>{
             {maxAmp, kResultWeak}, {std::nextafter(maxAmp, 0.0f), kResultStrong}}) {
        for (int c = 0; c < 3; ++c)
            xyz[c] = input[c];
        p.ThresholdAccelEvent = threshold;
        EXPECT_EQ(AnalyseQuakeBlock(p), expected) << threshold;
        EXPECT_EQ(p.eventType, expected);
    }
}

// Exits on the way, each with what it leaves: the dumps of the stages reached, the outputs' reset values, and the
// summary, whose first line names the X channel even when the block is refused at once.
TEST_F(QuakeBlock, ExitsLeaveTheirStagesDumps) {
    QTemporaryDir folder;
    p.DirResult = folder.path() + u'/';
    p.NeedDTU = true;
    const auto files = [&] { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); };
    const auto summary = [&] {
        QFile file(folder.filePath("10_Param.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    p.PreHistory = 0;
    EXPECT_EQ(AnalyseQuakeBlock(p), kBadBlock);
    EXPECT_EQ(files(), QStringList{"10_Param.txt"});
    EXPECT_TRUE(summary().startsWith("\xEF\xBB\xBFGS01-X\r\ncode = -95\r\n")) << summary().left(30).data();
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());

    // A band-filtered block that is zero everywhere: nothing survives the denoising, and no dump 4.
    p.PreHistory = 2000;
    for (auto& axis : xyz)
        std::fill(axis.begin(), axis.end(), 0.0f);
    EXPECT_EQ(AnalyseQuakeBlock(p), kBadBlock);
    EXPECT_EQ(p.eventType, kNotAnalysed);
    EXPECT_EQ(files(), (QStringList{"0_DataServer.dtu", "10_Param.txt", "1_DataServer.dtu", "2_DataBefore.dtu",
                                    "3_DataAmplBefore.dtu"}));
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());

    // The P wave 45 s into the minute: the onset lies past the middle, so the first n - tp entries of the
    // eigenvalue series are all before it, 0, and the maximum is at index 0, before any smoothing.
    Fill(45);
    p.NeedDTU = true;
    EXPECT_EQ(AnalyseQuakeBlock(p), kPolarizationAtStart);
    EXPECT_EQ(p.eventType, kNotAnalysed);
    EXPECT_EQ(p.magnitude, -1.0f);
    EXPECT_EQ(p.bearing, -1.0f);
    EXPECT_TRUE(files().contains("5_SelfNumberBefore.dtu"));
    EXPECT_FALSE(files().contains("6_SelfNumberAfter.dtu"));
    EXPECT_TRUE(summary().contains("code = -93\r\n"));
}

// A run that ends with a block not delivered writes only the summary, with the read results that it got.
TEST_F(QuakeBlock, DumpsOnlyWhatTheRunReached) {
    QTemporaryDir folder;
    p.DirResult = folder.path() + u'/';
    p.NeedDTU = false;
    AnalyseQuakeBlock(p);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    p.NeedDTU = true;
    server.blocks.erase(1);
    EXPECT_EQ(AnalyseQuakeBlock(p), kNotDelivered);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"10_Param.txt"});
    QFile file(folder.filePath("10_Param.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF"
                         "GS01-X\r\ncode = -99\r\nsize = 6000\r\n"))
        << bytes.left(60).data();
    EXPECT_TRUE(bytes.contains("retGetData = 0, -1, -2147483648\r\n"));
    EXPECT_TRUE(bytes.contains("Магнитуда = -1.0\r\nДистанция = -1 км\r\n"));
}

// A dump folder that cannot be written: the run goes on as before, and each dump it did not write is told with its
// path and reason.
TEST_F(QuakeBlock, DumpsNotWrittenAreTold) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.DirResult = blocker.fileName() + u'/';
    p.NeedDTU = true;
    QStringList told;
    p.dumpFailed = [&told](const QString& text) { told << text; };
    server.blocks.erase(1);
    EXPECT_EQ(AnalyseQuakeBlock(p), kNotDelivered);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Файл не записан: " + p.DirResult + "10_Param.txt (")) << told[0].toStdString();
}

// The picks on the energy of a denoised block: the first entry not 0, and the entry after the first one not 0
// below the energy maximum (index 0 not examined).
TEST(QuakeOnsets, PicksOnTheEnergy) {
    const auto energy = [](std::initializer_list<std::pair<int, float>> entries) {
        std::vector<float> e(80, 0.0f);
        for (const auto& [i, v] : entries)
            e[static_cast<std::size_t>(i)] = v;
        return e;
    };
    struct Case {
        const char* what;
        std::vector<float> e;
        bool found;
        int first, second;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"zeros up to 37", energy({{38, 1}, {39, 2}, {50, 9}, {60, 1}}), true, 38, 40},
        {"maximum at 50 after a sample not 0", energy({{30, 1}, {49, 1}, {50, 9}}), true, 30, 50},
        {"zeros at 40 .. 49", energy({{20, 1}, {39, 1}, {50, 9}, {51, 1}}), true, 20, 40},
        {"a NaN is not 0", energy({{5, nan}, {50, 9}, {49, 1}}), true, 5, 50},
        {"the first of equal maxima", energy({{10, 1}, {12, 9}, {40, 9}}), true, 10, 11},
    };
    for (const Case& c : cases) {
        int first = -1, second = -1;
        EXPECT_EQ(PickEnergyOnsets(c.e, &first, &second), c.found) << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(second, c.second) << c.what;
    }
    // A maximum at index 0 or 1 leaves nothing to scan: no second pick.
    for (int k : {0, 1}) {
        int second = -1;
        EXPECT_FALSE(PickEnergyOnsets(energy({{k, 9}, {1 - k, 1}, {30, 1}}), nullptr, &second)) << k;
        EXPECT_EQ(second, -1);
        int first = -1;
        EXPECT_TRUE(PickEnergyOnsets(energy({{k, 9}, {30, 1}}), &first, &second)) << "the first pick alone";
        EXPECT_EQ(first, k);
        EXPECT_EQ(second, -1);
    }
    int first = -1;
    EXPECT_FALSE(PickEnergyOnsets(energy({}), &first, nullptr)) << "zero everywhere";
}

// The denoising with thresholds from a quiet pre-event part keeps the block as it is (the inverse of an orthonormal
// wavelet), so that the picks fall on the block's own samples: the first is at most the reach of a level-4 atom of
// "db2" (3 · 15 = 45 samples) before the first sample not 0, the second on the bump's peak.
TEST(QuakeOnsets, DenoisedOnsetOfABump) {
    constexpr int kCount = 1024, kQuiet = 256;
    std::vector<float> axes[3];
    for (int c = 0; c < 3; ++c) {
        axes[c].assign(kCount, 0.0f);
        for (int i = 600; i < 640; ++i) {
            const double s = std::sin(kPi * (i - 600) / 40.0);
            axes[c][static_cast<std::size_t>(i)] = static_cast<float>((c + 1) * s * s);
        }
    }
    const std::array<std::span<const float>, 3> sources = {axes[0], axes[1], axes[2]};
    std::vector<float> out[3] = {std::vector<float>(kCount), std::vector<float>(kCount), std::vector<float>(kCount)};
    int first = -1, second = -1;
    ASSERT_TRUE(FindDenoisedOnset(sources, {out[0], out[1], out[2]}, kCount, kQuiet, &first, &second));
    EXPECT_LE(first, 601);
    EXPECT_GE(first, 601 - 45);
    EXPECT_EQ(second, 620);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kCount; i += 5)
            ASSERT_NEAR(out[c][static_cast<std::size_t>(i)], axes[c][static_cast<std::size_t>(i)], 1e-5) << c << i;

    // Bad arguments give false before any transform; a block with nothing in it has no onset.
    EXPECT_FALSE(FindDenoisedOnset(sources, {}, kCount, kCount, &first, nullptr)) << "m = count";
    EXPECT_FALSE(FindDenoisedOnset(sources, {}, kCount, 0, &first, nullptr)) << "m = 0";
    EXPECT_FALSE(FindDenoisedOnset(sources, {}, kCount, kQuiet, nullptr, nullptr)) << "no output";
    EXPECT_FALSE(FindDenoisedOnset({axes[0], {}, axes[2]}, {}, kCount, kQuiet, &first, nullptr)) << "no Y";
    const std::vector<float> zeros(kCount, 0.0f);
    EXPECT_FALSE(FindDenoisedOnset({zeros, zeros, zeros}, {}, kCount, kQuiet, &first, &second));
}

// Hand-chosen values through the summary's 30 lines.
TEST(QuakeDumps, TheWholeSummary) {
    QuakeCalcParams p;
    p.n = 6000;
    p.dt = 0.01;
    p.startSec = 1000;
    p.startDate = 45000.5;
    p.tpDate = 45000.5 + 25.0 / 86400;
    p.tsDate = 45000.5 + 36.0 / 86400;
    p.PreHistory = 2000;
    p.staLength = 1000;
    p.magnitude = 4.26f;
    p.distance = 101.6f;
    p.probFalseMean = 0.0627f;
    p.maxDispP = 0.5f;
    p.maxDispS = 2.0f;
    p.periodX = 0.5f;
    p.periodY = 1.0f;
    p.periodZ = 1.5f;
    p.readTime = 1059.99;
    QuakeRunScalars run;
    run.names = {QStringLiteral("GS01-XA"), QStringLiteral("Y"), QStringLiteral("Z")};
    run.tp = 2500;
    run.tpEnd = 2750;
    run.tsStart = 3400;
    run.ts = 3600;
    run.tsMax = 3650;
    run.maxP = 0.04f;
    run.maxS = 0.125f;
    run.standardErrors = {1.5e-5f, 0.25f, 12346.0f};
    run.readResults = {0, 0, 0};
    EXPECT_EQ(ParamText(run, p, 4).toStdString(), QStringLiteral("GS01-X\n"
                                                                 "code = 4\n"
                                                                 "size = 6000\n"
                                                                 "t0,        = 1000.00\n"
                                                                 "tp,    n   = 1025.00, 2500\n"
                                                                 "tpEnd, n   = 1027.50, 2750\n"
                                                                 "tpEnd - tp = 2.50\n"
                                                                 "tp = 15.03.2023 12:00:25.00\n"
                                                                 "\n"
                                                                 "tsStart, n = 1034.00, 3400\n"
                                                                 "ts,      n = 1036.00, 3600\n"
                                                                 "tsMax,   n = 1036.50, 3650\n"
                                                                 "ts-tp = 11.00\n"
                                                                 "ts = 15.03.2023 12:00:36.00\n"
                                                                 "\n"
                                                                 "maxP = 0.04 м/с^2\n"
                                                                 "maxS = 0.125 м/с^2\n"
                                                                 "PreHistory = 2.00\n"
                                                                 "Магнитуда = 4.3\n"
                                                                 "Дистанция = 102 км\n"
                                                                 "\n"
                                                                 "StdDef = 1.5e-05,      0.25,   1.235e+04\n"
                                                                 "Prob_FE_mean = 0.063\n"
                                                                 "Max перемещение P-фазы = 0.500000 мм\n"
                                                                 "Max перемещение S-фазы = 2.000000 мм\n"
                                                                 "Отношение S/P = 4.000\n"
                                                                 "Tx_sec=\"0.50\" Ty_sec=\"1.00\" Tz_sec=\"1.50\"\n"
                                                                 "T\u0441\u0440\u0434, сек = 1.00\n"
                                                                 "retGetData = 0, 0, 0\n"
                                                                 "tm = 1059.990000\n")
                                                      .toStdString());
}

// The type of higher rank wins, in the order 4, 3, 2, 1, 5; a running type outside 1 to 5 gives way to any.
TEST(QuakeGroup, EventTypesMergeByRank) {
    const int rank[] = {0, 2, 3, 4, 5, 1};  // by type 0..5: 4 highest, then 3, 2, 1, and 5 lowest
    for (int a = 1; a <= 5; ++a)
        for (int b = -1; b <= 6; ++b) {
            const bool ranked = b >= 1 && b <= 5;
            EXPECT_EQ(MergeEventType(a, b), ranked && rank[b] > rank[a] ? b : a) << a << " then " << b;
        }
    for (int a : {0, -1, 6})
        for (int b : {-1, 1, 3, 5, 6})
            EXPECT_EQ(MergeEventType(a, b), b) << a << " then " << b;
}

// Four members that differ in everything: each value of the merge comes from the rule's own member.
TEST(QuakeGroup, TheMergeTakesEachValueByItsRule) {
    const auto member = [](int state, int type, float magnitude, float distance, double p, double s, double origin,
                           std::array<float, 3> periods) {
        QuakeGroupEntry e;
        e.member = e.ready = e.sensorOk = true;
        e.state = state;
        e.eventType = type;
        e.magnitude = magnitude;
        e.distance = distance;
        e.pDate = p;
        e.sDate = s;
        e.originDate = origin;
        std::copy(periods.begin(), periods.end(), e.periods);
        return e;
    };
    const QuakeGroupEntry d = member(kResultReady, 5, 1.0f, 0, -1, kNoEnd, 46000.43, {0, 0, 0});
    const QuakeGroupEntry a = member(kResultReady, 2, 3.1f, 40, 46000.5, 46000.6, 46000.4, {0.5f, 0, 0.2f});
    // Failed: its type and its P and S dates count, its magnitude, distance, origin and periods do not.
    const QuakeGroupEntry b = member(kCalculationFailed, 4, 9.0f, 500, 46000.45, kNoEnd, 46000.1, {9, 9, 9});
    const QuakeGroupEntry c = member(kResultReady, 1, 4.2f, 60, 0, 46000.55, 46000.42, {0.7f, 0.3f, 0});
    const QuakeGroupEntry* members[] = {&d, &a, &b, &c};
    const auto merged = MergeGroupResults(members);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->eventType, 4) << "5, 2, 4, 1: the 4 of the failed member ranks highest";
    EXPECT_FLOAT_EQ(merged->magnitude, 4.2f) << "the largest of those with a result";
    EXPECT_FLOAT_EQ(merged->distance, 50.0f) << "the mean of the positive distances 40 and 60";
    EXPECT_DOUBLE_EQ(merged->pDate, 46000.45) << "a first -1 gives way; then the earliest positive";
    EXPECT_DOUBLE_EQ(merged->sDate, 46000.55);
    EXPECT_DOUBLE_EQ(merged->originDate, 46000.4) << "the earliest of those with a result";
    EXPECT_FLOAT_EQ(merged->periods[0], 0.6f);
    EXPECT_FLOAT_EQ(merged->periods[1], 0.3f);
    EXPECT_FLOAT_EQ(merged->periods[2], 0.2f);

    // Only failures: no magnitude, distance, origin or periods.
    const QuakeGroupEntry* failed[] = {&b};
    const auto none = MergeGroupResults(failed);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->magnitude, -1);
    EXPECT_EQ(none->distance, -1);
    EXPECT_EQ(none->originDate, 0);
    EXPECT_EQ(none->periods[0], 0);

    // A member still in its event or its analysis, or none finished: nothing yet.
    QuakeGroupEntry busy = a;
    for (int state : {kInEvent, kCalculating}) {
        busy.state = state;
        const QuakeGroupEntry* waiting[] = {&a, &busy};
        EXPECT_FALSE(MergeGroupResults(waiting).has_value()) << state;
    }
    busy.state = kTooShort;
    const QuakeGroupEntry* unfinished[] = {&busy};
    EXPECT_FALSE(MergeGroupResults(unfinished).has_value());
}

// The horizontal axes turned by the bearing: at 90 degrees X' = Y and Y' = -X; 360 and -1 are no bearing, and 0
// leaves the axes alone.
TEST(SeismicAxes, TheBearingTurnsTheHorizontalAxes) {
    CRotateSystem_2D rotation;
    float x[2] = {1, 0.5f}, y[2] = {0, 2};
    rotation.SetAngle(90);
    rotation.Rotate(x, y, 2);
    EXPECT_NEAR(x[0], 0, 1e-7);
    EXPECT_NEAR(y[0], -1, 1e-7);
    EXPECT_NEAR(x[1], 2, 1e-7);
    EXPECT_NEAR(y[1], -0.5, 1e-7);
    for (float refused : {360.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        rotation.SetAngle(refused);
        EXPECT_EQ(rotation.Angle(), 90.0f) << refused;
    }
    rotation.SetAngle(30);
    x[0] = 1;
    y[0] = 0;
    rotation.Rotate(x, y, 1);
    EXPECT_NEAR(x[0], std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(y[0], -0.5, 1e-6);
    rotation.SetAngle(0);
    rotation.Rotate(x, y, 1);
    EXPECT_NEAR(x[0], std::sqrt(3.0) / 2, 1e-6) << "0 turns nothing";
}

TEST(QuakeDumps, TablesAndTitles) {
    QuakeCalcParams p;
    p.sampleRate = 500;
    p.dt = 0.002;
    const std::vector<float> a{1.5f, 2.0f}, b{3, 4};
    DtuDump one{.fileName = "x.dtu",
                .title = "T",
                .columns = 1,
                .data = {a},
                .names = {"A"},
                .units = {"g"},
                .date = 45000.5,
                .time = 10};
    EXPECT_EQ(DtuText(one, p, 2), QStringLiteral("Временная реализация сигнала\nT\nЧастотный диапазон - от 0Гц до "
                                                 "250.000000Гц\nДата:\t15.03.2023\nВремя:\t12:00:00.000\nВремя\tA\n"
                                                 "c\tg\n10.00\t1.5\n10.00\t2\n"));
    DtuDump two = one;
    two.columns = 2;
    two.data[1] = b;
    two.names[1] = "B";
    two.units[1] = "мм";
    EXPECT_TRUE(DtuText(two, p, 1).endsWith(QStringLiteral("Время\tA\tB\nc\tg\tмм\n10.00\t1.5\t3\n")));
    two.vector = true;
    EXPECT_TRUE(DtuText(two, p, 1).endsWith(QStringLiteral("Время\tA\nc\tg\n10.00\t3.3541\n")));
    EXPECT_EQ(ParamTitle("KP01-1Z"), "KP01-1");
    EXPECT_EQ(ParamTitle("KP01-Z"), "KP01-Z");
    EXPECT_EQ(ParamTitle("KP01"), "KP01");
}

}  // namespace
}  // namespace jov::detectors::quake
