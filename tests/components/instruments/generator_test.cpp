// The DS360 generator against its simulated instrument: the start-up line, limits of the inputs, changes in order,
// the status poll, a port change that starts the generator again on the new port, and the accepted baud rates.
#include "tests/components/instruments/instrument_fixture.h"

#include <bit>
#include <limits>

namespace instruments_test {
namespace {

constexpr auto kGenerator = u"JOV.DS360.1";
enum Pin { kFrequency = 1, kAmplitude, kOffset, kOutput };

class GeneratorTest : public InstrumentTest {
protected:
    // Built before the test body, so the simulated generator is listening before any component is
    // made.
    std::unique_ptr<PtyInstrument> generator = Play(u"ds360");
};

TEST_F(GeneratorTest, StartsUpWithOneLineOfEverySettingAndPolls) {
    rig::Instance& ds = Make(kGenerator);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*generator, "STAT?\n");
    ASSERT_GT(polled, 0);
    // The offset returned lies just past the match, so this compares everything sent since the
    // port was opened, not only the matched query.
    EXPECT_EQ(generator->Received().left(polled),
              "*RST;*CLS;FUNC 0;FREQ 1000.000;AMPL 1.000000VR;OFFS 0.00000;OUTE 0;OUTM 0\nSTAT?\n");
    rig_.Run(false);
    rig_.Wait(200);

    // Changed while stopped, these send nothing by themselves and go out in the next start-up
    // line. That line has its own fixed order: the frequency is set last here but comes second
    // there.
    ds.Set(u"SignalType", QStringLiteral("Меандр"));
    // Zero is written as "0.0VR", other amplitudes with six decimals.
    ds.Set(u"Amplitude", 0.0f);
    ds.Set(u"Offset", -0.1f);
    ds.Set(u"OutputStatus", true);
    ds.Set(u"OutputMode", QStringLiteral("Балансный"));
    ds.Set(u"Frequency", 250.0f);
    // In the start-up line "OUTE 0" is followed by a semicolon, so with the line feed this matches
    // only the command sent at the stop.
    const qsizetype stopped = generator->WaitForReceived("OUTE 0\n", polled);
    ASSERT_GT(stopped, 0);
    rig_.Run(true);
    const qsizetype again = StepUntil(*generator, "STAT?\n", stopped);
    ASSERT_GT(again, 0);
    EXPECT_EQ(generator->Received().mid(stopped, again - stopped),
              "*RST;*CLS;FUNC 1;FREQ 250.000;AMPL 0.0VR;OFFS -0.10000;OUTE 1;OUTM 1\nSTAT?\n");
    EXPECT_EQ(generator->Value(u"oute"), 1);
    EXPECT_EQ(generator->Value(u"outm"), 1);
    EXPECT_DOUBLE_EQ(generator->Value(u"offs"), -0.1);
    rig_.Run(false);
}

TEST_F(GeneratorTest, InputsAreHeldToTheirLimitsAndGoOutInOrderOnePerPoll) {
    rig::Instance& ds = Make(kGenerator);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*generator, "STAT?\n");
    ASSERT_GT(polled, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero is raised to 0.001 and 300000 lowered to 200000. Both still go out, since a newer value
    // does not replace one that is waiting.
    ds.Send(kFrequency, 0);
    ds.Send(kFrequency, 300000);
    ds.Send(kFrequency, nan);  // never reaches the generator
    ds.Send(kAmplitude, -1);
    ds.Send(kAmplitude, 2.5f);
    ds.Send(kOffset, nan);
    ds.Send(kOffset, 0.125f);
    // The output input tests the bits and not a rounded number, so 0.5 switches it on.
    ds.SendBits(kOutput, std::bit_cast<std::uint32_t>(0.5f), jov::kind::kFloat);
    ds.SendInt(kOutput, 0);  // the output off is never lost behind the commands before it
    // The names compare exactly, so the lower-case text matches none and selects code 1, which
    // reads back as "Меандр".
    ds.Set(u"SignalType", QStringLiteral("синус"));
    // Ten changes give eight commands, because the two NaN values drop out.
    const QByteArray expected =
        "FREQ 0.001\nFREQ 200000.000\nAMPL 0.0VR\nAMPL 2.500000VR\nOFFS 0.12500\nOUTE 1\nOUTE 0\nFUNC 1\n";
    const qsizetype sent = StepUntil(*generator, expected + "STAT?\n", polled);
    ASSERT_GT(sent, 0) << generator->Received().mid(polled).constData();
    // The search would also succeed with something else in front; this comparison shows that no
    // query or extra command came before the eight.
    EXPECT_EQ(generator->Received().mid(polled, sent - polled), expected + "STAT?\n");
    EXPECT_FLOAT_EQ(Float(ds, u"Frequency"), 200000.0f);
    EXPECT_FLOAT_EQ(Float(ds, u"Amplitude"), 2.5f);
    EXPECT_EQ(Text(ds, u"SignalType"), QStringLiteral("Меандр"));
    EXPECT_EQ(generator->Value(u"oute"), 0);
    EXPECT_DOUBLE_EQ(generator->Value(u"freq"), 200000);
    rig_.Run(false);
}

TEST_F(GeneratorTest, TheStatusAnswerFreesThePollAndSilenceHoldsItFiveSeconds) {
    Make(kGenerator);
    rig_.Run(true);
    const qsizetype first = StepUntil(*generator, "STAT?\n");
    ASSERT_GT(first, 0);
    const qsizetype second = StepUntil(*generator, "STAT?\n", first);
    ASSERT_GT(second, 0) << "answered, so asked again";
    // Set only after the second query was seen, so that the third is the one left without an
    // answer.
    generator->SetFault(Fault::Silent);
    const qsizetype unanswered = StepUntil(*generator, "STAT?\n", second);
    ASSERT_GT(unanswered, 0);
    // The hold is checked from both sides: no query within 3.5 seconds, and one by 5.5.
    EXPECT_TRUE(NotReceived(*generator, "STAT?\n", unanswered, 3500));
    rig_.Wait(2000);
    EXPECT_GT(generator->WaitForReceived("STAT?\n", unanswered), 0);
    rig_.Run(false);
}

TEST_F(GeneratorTest, APortChangeWhileRunningStopsOnTheOldPortAndStartsOnTheNew) {
    // The second generator has to be on port 2 before the number changes, as the start-up follows
    // there at once.
    auto second = Play(u"ds360", 2);
    rig::Instance& ds = Make(kGenerator);
    ds.Set(u"OutputStatus", true);
    rig_.Run(true);
    ASSERT_GT(StepUntil(*generator, "STAT?\n"), 0);
    ds.Set(u"PortNumber", 2);
    // The output was on, so this line can come only from the stop on the old port. The new port
    // then gets the complete start-up with the output on again.
    EXPECT_GT(generator->WaitForReceived("OUTE 0\n"), 0);
    EXPECT_GT(StepUntil(*second, "*RST;*CLS;FUNC 0;FREQ 1000.000;AMPL 1.000000VR;OFFS 0.00000;OUTE 1;OUTM 0\nSTAT?\n"),
              0)
        << second->Received().constData();
    EXPECT_EQ(Int(ds, u"PortNumber"), 2);
    rig_.Run(false);
    rig_.Wait(200);
    EXPECT_GT(second->WaitForReceived("OUTE 0\n"), 0);
}

TEST_F(GeneratorTest, PortNumbersAndBaudRatesAreKeptToWhatTheGeneratorTakes) {
    rig::Instance& ds = Make(kGenerator);
    struct Case {
        const char16_t* property;
        std::int32_t put, reads;
    };
    // Port numbers are held to 1 to 100. A baud rate that is not accepted becomes 9600, neither
    // the nearest rate nor the former one: 38400 gives 9600 although 19200 was set just before.
    for (const Case& c :
         {Case{u"PortNumber", 0, 1}, Case{u"PortNumber", 250, 100}, Case{u"PortNumber", 7, 7},
          Case{u"BaudRate", 19200, 19200}, Case{u"BaudRate", 38400, 9600}, Case{u"BaudRate", 1200, 1200}}) {
        ds.Set(c.property, c.put);
        EXPECT_EQ(Int(ds, c.property), c.reads) << c.put;
    }
}

}  // namespace
}  // namespace instruments_test
