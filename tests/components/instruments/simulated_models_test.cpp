// The simulated instruments answer the components' exact texts with the instruments' reply formats, and take only
// the line they speak.
#include "components/instruments/common/serial_port.h"
#include "tests/components/instruments/serial_support.h"
#include "tools/simulated-instruments/models.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <gtest/gtest.h>

namespace {

using jov::simulated::Fault;
using jov::simulated::MakeModel;

// Each script goes into a fresh model in one Feed, so the expected answer is all its replies run
// together, terminators included. For mca750 the first ? comes after N0 and gives 1499.50VN, the
// second comes after N1 and gives 0.0000AN.
TEST(SimulatedInstruments, AnswerTheirQueriesInTheirReplyFormats) {
    struct Case {
        const char* kind;
        QByteArray commands, answer;
    };
    // Only queries are answered: lps305 gets two settings and one VOUT2, and its answer holds a
    // single value with a single OK. The psh3610 poll line holds seven queries and gives seven
    // lines, in the order asked.
    const Case cases[] = {
        {"mca750", "u1499.500000\nf1\nN0\n?\nN1\n?\n", "1499.50VN0.0000AN"},
        {"psh3610",
         "*rst;*cls;:chan1:prot:volt 30.00;:chan1:prot:curr 1;:chan1:volt 5.00;:chan1:curr 1.50;:outp:stat 1\n"
         ":chan1:meas:volt?;:chan1:meas:curr?:chan1:curr?;:chan1:volt?;:chan1:prot:curr?;:chan:prot:volt?;"
         ":outp:stat?\n",
         "5.000\n1.500\n1.500\n5.000\n1.000\n30.000\n1.000\n"},
        {"ppe3323",
         "OVPSET1 34.00;OVPSET2 34.00;OCP0;VSET1 3.30;VSET2 0.00;ISET1 0.100;ISET2 0.000;OUT1;VDD5\nVOUT1?\n",
         "3.300\r"},
        {"lps305", "VSET2 7.25\r\nOUT1\r\nVOUT2\r\n", "7.250\r\nOK\r\n"},
        {"ca150", "SO1\r\nMO1\r\nSD1.500000\r\nOD\r\n", "1.50000\r\n"},
        {"k2182a", "SYST:KEY 3\nSENS:VOLT:RANG 10\nREAD?\n", "-1.000000E+00\n"},
        {"b5-85", "Y*s*12000*01000*D5M*", "m*12000*01000*31*00001D"},
        {"ds360", "*RST;*CLS;FUNC 1;FREQ 250.000;AMPL 0.0VR;OFFS 0.10000;OUTE 1;OUTM 0\nSTAT?\n", "0\n"},
        {"a34401a", "SYST:REM;*RST;*CLS\nCONF:FREQ\nREAD?\n", "5.00000000E+01\n"},
        {"loopback", "A\r\n", "A\r\n"},
    };
    for (const Case& c : cases) {
        auto model = MakeModel(QString::fromLatin1(c.kind));
        ASSERT_TRUE(model) << c.kind;
        EXPECT_EQ(model->Feed(c.commands), c.answer) << c.kind;
    }
}

// Fed one byte at a time, the model has to keep an unfinished command between calls. The second
// line, OUTE 0, overrides the OUTE 1 of the first, so the final 0 shows that both lines were
// carried out.
TEST(SimulatedInstruments, KeepTheirStateAcrossCommandsSplitAnywhere) {
    auto generator = MakeModel(u"ds360");
    const QByteArray line = "*RST;*CLS;FUNC 1;FREQ 250.000;AMPL 2.500000VR;OFFS -0.10000;OUTE 1;OUTM 1\nOUTE 0\n";
    for (const char byte : line)
        generator->Feed(QByteArrayView(&byte, 1));
    EXPECT_EQ(generator->Value(u"func"), 1);
    EXPECT_EQ(generator->Value(u"freq"), 250);
    EXPECT_EQ(generator->Value(u"ampl"), 2.5);
    EXPECT_EQ(generator->Value(u"offs"), -0.1);
    EXPECT_EQ(generator->Value(u"outm"), 1);
    EXPECT_EQ(generator->Value(u"oute"), 0);

    auto supply = MakeModel(u"b5-85");
    supply->Feed("s*12000*01000*00");  // a wrong checksum changes nothing
    EXPECT_EQ(supply->Value(u"volt"), 0);
}

// Each SetFault replaces the one before on the same meter. A reading in this meter's format, such
// as 5.00000000E+01 with its newline, has 15 characters; half of that, rounded down, is the 7
// characters of 1.23450.
TEST(SimulatedInstruments, MisbehaveAsTold) {
    auto meter = MakeModel(u"a34401a");
    meter->SetFault(Fault::Silent);
    EXPECT_TRUE(meter->Feed("READ?\n").isEmpty());
    meter->SetFault(Fault::Garbage);
    EXPECT_EQ(meter->Feed("READ?\n"), "ERR?\n");
    meter->SetFault(Fault::CutHalf);
    EXPECT_EQ(meter->Feed("READ?\n"), "1.23450");
}

// Bytes on a line that is not the instrument's own are refused, neither taken nor answered. A pseudo-terminal keeps
// the speed and the stop bits, and holds every line at eight bits without parity, so those two cannot differ here.
TEST(SimulatedInstruments, TakeOnlyTheLineTheySpeak) {
    struct Case {
        const char16_t* kind;
        int baud;
        short stop;
        bool taken;
    };
    const Case cases[] = {
        {u"ca150", 9600, kStopTwo, true},    {u"ca150", 9600, kStopOne, false},
        {u"ca150", 19200, kStopTwo, false},  {u"mca750", 9600, kStopOne, true},
        {u"mca750", 9600, kStopTwo, false},  {u"b5-85", 4800, kStopOne, false},
        {u"ppe3323", 2400, kStopOne, true},  {u"lps305", 9600, kStopOne, false},
        {u"k2182a", 19200, kStopOne, true},  // its speed is the one chosen on its panel
        {u"k2182a", 19200, kStopTwo, false}, {u"loopback", 4800, kStopTwo, true},
    };
    // Instrument and port look at their lines on the clock, so from here bytes move only as the
    // loop below steps it.
    tv::Clock::SetManual(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.kind).toStdString() + " " + std::to_string(c.baud) + " " +
                     std::to_string(c.stop));
        jov::simulated::PtyInstrument instrument(MakeModel(c.kind));
        ASSERT_TRUE(instrument.Ok());
        ASSERT_TRUE(SetSerialDevicePath(9, instrument.Device()));
        CSerialPort port;
        port.SetPort(9);
        ASSERT_EQ(port.Open(), CSerialPort::kOk);
        // Speed and stop bits are set before the write, because the instrument judges the bytes by
        // the line as it then stands.
        ASSERT_EQ(port.SetBaudRate(c.baud), CSerialPort::kOk);
        ASSERT_EQ(port.SetStopBits(c.stop), CSerialPort::kOk);
        port.WriteRaw("?\n");
        // Taken and refused bytes are counted together, so either outcome ends the wait as soon as
        // both bytes of the query are accounted for; 100 steps is the limit.
        for (int t = 0; t < 1000 && instrument.Received().size() + instrument.RefusedBytes() < 2; t += 10) {
            tv::Clock::Advance(10);
            jov::simulated::AwaitLines();
        }
        EXPECT_EQ(instrument.Received(), c.taken ? "?\n" : "");
        EXPECT_EQ(instrument.RefusedBytes(), c.taken ? 0 : 2);
        port.Close();
    }
    // One more second passes while the clock is still stepped, so that anything due within it runs
    // before real time returns.
    tv::Clock::Advance(1000);
    tv::Clock::SetManual(false);
}

}  // namespace
