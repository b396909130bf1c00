// The CA150 calibrator against its simulated instrument: the start-up commands, the setpoint that outlasts a stop,
// ranges that wait for their function, the measured value and what a reply without a number gives, the watchdog.
#include "tests/components/instruments/instrument_fixture.h"

#include <limits>

namespace instruments_test {
namespace {

constexpr auto kCalibrator = u"JOV.YokogawaCA150.1";
enum Pin { kSetpoint = 1, kMeasured };

class CalibratorTest : public InstrumentTest {
protected:
    std::unique_ptr<PtyInstrument> calibrator = Play(u"ca150");
};

TEST_F(CalibratorTest, StartsUpWithSixCommandsThenTheSetpointThenPolls) {
    rig::Instance& ca = Make(kCalibrator);
    ca.Set(u"SignalFunction", QStringLiteral("Постоянный ток"));
    ca.Set(u"SignalRangeDCA", QStringLiteral("4-20 мА"));
    ca.Set(u"MeasureFunction", QStringLiteral("Сопротивление"));
    ca.Set(u"MeasureRangeR", QStringLiteral("50 кОм"));
    ca.Set(u"SignalOutput", true);
    ca.Set(u"MeasureOutput", true);
    ca.Send(kSetpoint, 1.5f);  // while stopped: sent after the start-up
    rig_.Run(true);
    const qsizetype polled = StepUntil(*calibrator, "OD\r\n");
    ASSERT_GT(polled, 0) << calibrator->Received().constData();
    EXPECT_EQ(calibrator->Received().left(polled), "SF1\r\nSR1\r\nMF2\r\nMR2\r\nSO1\r\nMO1\r\nSD1.500000\r\nOD\r\n");
    EXPECT_DOUBLE_EQ(calibrator->Value(u"sd"), 1.5);

    // The simulated calibrator measures its own source while both outputs are on.
    ASSERT_TRUE(ReadUntil(ca, kMeasured, 1));
    EXPECT_FLOAT_EQ(ca.Last(kMeasured)->AsFloat(), 1.5f);
    EXPECT_EQ(ca.Last(kMeasured)->kind, jov::kind::kFloat);
    rig_.Run(false);
    rig_.Wait(300);
    EXPECT_GE(calibrator->WaitForReceived("SO0\r\nMO0\r\n", polled), 0);
}

TEST_F(CalibratorTest, TextsSelectCodesExactlyAndUnknownOnesTheLast) {
    rig::Instance& ca = Make(kCalibrator);
    struct Case {
        const char16_t* property;
        QString put, reads;
    };
    const Case cases[] = {
        {u"SignalFunction", "Термопара", "Термопара"},
        {u"SignalFunction", "термопара", "Частотный сигнал"},
        {u"MeasureFunction", "", "Частотный сигнал"},
        {u"SignalRangeDCV", "10 В", "10 В"},
        {u"SignalRangeDCV", "50 В", "30 В"},
        {u"MeasureRangeDCV", "5 В", "5 В"},
        {u"SignalRangeTC", "U", "U"},
        {u"SignalRangeTC", "X", "U"},
        {u"SignalRangePulse", "1000 CPM", "1000 CPM"},
        {u"MeasureRangePulse", "CPM", "CPM"},
        {u"MeasureRangePulse", "?", "CPH"},
        {u"MeasureRangeRTD", "JPT100", "JPT100"},
    };
    for (const Case& c : cases) {
        ca.Set(c.property, c.put);
        EXPECT_EQ(Text(ca, c.property), c.reads) << c.put.toStdString();
    }
}

TEST_F(CalibratorTest, WhileRunningChangesGoOutOnePerPollAndARangeOnlyForItsFunction) {
    rig::Instance& ca = Make(kCalibrator);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*calibrator, "OD\r\n");
    ASSERT_GT(polled, 0);
    ASSERT_TRUE(ReadUntil(ca, kMeasured, 1));
    ca.Set(u"SignalFunction", QStringLiteral("Постоянный ток"));
    ca.Set(u"SignalRangeDCV", QStringLiteral("10 В"));  // not the source function now: nothing
    ca.Set(u"SignalRangeDCA", QStringLiteral("4-20 мА"));
    ca.Set(u"MeasureOutput", true);
    const qsizetype next = StepUntil(*calibrator, "OD\r\n", polled);
    ASSERT_GT(next, 0);
    EXPECT_EQ(calibrator->Received().mid(polled, next - polled), "SF1\r\nSR1\r\nMO1\r\nOD\r\n");
    rig_.Run(false);
}

TEST_F(CalibratorTest, AReplyWithoutANumberRepeatsTheLastValueAndNothingBeforeTheFirst) {
    rig::Instance& ca = Make(kCalibrator);
    calibrator->SetFault(Fault::Garbage);
    rig_.Run(true);
    qsizetype at = StepUntil(*calibrator, "OD\r\n");
    ASSERT_GT(at, 0);
    // The garbage line frees the poll, so the next query follows; nothing is sent for it.
    at = StepUntil(*calibrator, "OD\r\n", at);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(ca.SentOn(kMeasured).empty());

    calibrator->SetFault(Fault::None);
    ca.Set(u"SignalOutput", true);
    ca.Set(u"MeasureOutput", true);
    ca.Send(kSetpoint, -0.25f);
    ASSERT_GT(StepUntil(*calibrator, "SD-0.250000\r\nOD\r\n", at), 0);
    ASSERT_TRUE(ReadUntil(ca, kMeasured, 1));
    EXPECT_FLOAT_EQ(ca.Last(kMeasured)->AsFloat(), -0.25f);

    calibrator->SetFault(Fault::Garbage);
    ASSERT_GT(StepUntil(*calibrator, "OD\r\n", calibrator->Received().size()), 0);
    ASSERT_TRUE(ReadUntil(ca, kMeasured, 2));
    EXPECT_FLOAT_EQ(ca.Last(kMeasured)->AsFloat(), -0.25f);
    rig_.Run(false);
}

// Set points that come while an answer is awaited wait in the queue, each its own command, in the order they came.
TEST_F(CalibratorTest, SetpointsThatComeWhileAnAnswerIsAwaitedAllGoOutInOrder) {
    rig::Instance& ca = Make(kCalibrator);
    calibrator->SetFault(Fault::Late, 500);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*calibrator, "OD\r\n");
    ASSERT_GT(polled, 0);
    for (const float value : {1.0f, 2.5f, -3.0f})
        ca.Send(kSetpoint, value);
    const qsizetype next = StepUntil(*calibrator, "OD\r\n", polled);
    ASSERT_GT(next, 0) << calibrator->Received().constData();
    EXPECT_EQ(calibrator->Received().mid(polled, next - polled), "SD1.000000\r\nSD2.500000\r\nSD-3.000000\r\nOD\r\n");
    rig_.Run(false);
}

TEST_F(CalibratorTest, ASilentCalibratorIsAskedAgainAfterTenSeconds) {
    rig::Instance& ca = Make(kCalibrator);
    calibrator->SetFault(Fault::Silent);
    rig_.Run(true);
    rig_.Wait(800);  // the start-up takes 700 ms, then the first query goes out
    const qsizetype first = calibrator->WaitForReceived("OD\r\n");
    ASSERT_GT(first, 0);
    EXPECT_TRUE(NotReceived(*calibrator, "OD\r\n", first, 9500));
    rig_.Wait(700);
    EXPECT_GT(calibrator->WaitForReceived("OD\r\n", first), 0);
    EXPECT_TRUE(ca.SentOn(kMeasured).empty());
    rig_.Run(false);
}

// An unwritten setting does not wait for the next run, whose start-up sends it anew (docs/mends.md); the set point,
// which the start-up does not send, does.
TEST_F(CalibratorTest, AStopDropsUnwrittenSettingsButTheSetpointWaitsForTheNextRun) {
    rig::Instance& ca = Make(kCalibrator);
    calibrator->SetFault(Fault::Silent);
    rig_.Run(true);
    const qsizetype first = StepUntil(*calibrator, "OD\r\n");
    ASSERT_GT(first, 0);
    ca.Set(u"SignalFunction", QStringLiteral("Термопара"));  // queued behind the unanswered query
    ca.Send(kSetpoint, 2.0f);
    ca.Send(kSetpoint, std::numeric_limits<float>::quiet_NaN());  // no number: never sent
    rig_.Run(false);
    rig_.Wait(300);
    const qsizetype stopped = calibrator->WaitForReceived("SO0\r\nMO0\r\n", first);
    ASSERT_GT(stopped, 0);

    calibrator->SetFault(Fault::None);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*calibrator, "OD\r\n", stopped);
    ASSERT_GT(polled, 0);
    const QByteArray second = calibrator->Received().mid(stopped, polled - stopped);
    EXPECT_EQ(second, "SF3\r\nSR0\r\nMF0\r\nMR0\r\nSO0\r\nMO0\r\nSD2.000000\r\nOD\r\n")
        << "the function went out with the start-up, not after it";
    EXPECT_FALSE(calibrator->Received().contains("nan"));
    rig_.Run(false);
}

}  // namespace
}  // namespace instruments_test
