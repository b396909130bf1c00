// The RS-232 interface on a pseudo-terminal: its pins and line settings, texts and bytes out exactly as handed in,
// what the port receives out as one text and one array per delivery, the on/off gate, and a port that vanishes.
#include "tests/components/instruments/instrument_fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include <termios.h>

namespace instruments_test {
namespace {

using ::testing::ElementsAre;

constexpr auto kComPort = u"JOV.ComPort.1";
// The property manager takes number 4, so the byte pins come after it as 5 and 6. The numbers are
// what the rig sends to and what the table below looks up.
enum Pin { kTextIn = 1, kOnOff, kTextOut, kPropertyManager, kBytesIn, kBytesOut };

class ComPortTest : public InstrumentTest {
protected:
    // Runs with the gate open, the loopback peer at the far end.
    rig::Instance& Running() {
        // The gate is opened only after the run has started. The returned instance is still
        // running, so each test that uses it stops the rig itself.
        rig::Instance& port = Make(kComPort);
        rig_.Run(true);
        port.SendInt(kOnOff, 1);
        return port;
    }
    // As a member it is built before the test body, so the simulated port exists before any
    // component is made. It sends back what it receives, which lets one write exercise both
    // directions.
    std::unique_ptr<PtyInstrument> peer = Play(u"loopback");
};

TEST_F(ComPortTest, PublishesItsPinsWithThePropertyManagerAmidThem) {
    rig::Instance& port = Make(kComPort);
    struct Expected {
        std::int32_t number;
        jov::PinType type;
        std::int32_t kind;
        float x, y;
        const char* name;
    };
    // Inputs sit on the left edge (x = 0) at quarters of the height, outputs on the right (x = 1)
    // at thirds. The property manager is left out here and checked by its place alone.
    const Expected expected[] = {
        {kTextIn, jov::PinType::IN_STRING, 4, 0, 0.25f, "Входная строка"},
        {kOnOff, jov::PinType::IN_BOOL, 0, 0, 0.75f, "Вкл\\Выкл"},
        {kTextOut, jov::PinType::OUT_STRING, 4, 1, 1.0f / 3, "Выходная строка"},
        {kBytesIn, jov::PinType::IN_PARRAY, 101, 0, 0.5f, "Входные данные"},
        {kBytesOut, jov::PinType::OUT_PARRAY, 101, 1, 2.0f / 3, "Выходные данные"},
    };
    const auto& pins = port.Pins();
    // An assertion and not an expectation, because the next line indexes the fourth pin.
    ASSERT_EQ(pins.size(), 6u);
    EXPECT_EQ(pins[3].number, kPropertyManager);
    for (const Expected& e : expected) {
        // Pins are looked up by number, so apart from the property manager their order in the list
        // is not fixed by this test.
        const auto pin = std::find_if(pins.begin(), pins.end(), [&](const auto& p) { return p.number == e.number; });
        ASSERT_NE(pin, pins.end()) << e.number;
        EXPECT_EQ(pin->type, e.type) << e.number;
        EXPECT_EQ(pin->kind, e.kind) << e.number;
        EXPECT_FLOAT_EQ(pin->x, e.x) << e.number;
        EXPECT_FLOAT_EQ(pin->y, e.y) << e.number;
        EXPECT_EQ(pin->shortName, QString::fromUtf8(e.name));
    }
}

TEST_F(ComPortTest, LineSettingsReadBackAsTheirTextsCompareExactly) {
    rig::Instance& port = Make(kComPort);
    EXPECT_EQ(Text(port, u"Bode"), "9600");
    EXPECT_EQ(Text(port, u"Parity"), "No");
    EXPECT_EQ(Text(port, u"Data"), "8");
    EXPECT_EQ(Text(port, u"StopBit"), "1");
    struct Case {
        const char16_t* property;
        const char* put;
        const char* reads;
    };
    // The cases share one instance and their order matters. A parity or stop bit text that matches
    // nothing selects the last choice (Space, 2), while a number that cannot be read leaves the
    // former value: "seven" reads 7 and "fast" reads 19200 only because the case before set them.
    // Text around a number is tolerated, as in " 4800 baud".
    const Case cases[] = {
        {u"Parity", "Even", "Even"}, {u"Parity", "even", "Space"},    {u"Parity", "Mark", "Mark"},
        {u"StopBit", "1.5", "1.5"},  {u"StopBit", "1,5", "2"},        {u"StopBit", "1", "1"},
        {u"Data", "7", "7"},         {u"Data", "seven", "7"},         {u"Bode", "19200", "19200"},
        {u"Bode", "fast", "19200"},  {u"Bode", " 4800 baud", "4800"},
    };
    for (const Case& c : cases) {
        port.Set(c.property, QString::fromUtf8(c.put));
        EXPECT_EQ(Text(port, c.property), QString::fromUtf8(c.reads)) << c.put;
    }
    EXPECT_EQ(Text(port, u"StopBit"), "1") << "the data bits leave the stop bits alone";
}

TEST_F(ComPortTest, TheLineTakesItsSettingsAtRunAndChangesWhileRunning) {
    serial_test::PtyPair pty;
    // Port 3 is pointed at a bare pseudo-terminal, so the test can ask the terminal itself for its
    // settings instead of trusting the properties.
    EXPECT_TRUE(SetSerialDevicePath(3, pty.device));
    rig::Instance& port = Make(kComPort, 3);
    port.Set(u"Bode", "19200");
    port.Set(u"StopBit", "2");
    rig_.Run(true);
    termios tio{};
    // The settings belong to the terminal and not to one descriptor, so the test's own descriptor
    // shows what the component set through its own.
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B19200);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    port.Set(u"Bode", "2400");
    port.Set(u"StopBit", "1");
    // Nothing waits between the property and this query, so the change has to be on the line by
    // the time Set returns.
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B2400);
    EXPECT_EQ(tio.c_cflag & CSTOPB, 0u);
    rig_.Run(false);
}

// The text goes out from the scheme instance, the only one the component has; were it written only by an operator
// instance, the text input would do nothing (see docs/mends.md).
TEST_F(ComPortTest, ATextGoesOutAndWhatComesBackLeavesAsTextAndBytes) {
    rig::Instance& port = Running();
    port.SendText(kTextIn, "A\r\n");
    ASSERT_GE(peer->WaitForReceived("A\r\n"), 0) << "the scheme instance writes the text";
    ASSERT_TRUE(ReadUntil(port, kBytesOut, 1));
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    const rig::Sent& text = *port.Last(kTextOut);
    ASSERT_TRUE(text.typed.has_value());
    EXPECT_EQ(text.typed->kind, jov::kind::kText);
    ASSERT_NE(text.typed->Text(), nullptr);
    EXPECT_EQ(*text.typed->Text(), "A\r\n");
    const rig::Sent& bytes = *port.Last(kBytesOut);
    EXPECT_EQ(bytes.kind, jov::kind::kFloatArray);
    // One float per byte: 'A' is 65, carriage return 13, line feed 10. Both line end characters
    // must survive, so the terminal may not translate either of them.
    EXPECT_THAT(bytes.Floats(), ElementsAre(65, 13, 10));
    rig_.Run(false);
}

TEST_F(ComPortTest, ArraysGoOutAsBytesRoundedAndHeldToAByteAtMost512) {
    rig::Instance& port = Running();
    // These become 3, 4, 0, 255, 0x41 and 0: halves round up here, values outside a byte stop at
    // its ends, and a NaN turns into zero. The remaining 594 values are filler that takes the
    // array past the limit of 512.
    std::vector<float> values = {3.4f, 3.5f, -7, 300, 0x41, std::numeric_limits<float>::quiet_NaN()};
    values.resize(600, 0x5A);
    port.SendFloats(kBytesIn, values);
    // The length is given because the third byte is zero, which would otherwise end the string
    // after two characters.
    QByteArray expected("\x03\x04\x00\xFF\x41\x00", 6);
    expected += QByteArray(512 - 6, 0x5A);
    ASSERT_GE(peer->WaitForReceived(expected), 0) << peer->Received().size();
    EXPECT_EQ(peer->Received(), expected) << "nothing beyond the 512th value";
    rig_.Run(false);
}

// A cp1251 text keeps its letters on the wire and back.
TEST_F(ComPortTest, TextsTravelInTheEightBitCodePage) {
    rig::Instance& port = Running();
    port.SendText(kTextIn, QStringLiteral("Приём"));
    // Five letters make five bytes; in UTF-8 they would be ten.
    ASSERT_GE(peer->WaitForReceived("\xCF\xF0\xE8\xB8\xEC"), 0);
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    EXPECT_EQ(*port.Last(kTextOut)->typed->Text(), QStringLiteral("Приём"));
    rig_.Run(false);
}

TEST_F(ComPortTest, TheGateHoldsBackSendingAndDropsWhatArrivesWhileShut) {
    rig::Instance& port = Running();
    port.SendInt(kOnOff, 0);
    port.SendText(kTextIn, "not sent");
    port.SendFloats(kBytesIn, {1, 2, 3});
    peer->Send("dropped");
    // Gives the component time to read and discard the bytes while the gate is shut. Without the
    // pause they could still be on their way when it opens, and would then arrive together with
    // the "B" below.
    DeliverForAWhile();
    EXPECT_TRUE(port.SentOn(kTextOut).empty());
    EXPECT_TRUE(port.SentOn(kBytesOut).empty());
    EXPECT_TRUE(NotReceived(*peer, "not sent", 0));

    port.SendBits(kOnOff, 0x3F800000u, jov::kind::kFloat);  // a float 1.0 opens the gate as well: any bit counts
    peer->Send("B");
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    EXPECT_EQ(*port.Last(kTextOut)->typed->Text(), "B") << "nothing of what came while shut is kept";
    rig_.Run(false);

    // The gate is still open here, so it is the stop alone that holds this text back.
    port.SendText(kTextIn, "stopped");
    EXPECT_TRUE(NotReceived(*peer, "stopped", 0));
}

TEST_F(ComPortTest, ReceivedTextLeavesAsATextWhateverThePeerSentOnTheInput) {
    rig::Instance& port = Running();
    tv::TypedValue number;
    number.kind = jov::kind::kElementRecord;
    number.payload = 2.5f;
    // A number and then a null value arrive on the text input. Neither may be written to the port.
    port.SendTyped(kTextIn, &number);
    port.SendTyped(kTextIn, nullptr);
    DeliverForAWhile();  // the loopback would send back anything written
    EXPECT_TRUE(port.SentOn(kTextOut).empty());
    peer->Send("x");
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    EXPECT_EQ(port.Last(kTextOut)->typed->kind, jov::kind::kText);
    EXPECT_EQ(*port.Last(kTextOut)->typed->Text(), "x");
    rig_.Run(false);
}

TEST_F(ComPortTest, APortThatVanishesIsOpenedAgainWhenItReturns) {
    rig::Instance& port = Running();
    port.SendText(kTextIn, "one");
    // Waiting for the first echo settles the count at one, so that the wait for a second text
    // below can only be met by one that came after the reconnection.
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    peer->Hangup();
    ASSERT_TRUE(peer->Reconnect());
    // The reopened pseudo-terminal may have another device path, so port 1 is pointed at it again
    // before the component looks for it.
    EXPECT_TRUE(SetSerialDevicePath(1, peer->Device()));
    // The reader notices the loss in real time; the component looks for its port once a second of the clock.
    bool back = false;
    for (int second = 0; second < 30 && !back; ++second) {
        rig_.Wait(1000);
        // The text is sent anew in each round, since one handed in while the port is gone is not
        // kept for later.
        port.SendText(kTextIn, "two");
        back = peer->WaitForReceived("two", 0, 100ms) >= 0;
    }
    ASSERT_TRUE(back);
    ASSERT_TRUE(ReadUntil(port, kTextOut, 2));
    EXPECT_EQ(*port.Last(kTextOut)->typed->Text(), "two");
    rig_.Run(false);
}

TEST_F(ComPortTest, ABurstAbove512BytesLeavesWholeAndInOrderInPiecesOfAtMost512) {
    rig::Instance& port = Running();
    QByteArray burst;
    // 1500 bytes need at least three pieces of 512. As 512 is no multiple of 26, a piece lost or
    // out of place breaks the run of the alphabet and shows in the comparison.
    for (int i = 0; i < 1500; ++i)
        burst.append(static_cast<char>('A' + i % 26));
    peer->Send(burst);
    // Waits for the total and not for a number of deliveries, because how the bytes are split
    // depends on how they arrive.
    ASSERT_TRUE(serial_test::DeliverUntil([&] {
        std::size_t bytes = 0;
        for (const rig::Sent& sent : port.SentOn(kBytesOut))
            bytes += static_cast<std::size_t>(sent.count);
        return bytes >= 1500;
    }));
    QString texts;
    for (const rig::Sent& sent : port.SentOn(kTextOut))
        texts += *sent.typed->Text();
    EXPECT_EQ(texts, QString::fromLatin1(burst));
    ASSERT_EQ(port.SentOn(kTextOut).size(), port.SentOn(kBytesOut).size()) << "one text and one array a piece";
    for (const rig::Sent& sent : port.SentOn(kBytesOut))
        EXPECT_LE(sent.count, 512);
    rig_.Run(false);
}

TEST_F(ComPortTest, APortHeldByAnotherProgramIsTakenOnceItIsFree) {
    // The rival takes the port before the component runs, so the component's first attempt to open
    // it fails.
    CSerialPort rival;
    ASSERT_EQ(rival.Open(), CSerialPort::kOk);
    rig::Instance& port = Running();
    port.SendText(kTextIn, "lost while busy");
    rig_.Wait(1000);
    rival.Close();
    // The port is looked for once a second of the clock, so one more second after the release is
    // enough to take it.
    rig_.Wait(1000);
    port.SendText(kTextIn, "taken");
    ASSERT_GE(peer->WaitForReceived("taken"), 0);
    EXPECT_FALSE(peer->Received().contains("busy"));
    ASSERT_TRUE(ReadUntil(port, kTextOut, 1));
    EXPECT_EQ(*port.Last(kTextOut)->typed->Text(), "taken");
    rig_.Run(false);
}

TEST_F(ComPortTest, SettingsSurviveSavingAndOpening) {
    // Port 7 has no instrument behind it and needs none, as nothing is run here.
    rig::Instance& saved = Make(kComPort, 7);
    saved.Set(u"Bode", "115200");
    saved.Set(u"Parity", "Odd");
    saved.Set(u"Data", "7");
    saved.Set(u"StopBit", "1.5");
    saved.Set(u"ReadTimeoutInterval", 5);
    saved.Set(u"WriteTimeoutConstant", 250);
    rig::Instance& opened = rig_.SaveAndOpen(saved);
    EXPECT_EQ(Int(opened, u"PortNumber"), 7);
    EXPECT_EQ(Text(opened, u"Bode"), "115200");
    EXPECT_EQ(Text(opened, u"Parity"), "Odd");
    EXPECT_EQ(Text(opened, u"Data"), "7");
    EXPECT_EQ(Text(opened, u"StopBit"), "1.5");
    EXPECT_EQ(Int(opened, u"ReadTimeoutInterval"), 5);
    EXPECT_EQ(Int(opened, u"WriteTimeoutConstant"), 250);
    // Never set above, so it must still read 0: a mix-up with a neighbouring timeout while saving
    // or opening would show here.
    EXPECT_EQ(Int(opened, u"ReadTimeoutConstant"), 0);
}

}  // namespace
}  // namespace instruments_test
