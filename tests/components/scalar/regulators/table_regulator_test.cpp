// The PID regulator from a table: the set point along the table on the regulator's own clock, the degenerate tables,
// the restart at the first segment, and the operator view.
#include "tests/components/scalar/scalar_fixture.h"
#include "tests/support/threads.h"

#include <QColor>

#include <vector>

namespace scalar_test {
namespace {

constexpr char kProgId[] = "JOV.PIDRegulatorFromTable.1";
enum Pin { kPulse = 1, kValues, kTimes, kControl, kOutput, kReset };

class TableRegulatorTest : public ScalarTest {
protected:
    // The operator twin regulates; the defaults make the output the set point less the measured value.
    rig::Instance& Regulator(const std::vector<float>& values, const std::vector<float>& times) {
        rig::Instance& pid = rig_.Make(QString::fromUtf8(kProgId), true);
        rig_.Run(true);
        pid.SendFloats(kValues, values);
        pid.SendFloats(kTimes, times);
        return pid;
    }
    // The output for a measured value of 0, or NaN when nothing was sent.
    static float SetPoint(rig::Instance& pid) {
        const std::size_t before = pid.SentOn(kOutput).size();
        pid.Send(kControl, 0);
        return pid.SentOn(kOutput).size() > before ? pid.Last(kOutput)->AsFloat() : kNaN;
    }
    // Steps the clock to `ms` after the last start pulse (the clock ticks every 20 ms).
    void At(std::int64_t ms) {
        rig_.Wait(ms + 10 - elapsed_);
        elapsed_ = ms + 10;
    }
    void Start(rig::Instance& pid) {
        pid.SendInt(kPulse, 1);
        elapsed_ = 0;
    }

    std::int64_t elapsed_ = 0;
};

TEST_F(TableRegulatorTest, FollowsTheTableInWholeSecondsAndStopsAtItsEnd) {
    rig::Instance& pid = Regulator({20, 100}, {0, 10});
    Start(pid);
    ASSERT_EQ(Count(pid, kOutput), 1u);
    EXPECT_EQ(pid.Last(kOutput)->AsFloat(), 20);  // the first row at once, whatever is measured
    At(5000);
    EXPECT_EQ(SetPoint(pid), 60);
    At(5980);  // still second 5
    EXPECT_EQ(SetPoint(pid), 60);
    At(10500);
    EXPECT_EQ(SetPoint(pid), 100);
    At(11000);
    EXPECT_TRUE(std::isnan(SetPoint(pid)));  // the table is over: the regulator stops
    At(12000);
    EXPECT_TRUE(std::isnan(SetPoint(pid)));
}

// A second run starts again at the first segment, not where the first one ended: its clock starts from 0, and a later
// segment would give a set point extrapolated back to that time, far from anything in the table.
TEST_F(TableRegulatorTest, StartPulseReturnsToTheFirstSegment) {
    rig::Instance& pid = Regulator({0, 100, 0}, {0, 10, 20});
    Start(pid);
    At(15000);
    SetPoint(pid);  // moves on to the second segment, keeping the previous set point
    EXPECT_EQ(SetPoint(pid), 50);
    Start(pid);
    At(5000);
    EXPECT_EQ(SetPoint(pid), 50);  // 0 → 100 over 0 .. 10 s
}

TEST_F(TableRegulatorTest, ResetPinClearsTheIntegral) {
    rig::Instance& pid = Regulator({10, 10}, {0, 100});
    pid.Set(u"PropKoef", 0.0f);
    pid.Set(u"IntegrKoef", 1.0f);
    Start(pid);
    EXPECT_EQ(SetPoint(pid), 10);
    EXPECT_EQ(SetPoint(pid), 20);
    pid.SendInt(kReset, 0);  // changes nothing
    EXPECT_EQ(SetPoint(pid), 30);
    pid.SendInt(kReset, 1);
    EXPECT_EQ(SetPoint(pid), 10);
}

struct DegenerateCase {
    const char* name;
    std::vector<float> values, times;
    std::int64_t atMs;
    float expected;
};

// One row, equal times and equal values divide by nothing: a segment of zero length gives its end value.
TEST_F(TableRegulatorTest, DegenerateTablesStayInsideAndFinite) {
    const DegenerateCase cases[] = {
        {"one row", {5}, {3}, 1000, 5},
        {"equal times", {1, 2, 3}, {0, 0, 10}, 0, 2},
        {"flat", {4, 4}, {0, 10}, 5000, 4},
        {"times longer than values", {0, 100}, {0, 10, 20, 30}, 5000, 50},
    };
    for (const DegenerateCase& c : cases) {
        rig::Instance& pid = Regulator(c.values, c.times);
        Start(pid);
        EXPECT_EQ(pid.Last(kOutput)->AsFloat(), c.values[0]) << c.name;
        At(c.atMs);
        EXPECT_EQ(SetPoint(pid), c.expected) << c.name;
    }
}

// A shorter array during a run keeps the segment inside the table.
TEST_F(TableRegulatorTest, ShortenedTableDuringARun) {
    rig::Instance& pid = Regulator({0, 100, 0}, {0, 10, 20});
    Start(pid);
    At(15000);
    SetPoint(pid);  // second segment
    pid.SendFloats(kTimes, {0, 30});
    EXPECT_EQ(SetPoint(pid), 50);  // 0 → 100 over 0 .. 30 s at second 15
}

TEST_F(TableRegulatorTest, StartNeedsBothTablesAndEmptyArraysChangeNothing) {
    rig::Instance& pid = rig_.Make(QString::fromUtf8(kProgId), true);
    rig_.Run(true);
    pid.SendFloats(kValues, {3, 4});
    pid.SendInt(kPulse, 1);
    EXPECT_EQ(Count(pid, kOutput), 0u);
    pid.SendFloats(kTimes, {0, 10});
    pid.SendFloats(kValues, {});
    pid.SendInt(kPulse, 1);
    ASSERT_EQ(Count(pid, kOutput), 1u);
    EXPECT_EQ(pid.Last(kOutput)->AsFloat(), 3);
}

TEST_F(TableRegulatorTest, LimitsApplyToTheFirstStepAndDisabledIgnoresInputs) {
    rig::Instance& pid = Regulator({20, 100}, {0, 10});
    pid.Set(u"MaxCurrentValue", 15.0f);
    Start(pid);
    EXPECT_EQ(pid.Last(kOutput)->AsFloat(), 15);
    pid.Set(u"Enabled", tv::VBool(false));
    pid.Send(kControl, 1);
    pid.SendInt(kPulse, 1);
    EXPECT_EQ(Count(pid, kOutput), 1u);
}

TEST_F(TableRegulatorTest, SchemeInstanceDoesNotRegulate) {
    rig::Instance& pid = Make(kProgId);
    rig_.Run(true);
    pid.SendFloats(kValues, {1, 2});
    pid.SendFloats(kTimes, {0, 10});
    pid.SendInt(kPulse, 1);
    pid.Send(kControl, 0);
    EXPECT_EQ(Count(pid, kOutput), 0u);
}

// The clock is a timer of the control's own, on its thread, stopped before the control goes: no thread of the clock is
// left to read a destroyed control (and the sanitizer preset sees that no tick reaches it).
TEST_F(TableRegulatorTest, ClosingWhileTheClockRuns) {
    rig::Instance& pid = Regulator({1, 2}, {0, 10});
    const qsizetype before = rig::Threads();
    Start(pid);
    At(100);
    EXPECT_EQ(rig::Threads(), before) << "the clock runs on a thread of its own";
    rig_.Destroy(&pid);
    rig_.Wait(1000);
    EXPECT_EQ(rig::Threads(), before);
}

TEST_F(TableRegulatorTest, OperatorViewShowsTableProgressAndMeasuredValue) {
    rig::Instance& pid = Regulator({0, 100}, {0, 10});
    EXPECT_EQ(pid.Shot().pixel(65, 35), pid.Shot().pixel(1, 1));  // hidden process: the page colour only

    pid.Set(u"ProcessVisible", tv::VBool(true));
    Start(pid);
    At(5000);
    pid.Send(kControl, 50);
    const QImage shot = pid.Shot();
    ASSERT_EQ(shot.size(), QSize(130, 70));
    // m = 70 / 5 = 14; the bar is 7 high at y 59, and half of the 102-pixel track is done.
    const QColor panel = shot.pixelColor(20, 20), bar = shot.pixelColor(30, 62), track = shot.pixelColor(100, 62);
    EXPECT_LT(panel.lightness(), 20);
    EXPECT_GT(bar.red(), 120);
    EXPECT_LT(bar.green(), 40);
    EXPECT_NEAR(track.red(), track.green(), 4);
    EXPECT_GT(track.red(), 25);
    // The curve runs from (14, 56) to (116, 14): its middle is green, and the measured value a red dot at (65, 35).
    EXPECT_GT(shot.pixelColor(65, 35).red(), 150);
    EXPECT_GT(shot.pixelColor(40, 45).green(), 150);
}

// Each paint of a run draws over the last one, so the measured values leave a trace until the run ends.
// All values equal leave no range to scale by: the table is a level line across the middle.
TEST_F(TableRegulatorTest, OperatorViewDrawsAFlatTableAsALevelLine) {
    rig::Instance& pid = Regulator({3, 3}, {0, 10});
    pid.Set(u"ProcessVisible", tv::VBool(true));
    const QImage shot = pid.Shot();
    ASSERT_EQ(shot.size(), QSize(130, 70));
    for (const int x : {20, 65, 110})
        EXPECT_GT(shot.pixelColor(x, 35).green(), 150) << x;
}

TEST_F(TableRegulatorTest, OperatorViewKeepsTheTraceOfARun) {
    rig::Instance& pid = Regulator({0, 100}, {0, 10});
    pid.Set(u"ProcessVisible", tv::VBool(true));
    Start(pid);
    At(2000);
    pid.Send(kControl, 90);
    pid.Shot();
    At(6000);
    pid.Send(kControl, 10);
    // m = 14 on a 102-pixel track: 90 at 2 s was a dot at (34, 18), 10 at 6 s is one at (75, 51).
    const QImage during = pid.Shot();
    EXPECT_GT(during.pixelColor(34, 18).red(), 150);
    EXPECT_GT(during.pixelColor(75, 51).red(), 150);
    pid.SendInt(kPulse, 0);
    EXPECT_LT(pid.Shot().pixelColor(34, 18).red(), 20);
}

}  // namespace
}  // namespace scalar_test
