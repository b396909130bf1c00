// The station detector's plain code: its sample arrays and dumps, the event measurements against values worked out
// by hand or in closed form, and the geometry of its three-axis trigger.
#include "components/detectors/common/seismo/detector_trigger.h"
#include "components/detectors/common/seismo/event_measures.h"
#include "components/detectors/common/seismo/signal_arrays.h"
#include "tests/components/detectors/cycle_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace jov::detectors::seismo {
namespace {

TEST(SmartArray, ShrinkingKeepsTheAllocationGrowingReplacesIt) {
    SmartArray a;
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(a.Data(), nullptr);
    ASSERT_TRUE(a.ReSize(8));
    for (std::uint32_t i = 0; i < 8; ++i)
        a[i] = float(i);
    const float* before = a.Data();
    ASSERT_TRUE(a.ReSize(4));
    EXPECT_EQ(a.Data(), before);
    EXPECT_EQ(a.Capacity(), 8u);
    EXPECT_EQ(a[3], 3.0f);
    ASSERT_TRUE(a.ReSize(8));  // back within the allocation: the values stay
    EXPECT_EQ(a[7], 7.0f);
    ASSERT_TRUE(a.ReSize(16));
    EXPECT_EQ(a.Capacity(), 16u);

    const std::vector<float> source{1, 2, 3};
    ASSERT_TRUE(a.Assign(source.data(), 3));
    SmartArray b;
    ASSERT_TRUE(b.CopyFrom(a));
    ASSERT_EQ(b.Size(), 3u);
    EXPECT_EQ(b[2], 3.0f);
    ASSERT_TRUE(b.Assign(nullptr, 5));
    EXPECT_EQ(b.Size(), 0u);
    SmartArrayF64 d;
    EXPECT_TRUE(d.ReSize(2));
    EXPECT_FALSE(d.ReSize(0xFFFFFFFFu));  // 32 GiB: refused, and the array left empty
    EXPECT_EQ(d.Size(), 0u);
    EXPECT_EQ(d.Capacity(), 0u);
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// A dump's file as a text file of the system: a UTF-8 byte-order mark and CR LF line ends.
std::string AsFile(const std::string& text) {
    std::string file = "\xEF\xBB\xBF";
    for (const char c : text)
        file += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return file;
}

TEST(SignalDump, HeaderAndLinesForOneThreeAndAmplitudeColumns) {
    QTemporaryDir dir;
    const std::vector<float> x{3, 1.5f}, y{4, -2}, z{12, 0.25f};
    SignalDump dump{.title = "Событие",
                    .x = x.data(),
                    .y = y.data(),
                    .z = z.data(),
                    .names = {"X", "Y", "Z"},
                    .units = {"g", "g", "м/с2"},
                    .startDate = 0.5,
                    .t0 = 2,
                    .count = 2,
                    .columns = 1,
                    .sampleRate = 1};
    const std::string head =
        "Временная реализация сигнала\nСобытие\nЧастотный диапазон - от 0Гц до 0.500000Гц\n"
        "Дата:\t30.12.1899\nВремя:\t12:00:00\nВремя\t";
    ASSERT_TRUE(WriteSignalDump(dir.filePath("one.dtu"), dump));
    EXPECT_EQ(ReadAll(dir.filePath("one.dtu")), AsFile(head + "X\nc\tg\n2.00\t3\n3.00\t1.5\n"));

    dump.columns = 3;
    ASSERT_TRUE(WriteSignalDump(dir.filePath("three.dtu"), dump));
    EXPECT_EQ(ReadAll(dir.filePath("three.dtu")),
              AsFile(head + "X\tY\tZ\nc\tg\tg\tм/с2\n2.00\t3\t4\t12\n3.00\t1.5\t-2\t0.25\n"));

    dump.amplitudeMode = true;
    ASSERT_TRUE(WriteSignalDump(dir.filePath("amp.dtu"), dump));
    EXPECT_EQ(ReadAll(dir.filePath("amp.dtu")), AsFile(head + "X\nc\tg\n2.00\t13\n3.00\t2.51247\n"));

    dump.amplitudeMode = false;
    dump.y = nullptr;  // three columns with a missing signal
    EXPECT_FALSE(WriteSignalDump(dir.filePath("bad.dtu"), dump));
    EXPECT_FALSE(WriteSignalDump(dir.filePath("no/such/folder/x.dtu"), SignalDump{.x = x.data(), .count = 2}));
}

TEST(EventMeasures, AmplitudeAndSumOfSquares) {
    const std::vector<float> x{3, 0}, y{4, 1}, z{12, 0};
    std::vector<float> out(2);
    ASSERT_TRUE(VectorAmplitude({x, y, z}, out, 2));
    EXPECT_FLOAT_EQ(out[0], 13.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    ASSERT_TRUE(SumOfSquares({x, y, z}, out, 2));
    EXPECT_FLOAT_EQ(out[0], 169.0f);
    EXPECT_FALSE(VectorAmplitude({x, y, z}, out, 0));
    EXPECT_FALSE(SumOfSquares({x, y, std::span<const float>()}, out, 2));
    EXPECT_EQ(out, (std::vector<float>{0, 0}));  // zeroed on failure
}

// Small deterministic noise with a burst a hundred times as strong from sample `onset` on (Haar, level 3: the
// coefficients cover whole 8-sample cells, so the entry is the onset itself).
TEST(EventMeasures, WaveEntryIsTheFirstSampleAboveTheNoise) {
    const int n = 1024, onset = 600;
    std::vector<float> axes[3];
    unsigned seed = 12345;
    for (auto& a : axes) {
        a.resize(n);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const float noise = float((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f;
            a[std::size_t(i)] = 0.01f * noise + (i >= onset && i < onset + 200 ? std::sin(0.3f * i) : 0.0f);
        }
    }
    const Axes in{axes[0], axes[1], axes[2]};
    int entry = -1;
    ASSERT_TRUE(FindWaveEntry(in, {}, n, 400, 0, 3, &entry));
    EXPECT_EQ(entry, onset);

    std::vector<float> out(n, 7.0f);
    for (int r : {0, n, n + 5})
        EXPECT_FALSE(FindWaveEntry(in, {out, out, out}, n, r, 0, 3, &entry)) << r;
    EXPECT_EQ(out, std::vector<float>(n, 7.0f));
    const std::vector<float> quiet(n, 0.0f);  // nothing above the noise
    EXPECT_FALSE(FindWaveEntry({quiet, quiet, quiet}, {}, n, 400, 0, 3, &entry));
}

TEST(EventMeasures, ZigZagTroughWalksBothWaysAndStopsAtTheEnds) {
    // A rise that drops within the tolerance is passed; the rise at 7 lasts.
    const std::vector<float> wobble{5, 4, 3, 4, 2, 1, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(FindZigZagTrough(wobble, 0, 11, 2), 7);
    const std::vector<float> mirror(wobble.rbegin(), wobble.rend());
    EXPECT_EQ(FindZigZagTrough(mirror, 11, 0, 2), 4);
    // Starting upwards: the falling phase first needs a lasting fall.
    const std::vector<float> hill{0, 1, 2, 1, 0, -1, -2, -1, 0, 1, 2};
    EXPECT_EQ(FindZigZagTrough(hill, 0, 10, 1), 7);
    // A rising signal has no trough.
    const std::vector<float> rising{0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(FindZigZagTrough(rising, 0, 6, 1), 0);
    // The look-ahead meets the end: the last candidate.
    const std::vector<float> tail{3, 2, 1, 0, 1};
    EXPECT_EQ(FindZigZagTrough(tail, 0, 4, 5), 4);
    EXPECT_EQ(FindZigZagTrough(tail, 0, 100, 5), 4);  // a target beyond the signal
    EXPECT_EQ(FindZigZagTrough(tail, 9, 0, 1), 0);
}

TEST(EventMeasures, ExtremumFromZeroFindsNothing) {
    const std::vector<float> s{1, 0, 1, 0, 1};
    Extremum e;
    EXPECT_FALSE(FindExtremum(0, s, 0, true, &e));
    ASSERT_TRUE(FindExtremum(0, s, 1, true, &e));
    EXPECT_EQ(e.index, 2);
    EXPECT_EQ(e.kind, 1);
}

std::vector<float> Cosine(int n, int period) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] = float(std::cos(2 * std::numbers::pi * i / period));
    return s;
}

// Each axis's main period is the cycle of the largest swing around the motion maximum, the forward one on a tie.
TEST(EventMeasures, MainPeriodsTakeTheCycleOfTheLargestSwing) {
    const detector_test::DisagreeingCycles cycles = detector_test::Cycles();
    std::array<float, 3> periods{};
    ASSERT_TRUE(ComputeMainPeriods({cycles.axes[0], cycles.axes[1], cycles.axes[2]}, detector_test::kCycleReference,
                                   100.0, 0.03, &periods));
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(periods[c], static_cast<float>(cycles.periods[c] / 100.0)) << c;
}

TEST(EventMeasures, MainPeriodsOfThreeCosines) {
    const auto x = Cosine(1000, 50), y = Cosine(1000, 40), z = Cosine(1000, 80);
    std::array<float, 3> periods{};
    ASSERT_TRUE(ComputeMainPeriods({x, y, z}, 500, 100.0, 0.03, &periods));
    EXPECT_NEAR(periods[0], 0.5f, 1e-6f);
    EXPECT_NEAR(periods[1], 0.4f, 1e-6f);
    EXPECT_NEAR(periods[2], 0.8f, 1e-6f);

    // A flat axis finds no extremum: its period is 0, the others are measured.
    const std::vector<float> flat(1000, 1.0f);
    ASSERT_TRUE(ComputeMainPeriods({x, flat, z}, 500, 100.0, 0.03, &periods));
    EXPECT_EQ(periods[1], 0.0f);
    EXPECT_NEAR(periods[2], 0.8f, 1e-6f);

    // An averaging width of two samples or less measures nothing.
    periods = {9, 9, 9};
    EXPECT_FALSE(ComputeMainPeriods({x, y, z}, 500, 100.0, 0.029, &periods));
    EXPECT_EQ(periods, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(ComputeMainPeriods({x, y, z}, 500, 0.0, 1.0, &periods));
}

TEST(DetectorTrigger, BufferLengthMustHoldTheWindowsInWholeBlocks) {
    struct Case {
        int length, block, sta, lta;
        bool ok;
    };
    for (const Case& c : {Case{25000, 100, 1000, 10000, true}, Case{25000, 300, 1200, 9900, false},
                          Case{25000, 100, 1000, 24000, false}, Case{25000, 100, 1050, 10000, false},
                          Case{25000, 25000, 0, 0, false}, Case{50000, 100, 1000, 10000, true}}) {
        CDetectorShiftSTA_LTA trigger;
        EXPECT_EQ(CreateDetectorTrigger(trigger, c.length, c.block, c.sta, c.lta), c.ok) << c.length << "/" << c.block;
        EXPECT_EQ(trigger.ChannelCount(), c.ok ? 3 : 0);
        if (c.ok) {
            EXPECT_EQ(trigger.Capacity(), c.length);
            EXPECT_EQ(trigger.ChannelWindow(2).size(), std::size_t(c.length));
        }
    }
}

}  // namespace
}  // namespace jov::detectors::seismo
