// The four power supply components on the rig, each driving its simulated supply over a pseudo-terminal with the
// clock stepped: start-up texts, setpoints that reach the supply and read back, clamps, the output switch that is
// never lost, the watchdog after silence or a cut reply, a port that vanishes, and settings kept by a project.
#include "components/instruments/common/serial_port.h"
#include "platform/window/clock.h"
#include "tests/support/rig.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using jov::simulated::Fault;
using jov::simulated::MakeModel;
using jov::simulated::PtyInstrument;

// Make maps this COM number to the current instrument, and the port number test uses the next one
// for a second instrument.
constexpr int kCom = 5;
// How long a supply may stay silent before its component gives up on an answer. Tests that need
// the component to recover wait up to twice this long.
constexpr int kSilenceMs = 5000;

// One supply: its component, its simulated instrument, and the pins and names they share.
struct Supply {
    const char16_t* progId;
    const char16_t* model;
    const char16_t* voltage;  // the property of the (first) voltage setpoint
    const char16_t* current;
    std::int32_t voltagePin, currentPin, outputPin, measuredVoltagePin, measuredCurrentPin;
    const char16_t* modelVolt;  // the simulated instrument's name for that voltage and current
    const char16_t* modelCurr;
    // The first entry serves as the sign that polling has begun, and CommandsSince strips every
    // entry, so a poll text left out here would show up as a command.
    std::vector<QByteArray> polls;  // the poll's texts
};

// This supply is asked for everything in one line, so its poll list has a single entry where the
// others have several.
const QByteArray kPshPoll =
    ":chan1:meas:volt?;:chan1:meas:curr?:chan1:curr?;:chan1:volt?;:chan1:prot:curr?;:chan:prot:volt?;:outp:stat?\n";
// The quantity is chosen by N0 for voltage or N1 for current and then asked for with ?, so the
// three texts are listed apart and can be stripped in whatever order they were sent.
const Supply kMca{u"JovPwrSupplyCtrl.1",  u"mca750", u"Voltage", u"Current", 1, 2, 3, 4, 5, u"volt", u"curr",
                  {"N0\n", "N1\n", "?\n"}};
const Supply kPsh{u"JOV.PSH3610.1", u"psh3610", u"Voltage", u"Current", 1, 2, 3, 4, 5, u"volt", u"curr", {kPshPoll}};
// Names and pins are those of the first channel, though the poll also asks for the second.
const Supply kPpe{u"JOV.PPE3323.1",
                  u"ppe3323",
                  u"Voltage1",
                  u"Current1",
                  1,
                  2,
                  5,
                  6,
                  7,
                  u"volt1",
                  u"curr1",
                  {"VOUT1?\n", "IOUT1?\n", "VOUT2?\n", "IOUT2?\n", "STATUS?\n"}};
// The pins match the PPE's, but lines end in a carriage return and a newline and the queries carry
// no question mark, so a test that looks for ? finds none here.
const Supply kLps{u"JOV.LPS305.1",
                  u"lps305",
                  u"Voltage1",
                  u"Current1",
                  1,
                  2,
                  5,
                  6,
                  7,
                  u"volt1",
                  u"curr1",
                  {"VOUT1\r\n", "IOUT1\r\n", "VOUT2\r\n", "IOUT2\r\n", "STATUS\r\n"}};
// Tests refer to supplies by address, which lets the table-driven ones tell by comparing pointers
// whether the next row needs a new component.
const Supply* const kSupplies[] = {&kMca, &kPsh, &kPpe, &kLps};

QString Name(const Supply& s) {
    return QString::fromUtf16(s.progId);
}

// Loops over several supplies follow one cycle: Make, run, check, stop, a second of clock,
// Destroy. The component has to be gone before the next Make, which replaces the instrument it
// talks to.
class SupplyBench : public ::testing::Test {
protected:
    // Also runs when an ASSERT has left a test in the middle, so a component still running is
    // stopped while its instrument exists.
    void TearDown() override {
        rig.Run(false);
        rig.Wait(1000);
    }
    rig::Instance& Make(const Supply& supply) {
        // The new instrument is built before the assignment destroys the old one.
        instrument = std::make_unique<PtyInstrument>(MakeModel(supply.model));
        EXPECT_TRUE(instrument->Ok());
        // The mapping is made before the port number is set and before any run, so the component's
        // first open finds this instrument.
        EXPECT_TRUE(SetSerialDevicePath(kCom, instrument->Device()));
        // The rig owns the component; the reference is good until Destroy or the end of the test.
        rig::Instance& c = rig.Make(supply.progId);
        c.Set(u"PortNumber", std::int32_t{kCom});
        return c;
    }
    // Steps the clock 10 ms at a time until `done` holds; the bytes cross the line within the steps.
    bool StepUntil(const std::function<bool()>& done, int maxMs = 3000) {
        // The clock steps before the first check, so even a condition that already holds costs 10
        // ms. The default limit allows 300 steps.
        for (int t = 0; t < maxMs; t += 10) {
            rig.Wait(10);
            if (done()) return true;
        }
        return false;
    }
    // The last value sent on `pin` once one equals `expected` (within the instrument's decimals).
    bool ReadsBack(rig::Instance& c, std::int32_t pin, float expected) {
        // Earlier readings may come first, so this waits for a matching one instead of judging the
        // first. The tolerance is needed because replies are decimal text, such as 1499.50.
        return StepUntil([&] {
            const rig::Sent* last = c.Last(pin);
            return last != nullptr && std::abs(last->AsFloat() - expected) < 1e-3f;
        });
    }
    QByteArray ReceivedSince(qsizetype from) const { return instrument->Received().mid(from); }
    // The commands among what the supply received since `from`: everything but the poll.
    QByteArray CommandsSince(const Supply& supply, qsizetype from) const {
        // Only whole poll texts are removed, so `from` has to lie between commands. For the PPE,
        // VSET1 33.00 sent between VOUT1? and IOUT1? is all that remains.
        QByteArray commands = ReceivedSince(from);
        for (const QByteArray& poll : supply.polls)
            commands.replace(poll, "");
        return commands;
    }

    rig::Rig rig;
    // Declared after the rig and therefore destroyed before it; by then TearDown has stopped the
    // run and let a second pass.
    std::unique_ptr<PtyInstrument> instrument;
};

// The order of the start-up matters as much as its values: in all four texts the voltage and
// current setpoints go out before the output is switched on.
TEST_F(SupplyBench, SettingsMadeWhileStoppedGoOutWithTheStartUp) {
    struct Case {
        const Supply* supply;
        std::vector<std::pair<const char16_t*, tv::Variant>> set;
        // Ends with the first poll query, which shows that polling follows the start-up directly.
        // Settings not made by the row appear with the values the component starts with, as
        // OVPSET1 34.00 does for the PPE.
        QByteArray startUp;
    };
    const Case cases[] = {
        {&kMca,
         {{u"Voltage", 1499.5f}, {u"Current", 0.5f}, {u"OutputStatus", true}},
         "u1499.500000\ni0.500000\nf1\nN0\n?\n"},
        {&kPsh,
         {{u"OVPValue", 30.0f}, {u"OVPStatus", true}, {u"Voltage", 5.0f}, {u"Current", 1.5f}, {u"OutputStatus", true}},
         "*rst;*cls;:chan1:prot:volt 30.00;:chan1:prot:curr 1;:chan1:volt 5.00;:chan1:curr 1.50;:outp:stat 1\n"
         ":chan1:meas:volt?;:chan1:meas:curr?:chan1:curr?;:chan1:volt?;:chan1:prot:curr?;:chan:prot:volt?;"
         ":outp:stat?\n"},
        {&kPpe,
         {{u"OVPValue2", 20.0f},
          {u"Voltage1", 3.3f},
          {u"Current1", 0.1f},
          {u"Voltage2", 7.0f},
          {u"Current2", 0.25f},
          {u"OutputStatus", true},
          {u"DigitalVoltage", QStringLiteral("5 В")}},
         "OVPSET1 34.00;OVPSET2 20.00;OCP0;VSET1 3.30;VSET2 7.00;ISET1 0.100;ISET2 0.250;OUT1;VDD5\nVOUT1?\n"},
        {&kLps,
         {{u"Voltage1", 3.3f},
          {u"Current1", 0.1f},
          {u"Voltage2", 7.0f},
          {u"Current2", 0.25f},
          {u"OutputStatus", true},
          {u"DigitalVoltage", QStringLiteral("3.3 В")}},
         "VSET1 3.30\r\nVSET2 7.00\r\nISET1 0.100\r\nISET2 0.250\r\nOUT1\r\nVDD3\r\nVOUT1\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Name(*k.supply).toStdString());
        rig::Instance& c = Make(*k.supply);
        for (const auto& [name, value] : k.set)
            ASSERT_TRUE(tv::Succeeded(c.Set(name, value))) << QString::fromUtf16(name).toStdString();
        // Half a second of clock gives a component that wrote while stopped the chance to show it.
        rig.Wait(500);
        EXPECT_TRUE(instrument->Received().isEmpty()) << "nothing goes out while stopped";
        rig.Run(true);
        // The poll goes on after the start-up and may already have added bytes, so the wait is for
        // enough of them and the comparison takes only that many from the front.
        EXPECT_TRUE(StepUntil([&] { return instrument->Received().size() >= k.startUp.size(); }));
        EXPECT_EQ(instrument->Received().left(k.startUp.size()), k.startUp);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

TEST_F(SupplyBench, ASetpointReachesTheSupplyAndReadsBack) {
    for (const Supply* s : kSupplies) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        c.Set(s->current, 0.5f);
        c.Set(u"OutputStatus", true);
        rig.Run(true);
        // The current was set before the run, so its reading shows that the start-up has taken
        // effect. Only then does the voltage go in by its pin, as a change made in mid-run.
        ASSERT_TRUE(ReadsBack(c, s->measuredCurrentPin, 0.5f));
        // A setpoint from a pin while running goes out as a command and comes back measured.
        c.Send(s->voltagePin, 12.25f);
        ASSERT_TRUE(ReadsBack(c, s->measuredVoltagePin, 12.25f));
        // 12.25 is exact in binary and has two decimals, so it passes through the command text
        // unrounded and can be compared without a tolerance.
        EXPECT_DOUBLE_EQ(instrument->Value(s->modelVolt), 12.25);
        // The property follows the pin: a setpoint received while running is also what the
        // component now reports and would save.
        EXPECT_EQ(c.Get(s->voltage)->ToFloat(), 12.25f);
        EXPECT_EQ(c.Last(s->measuredVoltagePin)->kind, jov::kind::kFloat);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

// Each supply sets the line of its rules, and its simulated supply, which refuses any other, takes all it is sent.
TEST_F(SupplyBench, EachSupplyOpensTheLineItsRulesGive) {
    // Speed, data bits, parity and stop bits: 2400 8N1 is 2400 baud, eight bits, no parity and one
    // stop bit.
    const std::pair<const Supply*, QString> lines[] = {
        {&kMca, "9600 8N1"}, {&kPsh, "9600 8N1"}, {&kPpe, "2400 8N1"}, {&kLps, "2400 8N1"}};
    for (const auto& [s, line] : lines) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        rig.Run(true);
        // The poll comes after the start-up commands, so once it has arrived they have crossed the
        // line too, and the count of refused bytes covers them.
        ASSERT_TRUE(StepUntil([&] { return instrument->Received().contains(s->polls.front()); }))
            << instrument->RefusedBytes() << " bytes refused";
        // Dereferenced on the next line, so a missing value has to end the test here.
        ASSERT_TRUE(instrument->LineInForce().has_value());
        EXPECT_EQ(jov::simulated::LineText(*instrument->LineInForce()), line);
        EXPECT_EQ(instrument->RefusedBytes(), 0);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

TEST_F(SupplyBench, OutputOffIsNeverLostBehindANewerCommand) {
    for (const Supply* s : kSupplies) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        c.Set(u"OutputStatus", true);
        rig.Run(true);
        // The output has to be seen on first; otherwise finding it off at the end would prove
        // nothing.
        ASSERT_TRUE(StepUntil([&] { return instrument->Value(u"on") == 1; }));
        // Within one poll period: the output off, then two other settings.
        c.SendInt(s->outputPin, 0);
        c.Send(s->voltagePin, 2.5f);
        c.Send(s->currentPin, 0.25f);
        // The current was sent last, so once it has arrived the two commands before it have had
        // their turn, and an output still on would mean that the off was lost.
        EXPECT_TRUE(StepUntil([&] { return instrument->Value(s->modelCurr) == 0.25; }));
        EXPECT_EQ(instrument->Value(u"on"), 0);
        EXPECT_DOUBLE_EQ(instrument->Value(s->modelVolt), 2.5);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

TEST_F(SupplyBench, AfterSilenceOrACutReplyTheNextAnswerIsReadWhole) {
    for (const Supply* s : kSupplies) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        c.Set(s->voltage, 12.5f);
        c.Set(u"OutputStatus", true);
        // Set before the run, so the very first answer is cut.
        instrument->SetFault(Fault::CutHalf);
        rig.Run(true);
        // The question mark finds the query of three supplies; the LPS asks without one, so VOUT1
        // is looked for as well.
        ASSERT_TRUE(StepUntil(
            [&] { return instrument->Received().contains("?") || instrument->Received().contains("VOUT1"); }));
        rig.Wait(200);  // the half answer has come
        instrument->SetFault(Fault::Silent);
        // Both the count so far and the index of the next value to be sent, which is the one
        // checked below.
        const std::size_t before = c.SentOn(s->measuredVoltagePin).size();
        // Twice the silence limit, so the component has to give up on the half answer and ask
        // again at least once without reply.
        rig.Wait(std::int64_t{2} * kSilenceMs);
        instrument->SetFault(Fault::None);
        ASSERT_TRUE(StepUntil([&] { return c.SentOn(s->measuredVoltagePin).size() > before; }, 2 * kSilenceMs));
        // Checks the first value after the silence, not the latest, since a later good answer
        // would hide a bad one. If the PPE's half reply 12. were kept, the next answer would be
        // read from a text beginning 12.12.
        EXPECT_FLOAT_EQ(c.SentOn(s->measuredVoltagePin)[before].AsFloat(), 12.5f) << "not glued to the half reply";
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

// A late answer within the silence limit is still taken; the delay passes on the clock.
TEST_F(SupplyBench, ALateAnswerIsTakenWhenItComes) {
    rig::Instance& c = Make(kMca);
    c.Set(u"Voltage", 300.0f);
    c.Set(u"OutputStatus", true);
    // A delay of 3000 ms stays below the 5000 ms limit, so the component should still be waiting
    // when the answer comes.
    instrument->SetFault(Fault::Late, 3000);
    rig.Run(true);
    // Ends at the first voltage query, so the time taken next is, to within a step, the time of
    // asking.
    ASSERT_TRUE(StepUntil([&] { return instrument->Received().endsWith("N0\n?\n"); }));
    const tv::Clock::Ms asked = tv::Clock::Now();
    ASSERT_TRUE(StepUntil([&] { return c.Last(kMca.measuredVoltagePin) != nullptr; }, kSilenceMs));
    // The lower bound shows that the value came from the delayed answer and that the delay ran on
    // the stepped clock.
    EXPECT_GE(tv::Clock::Now() - asked, 3000);
    EXPECT_FLOAT_EQ(c.Last(kMca.measuredVoltagePin)->AsFloat(), 300.0f);
}

// An answer without a number leaves the reading as it was, and that is sent again.
TEST_F(SupplyBench, AnAnswerWithoutANumberSendsTheLastReadingAgain) {
    struct Case {
        const Supply* supply;
        // Each garbage text ends as a real reply of its supply does, so it is recognised as a
        // complete answer and only the number is missing.
        QByteArray voltageQuery, garbage;
    };
    const Case cases[] = {
        {&kMca, "N0\n?\n", "ERRVN"},
        {&kPsh, kPshPoll, "ERR\n"},
        {&kPpe, "VOUT1?\n", "ERR\r"},
        {&kLps, "VOUT1\r\n", "ERR\r\nOK\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Name(*k.supply).toStdString());
        rig::Instance& c = Make(*k.supply);
        c.Set(k.supply->voltage, 7.5f);
        c.Set(u"OutputStatus", true);
        rig.Run(true);
        ASSERT_TRUE(ReadsBack(c, k.supply->measuredVoltagePin, 7.5f));
        // With the model silent, the only answer the component gets is the one the test sends by
        // hand.
        instrument->SetFault(Fault::Silent);
        const qsizetype from = instrument->Received().size();
        // The last thing received has to be the voltage query, since an answer given while another
        // query is open would count for that one. If the poll has stopped at a different query,
        // the component first has to give up on it, hence the long limit.
        ASSERT_TRUE(StepUntil([&] { return ReceivedSince(from).endsWith(k.voltageQuery); }, 2 * kSilenceMs));
        const std::size_t before = c.SentOn(k.supply->measuredVoltagePin).size();
        instrument->Send(k.garbage);
        // 200 ms is far below the silence limit, so a new value within it comes from the garbage
        // and not from a repeated query.
        ASSERT_TRUE(StepUntil([&] { return c.SentOn(k.supply->measuredVoltagePin).size() > before; }, 200));
        EXPECT_FLOAT_EQ(c.Last(k.supply->measuredVoltagePin)->AsFloat(), 7.5f);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

TEST_F(SupplyBench, APortThatVanishesEndsTheReaderAndTheSupplyIsReadAgainOnceItReturns) {
    for (const Supply* s : kSupplies) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        c.Set(s->voltage, 7.5f);
        c.Set(u"OutputStatus", true);
        rig.Run(true);
        ASSERT_TRUE(ReadsBack(c, s->measuredVoltagePin, 7.5f));
        instrument->Hangup();
        // The component runs on for the whole silence limit with its device gone.
        rig.Wait(kSilenceMs);
        ASSERT_TRUE(instrument->Reconnect());
        // The device is mapped again after the reconnect, so the component finds the line under
        // whatever name it now has.
        EXPECT_TRUE(SetSerialDevicePath(kCom, instrument->Device()));
        // Counted after the reconnect with no clock step between, so values beyond this count were
        // sent once the line was back.
        const std::size_t before = c.SentOn(s->measuredVoltagePin).size();
        EXPECT_TRUE(StepUntil([&] { return c.SentOn(s->measuredVoltagePin).size() > before; }, 2 * kSilenceMs));
        EXPECT_FLOAT_EQ(c.Last(s->measuredVoltagePin)->AsFloat(), 7.5f);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

// Setpoints are clamped before they go out (an infinity to its bound), and NaN never reaches the supply.
TEST_F(SupplyBench, ClampsShapeWhatGoesOutAndRefuseWhatIsNoNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const Supply* supply;
        const char16_t* property;
        float value;
        float stored;
        QByteArray command;  // empty: nothing goes out
    };
    // Rows of one supply run in order on the same running component, so each starts from what the
    // last one left: the NaN current keeps the 0.75 of the row before. OVPValue1 of 0.5 becomes 1
    // and pulls the voltage, 33 from an earlier row, down to 0, one volt below the limit.
    const Case cases[] = {
        {&kMca, u"Voltage", 3500, 3000, "u3000.000000\n"},
        {&kMca, u"Voltage", -5, 0, "u0.000000\n"},
        {&kMca, u"Current", 1.2f, 0.75f, "i0.750000\n"},
        {&kMca, u"Current", nan, 0.75f, ""},
        {&kMca, u"Current", -std::numeric_limits<float>::infinity(), 0, "i0.000000\n"},
        {&kPsh, u"Voltage", 40, 37, ":chan1:volt 37.00\n"},
        {&kPsh, u"Current", 11, 10, ":chan1:curr 10.00\n"},
        {&kPsh, u"Voltage", nan, 37, ""},
        {&kPpe, u"Voltage1", 40, 33, "VSET1 33.00\n"},
        {&kPpe, u"Current2", 4, 3, "ISET2 3.000\n"},
        {&kPpe, u"OVPValue1", 0.5f, 1, "VSET1 0.00;OVPSET1 1.00\n"},
        {&kPpe, u"OVPValue2", 50, 34, "OVPSET2 34.00\n"},
        {&kPpe, u"OVPValue2", nan, 34, ""},
        {&kLps, u"Voltage2", 40, 32, "VSET2 32.00\r\n"},
        {&kLps, u"Current1", -1, 0, "ISET1 0.000\r\n"},
        {&kLps, u"Voltage1", std::numeric_limits<float>::infinity(), 32, "VSET1 32.00\r\n"},
    };
    // The component is kept as long as the rows name the same supply; a change stops and destroys
    // it before the next is made. The last one is stopped by TearDown.
    const Supply* made = nullptr;
    rig::Instance* c = nullptr;
    for (const Case& k : cases) {
        SCOPED_TRACE((Name(*k.supply) + u' ' + QString::fromUtf16(k.property)).toStdString());
        if (made != k.supply) {
            if (c != nullptr) {
                rig.Run(false);
                rig.Wait(1000);
                rig.Destroy(c);
            }
            made = k.supply;
            c = &Make(*k.supply);
            rig.Run(true);
            // Two seconds let the start-up go out, so that it is not counted among the commands of
            // the row.
            rig.Wait(2000);
        }
        const qsizetype from = instrument->Received().size();
        c->Set(k.property, k.value);
        // Read back before the clock moves, so the clamp has to happen in the setter and not when
        // the command is written.
        EXPECT_EQ(c->Get(k.property)->ToFloat(), k.stored);
        rig.Wait(500);
        EXPECT_EQ(CommandsSince(*k.supply, from), k.command);
    }
}

// A lower limit takes the voltage with it in one command; a higher one goes out alone.
TEST_F(SupplyBench, AnOverVoltageLimitBelowTheVoltageLowersItInOneCommand) {
    struct Case {
        const Supply* supply;
        const char16_t* limit;
        float voltage;
        QByteArray lower, raise;
    };
    // Lowering the limit to 20 brings 25 V down to 19, one volt below it, and the voltage stands
    // first in the command, so the supply is not left above its new limit. Raising the limit to 30
    // does not bring the voltage back up, so only the limit is sent.
    const Case cases[] = {
        {&kPsh, u"OVPValue", 25, ":chan1:volt 19.00;:chan1:prot:volt 20.00\n", ":chan1:prot:volt 30.00\n"},
        {&kPpe, u"OVPValue1", 25, "VSET1 19.00;OVPSET1 20.00\n", "OVPSET1 30.00\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Name(*k.supply).toStdString());
        rig::Instance& c = Make(*k.supply);
        // Set before the run, so the start-up carries it and the commands counted later hold only
        // what the limit causes.
        c.Set(k.supply->voltage, k.voltage);
        rig.Run(true);
        rig.Wait(2000);
        qsizetype from = instrument->Received().size();
        c.Set(k.limit, 20.0f);
        EXPECT_EQ(c.Get(k.supply->voltage)->ToFloat(), 19.0f);
        rig.Wait(500);
        EXPECT_EQ(CommandsSince(*k.supply, from), k.lower);
        from = instrument->Received().size();
        c.Set(k.limit, 30.0f);
        rig.Wait(500);
        EXPECT_EQ(CommandsSince(*k.supply, from), k.raise);
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

// The PSH-3610's pending commands: a newer one for the same setting takes the old one's place at the back, and the
// limit that lowers the voltage is a setting of its own, so neither a later voltage nor a later limit undoes it.
TEST_F(SupplyBench, PshPendingCommandsEndWithTheSupplyAsTheComponentSaysIt) {
    struct Case {
        std::vector<std::pair<const char16_t*, float>> set;  // within one poll period
        QByteArray commands;
        float volts, limit;
    };
    // In the first row no 30 V goes out: the later 10 V supersedes it and stands behind the limit
    // command. In the second the limit of 38 does not replace the command that lowered the
    // voltage, so both go out and the supply ends at 19 V with a limit of 38.
    const Case cases[] = {
        {{{u"Voltage", 30}, {u"OVPValue", 20}, {u"Voltage", 10}},
         ":chan1:volt 19.00;:chan1:prot:volt 20.00\n:chan1:volt 10.00\n",
         10,
         20},
        {{{u"OVPValue", 20}, {u"OVPValue", 38}},
         ":chan1:volt 19.00;:chan1:prot:volt 20.00\n:chan1:prot:volt 38.00\n",
         19,
         38},
    };
    rig::Instance& c = Make(kPsh);
    rig.Run(true);
    rig.Wait(2000);
    for (const Case& k : cases) {
        // The limit is raised first, so the limit of 20 left by the first row is gone before 30 V
        // is asked for.
        c.Set(u"OVPValue", 38.0f);
        c.Set(u"Voltage", 30.0f);
        rig.Wait(1000);
        const qsizetype from = instrument->Received().size();
        // The clock does not move between these settings, so all of them are pending together when
        // the component next writes.
        for (const auto& [name, value] : k.set)
            c.Set(name, value);
        rig.Wait(1000);
        EXPECT_EQ(CommandsSince(kPsh, from), k.commands);
        EXPECT_EQ(c.Get(u"Voltage")->ToFloat(), k.volts);
        // The component and the simulated supply are asked separately, since the right texts in a
        // wrong order could leave the two with different values.
        EXPECT_DOUBLE_EQ(instrument->Value(u"volt"), k.volts);
        EXPECT_DOUBLE_EQ(instrument->Value(u"ovp"), k.limit);
    }
}

// The unwritten commands do not wait for the next run: its start-up sends the settings anew, and an old command
// behind it would undo a newer one (docs/mends.md).
TEST_F(SupplyBench, StoppingSwitchesTheOutputOffAndDropsWhatWasNotWritten) {
    struct Case {
        const Supply* supply;
        QByteArray stop;
    };
    // The MCA sends two lines at the stop, the others only their output-off command.
    for (const Case& k :
         {Case{&kMca, "f0\n=\n"}, Case{&kPsh, ":outp:stat 0\n"}, Case{&kPpe, "OUT0\n"}, Case{&kLps, "OUT0\r\n"}}) {
        SCOPED_TRACE(Name(*k.supply).toStdString());
        rig::Instance& c = Make(*k.supply);
        instrument->SetFault(Fault::Silent);
        rig.Run(true);
        // Long enough for the start-up and the first query, but short of the silence limit, so the
        // component is still waiting for its answer.
        rig.Wait(2000);
        // The poll waits for an answer that never comes, so these stay unwritten until the stop.
        c.Send(k.supply->voltagePin, 4.0f);
        c.Send(k.supply->currentPin, 0.25f);
        // Taken after the pins were sent and before the stop, so both the stop text and any
        // pending setpoint that slipped out would be counted.
        const qsizetype from = instrument->Received().size();
        rig.Run(false);
        rig.Wait(1000);
        EXPECT_EQ(ReceivedSince(from), k.stop) << "the unwritten commands were dropped, not sent at the stop";
        // A newer setting made while stopped goes out with the start-up, and nothing old overrides it after.
        c.Set(k.supply->current, 0.5f);
        // Lifted before the second run, so that its poll is answered and commands can flow; an old
        // one still queued would then get its chance to go out.
        instrument->SetFault(Fault::None);
        rig.Run(true);
        rig.Wait(2000);
        EXPECT_EQ(instrument->Value(k.supply->modelCurr), 0.5);
        // Covers the stop and the whole second run. The old current of 0.25 is looked for as text,
        // because a value overwritten soon after would not show in the model.
        EXPECT_FALSE(instrument->Received().mid(from).contains("0.25")) << instrument->Received().constData();
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

// The supply's markers say which value an answer is: a current answered where the voltage was asked for is a
// current.
TEST_F(SupplyBench, TheMcaMarkerChoosesThePin) {
    rig::Instance& c = Make(kMca);
    // Nothing but the answer sent below reaches the component, which is why the voltage pin can be
    // expected to have sent nothing at all.
    instrument->SetFault(Fault::Silent);
    rig.Run(true);
    ASSERT_TRUE(StepUntil([&] { return instrument->Received().endsWith("N0\n?\n"); }));
    // AN marks a current, although N0 has just asked for the voltage.
    instrument->Send("0.5000AN");
    ASSERT_TRUE(StepUntil([&] { return c.Last(kMca.measuredCurrentPin) != nullptr; }, 200));
    EXPECT_FLOAT_EQ(c.Last(kMca.measuredCurrentPin)->AsFloat(), 0.5f);
    EXPECT_EQ(c.Last(kMca.measuredVoltagePin), nullptr);
}

TEST_F(SupplyBench, APortNumberIsKeptWithin1To100AndMovesARunningSupplyAtOnce) {
    for (const Supply* s : {&kMca, &kPsh}) {
        SCOPED_TRACE(Name(*s).toStdString());
        rig::Instance& c = Make(*s);
        // Lives to the end of the loop body, so it outlasts the component that moves to it.
        PtyInstrument other{MakeModel(s->model)};
        ASSERT_TRUE(other.Ok());
        EXPECT_TRUE(SetSerialDevicePath(kCom + 1, other.Device()));
        // 0 is raised to 1 and 250 lowered to 100; the last pair puts back the mapped port, which
        // the run below needs.
        for (const auto& [put, kept] : {std::pair{0, 1}, std::pair{250, 100}, std::pair{kCom, kCom}}) {
            c.Set(u"PortNumber", std::int32_t{put});
            EXPECT_EQ(c.Get(u"PortNumber")->ToInt32(), kept);
        }
        rig.Run(true);
        ASSERT_TRUE(StepUntil([&] { return c.Last(s->measuredVoltagePin) != nullptr; }));
        c.Set(u"PortNumber", std::int32_t{kCom + 1});
        // No clock step lies between the move and this count, so bytes that still reached the
        // first instrument afterwards would raise it.
        const qsizetype before = instrument->Received().size();
        EXPECT_TRUE(StepUntil([&] { return other.Received().contains(s->polls.front()); }));
        EXPECT_EQ(instrument->Received().size(), before) << "the first port is left";
        rig.Run(false);
        rig.Wait(1000);
        rig.Destroy(&c);
    }
}

TEST_F(SupplyBench, PshBaudRatesOutsideTheListGive9600AndAnOpenPortTakesTheRateAtOnce) {
    rig::Instance& c = Make(kPsh);
    // 19200 is a usual speed but not one this component accepts, so it falls back to 9600, while
    // 4800 below is kept.
    c.Set(u"BaudRate", std::int32_t{19200});
    EXPECT_EQ(c.Get(u"BaudRate")->ToInt32(), 9600);
    rig.Run(true);
    rig.Wait(500);
    // Set while the port is open, so the new speed has to reach the line itself and not wait for
    // the next open.
    c.Set(u"BaudRate", std::int32_t{4800});
    EXPECT_EQ(c.Get(u"BaudRate")->ToInt32(), 4800);
    // The simulated supply holds the slave end open, so it sees the line's speed.
    EXPECT_EQ(instrument->LineSpeed(), 4800);
}

TEST_F(SupplyBench, LogicSupplyTextsSelectTheirModes) {
    struct Case {
        const Supply* supply;
        QString text, reads;
        QByteArray command;
    };
    // A text has to match exactly: 3,3 В with a comma and off are both unknown and select 5 В,
    // which is then also what the property reads. The same 3.3 V mode is VDD3.3 for the PPE and
    // VDD3 for the LPS.
    const Case cases[] = {
        {&kPpe, "3.3 В", "3.3 В", "VDD3.3\n"}, {&kPpe, "3,3 В", "5 В", "VDD5\n"}, {&kLps, "Откл.", "Откл.", "VDD0\r\n"},
        {&kLps, "3.3 В", "3.3 В", "VDD3\r\n"}, {&kLps, "off", "5 В", "VDD5\r\n"},
    };
    const Supply* made = nullptr;
    rig::Instance* c = nullptr;
    for (const Case& k : cases) {
        SCOPED_TRACE((Name(*k.supply) + u' ' + k.text).toStdString());
        if (made != k.supply) {
            if (c != nullptr) {
                rig.Run(false);
                rig.Wait(1000);
                rig.Destroy(c);
            }
            made = k.supply;
            c = &Make(*k.supply);
            rig.Run(true);
            rig.Wait(2000);
        }
        // Counted after the start-up, which sends a VDD command of its own.
        const qsizetype from = instrument->Received().size();
        c->Set(u"DigitalVoltage", k.text);
        EXPECT_EQ(c->Get(u"DigitalVoltage")->ToText(), k.reads);
        rig.Wait(500);
        EXPECT_EQ(CommandsSince(*k.supply, from), k.command);
    }
}

// Pins are indexed from zero but numbered from one, so index 5 holds pin 6. The components are
// made without an instrument and never run, since the pins are there from the start.
TEST_F(SupplyBench, PinsAreAsStoredScreensKnowThem) {
    const rig::Instance& mca = rig.Make(kMca.progId);
    ASSERT_EQ(mca.Pins().size(), 6u);
    // The space at the end belongs to the name and has to stay.
    EXPECT_EQ(mca.Pins()[1].shortName, "Вых. ток ");
    EXPECT_EQ(mca.Pins()[2].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(mca.Pins()[2].kind, jov::kind::kInteger);
    EXPECT_EQ(mca.Pins()[3].side, jov::PinSide::Right);
    // Heights are fractions of the component's side, not pixels, as 2/3 here and 5/6 for the LPS.
    EXPECT_FLOAT_EQ(mca.Pins()[4].y, 2.0f / 3);
    EXPECT_EQ(mca.Pins()[5].number, 6);
    const rig::Instance& lps = rig.Make(kLps.progId);
    ASSERT_EQ(lps.Pins().size(), 10u);
    EXPECT_EQ(lps.Pins()[4].shortName, "Вкл/выкл");
    EXPECT_FLOAT_EQ(lps.Pins()[4].y, 5.0f / 6);
    EXPECT_EQ(lps.Pins()[8].shortName, "Тек. ток 2");
    EXPECT_EQ(lps.Pins()[9].number, 10);
}

TEST_F(SupplyBench, SettingsSurviveSavingAndOpening) {
    struct Case {
        const Supply* supply;
        std::vector<std::pair<const char16_t*, tv::Variant>> set;
    };
    // Limits stand before the voltages of the same supply and above them, so that no setting
    // lowers another and each value can be expected back as it was put in.
    const Case cases[] = {
        {&kMca,
         {{u"PortNumber", std::int32_t{7}}, {u"Voltage", 1200.0f}, {u"Current", 0.25f}, {u"OutputStatus", true}}},
        {&kPsh,
         {{u"BaudRate", std::int32_t{2400}},
          {u"OVPValue", 30.0f},
          {u"Voltage", 12.0f},
          {u"Current", 2.5f},
          {u"OVPStatus", true},
          {u"OutputStatus", true}}},
        {&kPpe,
         {{u"OVPValue1", 20.0f},
          {u"OVPValue2", 10.0f},
          {u"Voltage1", 5.0f},
          {u"Current1", 1.0f},
          {u"Voltage2", 6.0f},
          {u"Current2", 2.0f},
          {u"OCPStatus", true},
          {u"DigitalVoltage", QStringLiteral("5 В")}}},
        {&kLps, {{u"Voltage1", 30.0f}, {u"Current2", 2.5f}, {u"DigitalVoltage", QStringLiteral("Откл.")}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Name(*k.supply).toStdString());
        // Made by the rig directly and never run, so no instrument is needed and port 7 does not
        // have to be mapped.
        rig::Instance& saved = rig.Make(k.supply->progId);
        for (const auto& [name, value] : k.set)
            ASSERT_TRUE(tv::Succeeded(saved.Set(name, value)));
        rig::Instance& loaded = rig.SaveAndOpen(saved);
        for (const auto& [name, value] : k.set)
            EXPECT_EQ(loaded.Get(name)->ToText(), value.ToText()) << QString::fromUtf16(name).toStdString();
    }
}

}  // namespace
