// The 34401A multimeter against its simulated instrument: the start-up with the extra commands of the alternating
// measurements, a new measurement while running and the pause after it, readings and lines without a number, the
// watchdog, the stop, and a port that vanishes.
#include "tests/components/instruments/instrument_fixture.h"

namespace instruments_test {
namespace {

// No measurement is chosen in the tests that leave MeasureType alone, so they run at its default,
// constant voltage, where the simulated meter reads 1.2345; the 50 of a frequency thus tells which
// measurement was in force.
constexpr auto kMultimeter = u"JOV.Agilent.1";
constexpr std::int32_t kReading = 1;

class MultimeterTest : public InstrumentTest {
protected:
    // Made with the fixture, before a test body runs, so port 1 already leads to this meter when a
    // component opens it.
    std::unique_ptr<PtyInstrument> meter = Play(u"a34401a");
};

TEST_F(MultimeterTest, StartsRemoteConfiguredAndReadsUntilItIsReturnedToLocal) {
    rig::Instance& dmm = Make(kMultimeter);
    dmm.Set(u"MeasureType", QStringLiteral("Частота"));
    rig_.Run(true);
    rig_.Wait(400);  // remote at 100 ms, the frequency at 200, its extra commands at 300 and 400
    // Searched as one piece, so the match also shows that nothing came between the four commands.
    const qsizetype configured = meter->WaitForReceived("SYST:REM;*RST;*CLS\nCONF:FREQ\nTRIG:DEL 1\nDET:BAND MIN\n");
    ASSERT_GT(configured, 0) << meter->Received().constData();
    // The last extra command goes at 400 ms, so the pause ends near 1200: this check runs to 1100,
    // and the 200 ms after it reach 1300.
    EXPECT_TRUE(NotReceived(*meter, "READ?\n", configured, 700)) << "the meter settles for 800 ms";
    rig_.Wait(200);
    EXPECT_GT(meter->WaitForReceived("READ?\n", configured), 0);
    // The simulated meter reads 50 Hz.
    ASSERT_TRUE(ReadUntil(dmm, kReading, 1));
    EXPECT_FLOAT_EQ(dmm.Last(kReading)->AsFloat(), 50.0f);
    EXPECT_EQ(meter->Value(u"remote"), 1);
    rig_.Run(false);
    rig_.Wait(200);
    EXPECT_GT(meter->WaitForReceived("*RST;*CLS;SYST:LOC\n", configured), 0);
    EXPECT_EQ(meter->Value(u"remote"), 0);
}

TEST_F(MultimeterTest, ANewMeasurementWhileRunningTakesItsExtraCommandsAndAPauseBeforeTheNextReading) {
    rig::Instance& dmm = Make(kMultimeter);
    rig_.Run(true);
    const qsizetype polled = StepUntil(*meter, "READ?\n");
    ASSERT_GT(polled, 0);
    // The first reading is taken before the change, so the second one counted below belongs to the
    // new measurement.
    ASSERT_TRUE(ReadUntil(dmm, kReading, 1));
    EXPECT_FLOAT_EQ(dmm.Last(kReading)->AsFloat(), 1.2345f);
    dmm.Set(u"MeasureType", QStringLiteral("Частота"));
    rig_.Wait(100);
    const qsizetype configured = meter->WaitForReceived("CONF:FREQ\n", polled);
    ASSERT_GT(configured, 0);
    rig_.Wait(100);
    EXPECT_GT(meter->WaitForReceived("TRIG:DEL 1\n", configured), 0);
    rig_.Wait(100);
    // The end of both extra commands is where the pause is watched from; searching them together
    // shows that no reading is asked for between them.
    const qsizetype extras = meter->WaitForReceived("TRIG:DEL 1\nDET:BAND MIN\n", configured);
    ASSERT_GT(extras, 0);
    // The two waits bracket the pause: no query after 400 ms, one by 700.
    EXPECT_TRUE(NotReceived(*meter, "READ?\n", extras, 400)) << "no reading within 500 ms";
    rig_.Wait(300);
    EXPECT_GT(meter->WaitForReceived("READ?\n", extras), 0);
    ASSERT_TRUE(ReadUntil(dmm, kReading, 2));
    EXPECT_FLOAT_EQ(dmm.Last(kReading)->AsFloat(), 50.0f);

    // A direct measurement only pauses.
    dmm.Set(u"MeasureType", QStringLiteral("Непрерывность эл. цепей"));
    EXPECT_EQ(Text(dmm, u"MeasureType"), QStringLiteral("Непрерывность эл. цепей"));
    const qsizetype continuity = StepUntil(*meter, "CONF:CONT\n", extras);
    ASSERT_GT(continuity, 0);
    EXPECT_GT(StepUntil(*meter, "READ?\n", continuity), 0);
    // Looked at only after the next query, by which time any extra command would have gone out
    // ahead of it.
    EXPECT_FALSE(meter->Received().mid(continuity).contains("TRIG"));
    rig_.Run(false);
}

TEST_F(MultimeterTest, ALineWithoutANumberSendsNothingUntilAReadingAndThenRepeatsIt) {
    rig::Instance& dmm = Make(kMultimeter);
    meter->SetFault(Fault::Garbage);
    rig_.Run(true);
    const qsizetype first = StepUntil(*meter, "READ?\n");
    ASSERT_GT(first, 0);
    // StepUntil gives up after 3000 ms, well before the watchdog's ten seconds, so a second query
    // here can only come from the line having ended the first.
    const qsizetype second = StepUntil(*meter, "READ?\n", first);
    ASSERT_GT(second, 0) << "the line frees the poll";
    EXPECT_TRUE(dmm.SentOn(kReading).empty());
    meter->SetFault(Fault::None);
    qsizetype at = StepUntil(*meter, "READ?\n", second);
    ASSERT_TRUE(ReadUntil(dmm, kReading, 1));
    EXPECT_FLOAT_EQ(dmm.Last(kReading)->AsFloat(), 1.2345f);
    meter->SetFault(Fault::Garbage);
    at = StepUntil(*meter, "READ?\n", at);
    ASSERT_GT(at, 0);
    // The answer to this query holds no number, so the second value on the pin is the last good
    // reading sent again.
    ASSERT_TRUE(ReadUntil(dmm, kReading, 2));
    EXPECT_FLOAT_EQ(dmm.Last(kReading)->AsFloat(), 1.2345f);
    rig_.Run(false);
}

TEST_F(MultimeterTest, ASilentMeterIsAskedOnceEveryTenSeconds) {
    Make(kMultimeter);
    meter->SetFault(Fault::Silent);
    rig_.Run(true);
    rig_.Wait(1100);  // remote, configure, 800 ms, then the first reading is asked for
    const qsizetype first = meter->WaitForReceived("READ?\n");
    ASSERT_GT(first, 0);
    // The first query goes out at about 1.1 s and is given up ten seconds later. This check ends
    // at 10.6 s, and the next wait reaches 11.3 s, past that moment.
    EXPECT_TRUE(NotReceived(*meter, "READ?\n", first, 9500));
    rig_.Wait(700);
    const qsizetype second = meter->WaitForReceived("READ?\n", first);
    EXPECT_GT(second, 0);
    rig_.Run(false);
}

TEST_F(MultimeterTest, TextsAndBaudRatesAsTheMeterTakesThem) {
    rig::Instance& dmm = Make(kMultimeter);
    EXPECT_EQ(Text(dmm, u"MeasureType"), QStringLiteral("Постоянное напряжение"));
    // Differs from a known text only in its first letter's case, which is enough not to match; the
    // setting then takes a fixed fallback rather than keeping its former value.
    dmm.Set(u"MeasureType", QStringLiteral("частота"));
    EXPECT_EQ(Text(dmm, u"MeasureType"), QStringLiteral("Испытание диодов"));
    // 19200, which the nanovoltmeter accepts, reads back as 9600 here.
    for (const auto& [put, reads] : {std::pair{19200, 9600}, {4800, 4800}, {9600, 9600}}) {
        dmm.Set(u"BaudRate", put);
        EXPECT_EQ(Int(dmm, u"BaudRate"), reads) << put;
    }
}

TEST_F(MultimeterTest, AVanishedPortEndsTheReaderAndTheMeterIsReadAgainOnceItReturns) {
    rig::Instance& dmm = Make(kMultimeter);
    rig_.Run(true);
    ASSERT_GT(StepUntil(*meter, "READ?\n"), 0);
    ASSERT_TRUE(ReadUntil(dmm, kReading, 1));
    meter->Hangup();
    ASSERT_TRUE(meter->Reconnect());
    EXPECT_TRUE(SetSerialDevicePath(1, meter->Device()));
    // Taken after the reconnection, so that queries from before the loss do not count.
    const qsizetype from = meter->Received().size();
    // The watchdog finds the port gone after its silence and opens it again; the line may take a moment to be
    // seen as lost, so the clock goes on in watchdog periods until a reading comes.
    bool read = false;
    // Each step is just over one ten-second silence, and six of them allow about a minute of the
    // clock.
    for (int period = 0; period < 6 && !read; ++period) {
        rig_.Wait(10100);
        // A query alone is not enough: a second value must also arrive, which shows that the
        // reopened port is being read. It is waited for only once the query has reached the meter.
        read = meter->WaitForReceived("READ?\n", from, 300ms) > 0 &&
               serial_test::DeliverUntil([&] { return dmm.SentOn(kReading).size() >= 2; });
    }
    EXPECT_TRUE(read);
    rig_.Run(false);
}

TEST_F(MultimeterTest, SettingsSurviveSavingAndOpening) {
    // Port 4, the period and 2400 baud all differ from what a new component is given or starts
    // with, so a setting lost in saving would show. Nothing runs, so no instrument is needed on
    // that port.
    rig::Instance& saved = Make(kMultimeter, 4);
    saved.Set(u"MeasureType", QStringLiteral("Период"));
    saved.Set(u"BaudRate", 2400);
    rig::Instance& opened = rig_.SaveAndOpen(saved);
    EXPECT_EQ(Int(opened, u"PortNumber"), 4);
    EXPECT_EQ(Text(opened, u"MeasureType"), QStringLiteral("Период"));
    EXPECT_EQ(Int(opened, u"BaudRate"), 2400);
}

}  // namespace
}  // namespace instruments_test
