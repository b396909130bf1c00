// The 2182A nanovoltmeter against its simulated instrument: the start-up keys for rate and channel, the range
// command, readings, lines that come unasked, the accepted baud rates and the watchdog.
#include "tests/components/instruments/instrument_fixture.h"

namespace instruments_test {
namespace {

constexpr auto kNanovoltmeter = u"JOV.Keithley2182a.1";
constexpr std::int32_t kReading = 1;

class NanovoltmeterTest : public InstrumentTest {
protected:
    std::unique_ptr<PtyInstrument> meter = Play(u"k2182a");
};

TEST_F(NanovoltmeterTest, StartsFastOnTheSecondChannelAndReadsItsVoltage) {
    rig::Instance& k = Make(kNanovoltmeter);
    EXPECT_EQ(Text(k, u"Rate"), "Fast");
    EXPECT_EQ(Text(k, u"Channel"), "DCV2");
    EXPECT_EQ(Text(k, u"Range"), "10 мВ");
    rig_.Run(true);
    const qsizetype polled = StepUntil(*meter, "READ?\n");
    ASSERT_GT(polled, 0);
    EXPECT_EQ(meter->Received().left(polled),
              "SYST:PRES;*RST;*CLS\nSYST:KEY 31\nSYST:KEY 3\nSENS:VOLT:RANG 0.01\nREAD?\n");
    // The simulated meter reads a tenth of its range, negative on the second channel.
    ASSERT_TRUE(ReadUntil(k, kReading, 1));
    EXPECT_FLOAT_EQ(k.Last(kReading)->AsFloat(), -0.001f);
    rig_.Run(false);
    rig_.Wait(200);
    EXPECT_GT(meter->WaitForReceived("SYST:KEY 17\n", polled), 0);
}

TEST_F(NanovoltmeterTest, TheRateKeyIsPressedOncePerStepAndTheRangeFollowsTheChannel) {
    rig::Instance& k = Make(kNanovoltmeter);
    k.Set(u"Rate", "Slow");
    k.Set(u"Channel", "V1/V2");
    k.Set(u"Range", "1 В");
    rig_.Run(true);
    // Preset, then the rate key three times 150 ms apart, the channel, and the range with its 800 ms.
    rig_.Wait(100 + 100);
    EXPECT_GT(meter->WaitForReceived("SYST:PRES;*RST;*CLS\nSYST:KEY 31\n"), 0);
    rig_.Wait(150);
    EXPECT_GT(meter->WaitForReceived("SYST:KEY 31\nSYST:KEY 31\n"), 0);
    EXPECT_TRUE(NotReceived(*meter, "SYST:KEY 31\nSYST:KEY 31\nSYST:KEY 31\n", 0, 0));
    rig_.Wait(150);
    EXPECT_GT(meter->WaitForReceived("SYST:KEY 31\nSYST:KEY 31\nSYST:KEY 31\n"), 0);
    rig_.Wait(250);
    const qsizetype ranged = meter->WaitForReceived("SYST:KEY 4\nSENS:VOLT:RANG 1\n");
    ASSERT_GT(ranged, 0);
    EXPECT_TRUE(NotReceived(*meter, "READ?\n", ranged, 700));
    rig_.Wait(200);
    EXPECT_GT(meter->WaitForReceived("READ?\n", ranged), 0);
    rig_.Run(false);
}

TEST_F(NanovoltmeterTest, ChannelAndRangeChangesGoOutWhileRunningTheRateWaitsForTheNextStart) {
    rig::Instance& k = Make(kNanovoltmeter);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*meter, "READ?\n");
    ASSERT_GT(polled, 0);
    ASSERT_TRUE(ReadUntil(k, kReading, 1));
    k.Set(u"Channel", "V1/V2");
    k.Set(u"Range", "1000 В");  // not in the list: the last range
    k.Set(u"Rate", "Medium");
    EXPECT_EQ(Text(k, u"Range"), "100 В");
    const qsizetype next = StepUntil(*meter, "READ?\n", polled);
    ASSERT_GT(next, 0);
    EXPECT_EQ(meter->Received().mid(polled, next - polled), "SYST:KEY 4\nSENS:VOLT:RANG 100\nREAD?\n");
    ASSERT_TRUE(ReadUntil(k, kReading, 2));
    EXPECT_FLOAT_EQ(k.Last(kReading)->AsFloat(), 10.0f);
    rig_.Run(false);
}

TEST_F(NanovoltmeterTest, ALineThatComesUnaskedIsDroppedAndNotGluedToTheNextAnswer) {
    rig::Instance& k = Make(kNanovoltmeter);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*meter, "READ?\n");
    ASSERT_GT(polled, 0);
    ASSERT_TRUE(ReadUntil(k, kReading, 1));
    meter->Send("7.5\n12");  // nothing was asked
    DeliverForAWhile();
    EXPECT_EQ(k.SentOn(kReading).size(), 1u);
    ASSERT_GT(StepUntil(*meter, "READ?\n", polled), 0);
    ASSERT_TRUE(ReadUntil(k, kReading, 2));
    EXPECT_FLOAT_EQ(k.Last(kReading)->AsFloat(), -0.001f);
    rig_.Run(false);
}

TEST_F(NanovoltmeterTest, AcceptsItsBaudRatesAndTakesOthersAs9600) {
    rig::Instance& k = Make(kNanovoltmeter);
    for (const auto& [put, reads] : {std::pair{19200, 19200}, {300, 300}, {38400, 9600}, {0, 9600}}) {
        k.Set(u"BaudRate", put);
        EXPECT_EQ(Int(k, u"BaudRate"), reads) << put;
    }
    EXPECT_EQ(Text(k, u"Channel"), "DCV2");
    k.Set(u"Channel", "dcv1");
    EXPECT_EQ(Text(k, u"Channel"), "V1/V2");
    k.Set(u"Rate", "slow");
    EXPECT_EQ(Text(k, u"Rate"), "Fast");
}

TEST_F(NanovoltmeterTest, ASilentMeterIsAskedAgainAfterFiveSecondsAndItsHalfAnswerForgotten) {
    rig::Instance& k = Make(kNanovoltmeter);
    meter->SetFault(Fault::CutHalf);
    rig_.Run(true);
    rig_.Wait(1300);  // the start-up takes 1250 ms at the fast rate
    const qsizetype first = meter->WaitForReceived("READ?\n");
    ASSERT_GT(first, 0);
    DeliverForAWhile();  // half of "-1.000000E-03\n" arrives and waits for its line feed
    meter->SetFault(Fault::None);
    EXPECT_TRUE(NotReceived(*meter, "READ?\n", first, 4000));
    rig_.Wait(1200);
    const qsizetype second = meter->WaitForReceived("READ?\n", first);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(ReadUntil(k, kReading, 1));
    EXPECT_FLOAT_EQ(k.Last(kReading)->AsFloat(), -0.001f) << "read whole, not glued to the half";
    rig_.Run(false);
}

}  // namespace
}  // namespace instruments_test
