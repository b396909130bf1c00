// What every polled instrument does alike, one table row a kind: it opens the line of its rules; a port that vanishes
// mid-run is opened again when it returns and the instrument gets its start-up anew; a control closed while it runs
// sends its stop commands; and its settings survive saving and opening a project.
#include "tests/components/instruments/instrument_fixture.h"

#include <utility>
#include <vector>

namespace instruments_test {
namespace {

struct Kind {
    const char16_t* progId;
    const char16_t* model;
    QByteArray startUp;  // how the start-up begins
    QByteArray poll;
    QByteArray stop;
    std::int32_t readingPin;  // 0: none
    int silenceMs;
    std::vector<std::pair<const char16_t*, tv::Variant>> settings;  // made, saved and opened again
    QString line;                                                   // the line it sets (a BaudRate at its default)
};

const Kind kKinds[] = {
    {u"JOV.YokogawaCA150.1",
     u"ca150",
     "SF0\r\nSR0\r\n",
     "OD\r\n",
     "SO0\r\nMO0\r\n",
     2,
     10000,
     {{u"SignalFunction", QStringLiteral("Постоянный ток")},
      {u"MeasureFunction", QStringLiteral("Сопротивление")},
      {u"SignalOutput", true},
      {u"SignalRangeDCA", QStringLiteral("4-20 мА")},
      {u"MeasureRangeR", QStringLiteral("5 кОм")},
      {u"MeasureRangePulse", QStringLiteral("CPM")}},
     "9600 8N2"},
    {u"JOV.Keithley2182a.1",
     u"k2182a",
     "SYST:PRES;*RST;*CLS\n",
     "READ?\n",
     "SYST:KEY 17\n",
     1,
     5000,
     {{u"BaudRate", std::int32_t{2400}},
      {u"Channel", QStringLiteral("V1/V2")},
      {u"Range", QStringLiteral("1 В")},
      {u"Rate", QStringLiteral("Medium")}},
     "9600 8N1"},
    {u"JOV.B5_85_1.1", u"b5-85", "Y*", "M*", "N*", 3, 5000, {{u"Voltage", 12.5f}, {u"Current", 0.75f}}, "9600 8N1"},
    {u"JOV.DS360.1",
     u"ds360",
     "*RST;*CLS;",
     "STAT?\n",
     "OUTE 0\n",
     0,
     5000,
     {{u"BaudRate", std::int32_t{19200}},
      {u"SignalType", QStringLiteral("Меандр")},
      {u"Frequency", 2500.0f},
      {u"Amplitude", 0.5f},
      {u"Offset", -0.25f},
      {u"OutputStatus", true},
      {u"OutputMode", QStringLiteral("Балансный")}},
     "9600 8N1"},
    {u"JOV.Agilent.1", u"a34401a", "SYST:REM;*RST;*CLS\n", "READ?\n", "*RST;*CLS;SYST:LOC\n", 1, 10000, {}, "9600 8N1"},
};

class KindsTest : public InstrumentTest {};

TEST_F(KindsTest, APortThatVanishesIsOpenedAgainAndTheInstrumentStartedUpAnew) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(QString::fromUtf16(k.progId).toStdString());
        auto instrument = Play(k.model);
        rig::Instance& c = Make(k.progId);
        rig_.Run(true);
        ASSERT_GT(StepUntil(*instrument, k.poll), 0);
        instrument->Hangup();
        ASSERT_TRUE(instrument->Reconnect());
        EXPECT_TRUE(SetSerialDevicePath(1, instrument->Device()));
        const qsizetype from = instrument->Received().size();
        // The watchdog finds the port gone after its silence; the loss may take a moment to be seen, so the clock
        // goes on for a few of its periods.
        const qsizetype started = StepUntil(*instrument, k.startUp, from, 4 * k.silenceMs);
        ASSERT_GT(started, 0) << instrument->Received().mid(from).constData();
        EXPECT_GT(StepUntil(*instrument, k.poll, started), 0);
        if (k.readingPin != 0) {
            const std::size_t before = c.SentOn(k.readingPin).size();
            EXPECT_TRUE(ReadUntil(c, k.readingPin, before + 1));
        }
        rig_.Run(false);
        rig_.Wait(1000);
        rig_.Destroy(&c);
    }
}

// Each instrument sets the line of its rules, and its simulated instrument, which refuses any other, takes all it is
// sent.
TEST_F(KindsTest, EachOpensTheLineItsRulesGive) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(QString::fromUtf16(k.progId).toStdString());
        auto instrument = Play(k.model);
        rig::Instance& c = Make(k.progId);
        rig_.Run(true);
        ASSERT_GT(StepUntil(*instrument, k.poll), 0) << instrument->RefusedBytes() << " bytes refused";
        ASSERT_TRUE(instrument->LineInForce().has_value());
        EXPECT_EQ(jov::simulated::LineText(*instrument->LineInForce()), k.line);
        EXPECT_EQ(instrument->RefusedBytes(), 0);
        rig_.Run(false);
        rig_.Wait(1000);
        rig_.Destroy(&c);
    }
}

TEST_F(KindsTest, AControlClosedWhileRunningSendsItsStopCommands) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(QString::fromUtf16(k.progId).toStdString());
        auto instrument = Play(k.model);
        rig::Instance& c = Make(k.progId);
        rig_.Run(true);
        const qsizetype polled = StepUntil(*instrument, k.poll);
        ASSERT_GT(polled, 0);
        rig_.Destroy(&c);
        EXPECT_GT(instrument->WaitForReceived(k.stop, polled, 2s), 0) << instrument->Received().mid(polled).constData();
        rig_.Run(false);
    }
}

TEST_F(KindsTest, SettingsSurviveSavingAndOpening) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(QString::fromUtf16(k.progId).toStdString());
        rig::Instance& saved = Make(k.progId, 4);
        for (const auto& [name, value] : k.settings)
            ASSERT_TRUE(tv::Succeeded(saved.Set(name, value))) << QString::fromUtf16(name).toStdString();
        rig::Instance& opened = rig_.SaveAndOpen(saved);
        EXPECT_EQ(Int(opened, u"PortNumber"), 4);
        for (const auto& [name, value] : k.settings)
            EXPECT_EQ(opened.Get(name)->ToText(), value.ToText()) << QString::fromUtf16(name).toStdString();
    }
}

}  // namespace
}  // namespace instruments_test
