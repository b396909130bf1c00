// The B5-85/1 supply against its simulated instrument: the checksummed set frame and its replacement, the answer
// frame read through a sliding window, a wrong checksum, setpoints that are no number, and the stop.
#include "tests/components/instruments/instrument_fixture.h"

#include <limits>

namespace instruments_test {
namespace {

constexpr auto kSupply = u"JOV.B5_85_1.1";
enum Pin { kVoltage = 1, kCurrent, kPresentVoltage, kPresentCurrent, kTemperature };

class SupplyTest : public InstrumentTest {
protected:
    std::unique_ptr<PtyInstrument> supply = Play(u"b5-85");
};

// Checksums worked out by hand: the sum of the character codes modulo 256.
TEST_F(SupplyTest, SendsTheSetFrameAfterRemoteAndReadsTheAnswerFrame) {
    rig::Instance& b5 = Make(kSupply);
    b5.Set(u"Voltage", 12.3456f);
    b5.Send(kCurrent, 0.5f);
    rig_.Run(true);
    ASSERT_GT(StepUntil(*supply, "Y*s*12345*00500*E5"), 0);
    // The set frame has a poll pass of its own: the first query follows a period later.
    EXPECT_TRUE(NotReceived(*supply, "M*", 0));
    const qsizetype polled = StepUntil(*supply, "M*");
    ASSERT_GT(polled, 0);
    EXPECT_EQ(supply->Received().left(polled), "Y*s*12345*00500*E5M*");
    EXPECT_DOUBLE_EQ(supply->Value(u"volt"), 12.345);
    ASSERT_TRUE(ReadUntil(b5, kTemperature, 1));
    EXPECT_FLOAT_EQ(b5.Last(kPresentVoltage)->AsFloat(), 12.345f);
    EXPECT_FLOAT_EQ(b5.Last(kPresentCurrent)->AsFloat(), 0.5f);
    EXPECT_FLOAT_EQ(b5.Last(kTemperature)->AsFloat(), 31.0f);
    rig_.Run(false);
    rig_.Wait(200);
    EXPECT_GT(supply->WaitForReceived("N*", polled), 0);
}

TEST_F(SupplyTest, ANegativeSetpointKeepsItsSignWithinFiveCharacters) {
    rig::Instance& b5 = Make(kSupply);
    b5.Set(u"Voltage", -0.012f);
    rig_.Run(true);
    EXPECT_GT(StepUntil(*supply, "Y*s*-0012*00000*D1"), 0) << supply->Received().constData();
    rig_.Run(false);
}

TEST_F(SupplyTest, OnlyTheNewestSetFrameOfOnePollGoesOutAndOnesThatAreNoNumberNone) {
    rig::Instance& b5 = Make(kSupply);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*supply, "M*");
    ASSERT_GT(polled, 0);
    ASSERT_TRUE(ReadUntil(b5, kTemperature, 1));
    b5.Send(kVoltage, 5.0f);
    b5.Send(kVoltage, 7.0f);
    b5.Send(kCurrent, std::numeric_limits<float>::quiet_NaN());
    b5.Set(u"Current", std::numeric_limits<float>::infinity());
    b5.Send(kCurrent, 0.25f);
    EXPECT_FLOAT_EQ(Float(b5, u"Current"), 0.25f);
    const qsizetype next = StepUntil(*supply, "M*", polled);
    ASSERT_GT(next, 0);
    EXPECT_EQ(supply->Received().mid(polled, next - polled), "s*07000*00250*DFM*");
    rig_.Run(false);
}

TEST_F(SupplyTest, AGarbageByteInFrontIsSlidOverAndAWrongChecksumIgnored) {
    rig::Instance& b5 = Make(kSupply);
    b5.Set(u"Voltage", 12.345f);
    b5.Set(u"Current", 0.5f);
    supply->SetFault(Fault::Silent);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*supply, "M*");
    ASSERT_GT(polled, 0);
    supply->Send("m*12345*00500*31*00002E");  // the checksum is one off: nothing, and the poll stays held
    DeliverForAWhile();
    EXPECT_TRUE(b5.SentOn(kPresentVoltage).empty());
    EXPECT_TRUE(NotReceived(*supply, "M*", polled, 300));

    supply->Send("xm*12345*00500*31*00002D");
    ASSERT_TRUE(ReadUntil(b5, kTemperature, 1));
    EXPECT_FLOAT_EQ(b5.Last(kPresentVoltage)->AsFloat(), 12.345f);
    EXPECT_EQ(b5.SentOn(kPresentVoltage).size(), 1u);
    rig_.Run(false);
}

TEST_F(SupplyTest, ASilentSupplyIsAskedAgainAfterFiveSeconds) {
    rig::Instance& b5 = Make(kSupply);
    supply->SetFault(Fault::Silent);
    rig_.Run(true);
    rig_.Wait(300);  // remote, 100 ms, the set frame, then the first poll
    const qsizetype first = supply->WaitForReceived("M*");
    ASSERT_GT(first, 0);
    EXPECT_TRUE(NotReceived(*supply, "M*", first, 4800));
    rig_.Wait(400);
    EXPECT_GT(supply->WaitForReceived("M*", first), 0);
    EXPECT_TRUE(b5.SentOn(kPresentVoltage).empty());
    rig_.Run(false);
}

TEST_F(SupplyTest, SetpointsChangedWhileStoppedGoInTheFirstFrameOfTheNextRun) {
    rig::Instance& b5 = Make(kSupply);
    rig_.Run(true);
    ASSERT_GT(StepUntil(*supply, "M*"), 0);
    rig_.Run(false);
    rig_.Wait(200);
    const qsizetype stopped = supply->WaitForReceived("N*");
    ASSERT_GT(stopped, 0);
    b5.Set(u"Voltage", 2.3f);
    rig_.Run(true);
    EXPECT_GT(StepUntil(*supply, "Y*s*02300*00000*D6M*", stopped), 0) << supply->Received().constData();
    rig_.Run(false);
}

}  // namespace
}  // namespace instruments_test
