// The serial port on pseudo-terminals: results of open and close, line settings as the terminal holds them, bursts
// handed over whole and in order, writes that are never dropped, a device that goes away, and no limit on objects.
#include "components/instruments/common/serial_port.h"
#include "components/instruments/common/serial_line_port.h"
#include "tests/components/instruments/serial_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <memory>
#include <thread>
#include <vector>

#include <termios.h>

namespace {

using serial_test::DeliverUntil;
using serial_test::OwnerWindow;
using serial_test::PtyPair;

struct Received {
    QByteArray bytes;
    std::vector<qsizetype> pieces;
};

void Attach(CSerialPort& port, const OwnerWindow& owner, Received& into) {
    port.SetOwnerWindow(owner.Handle(), [&into](QByteArrayView piece) {
        into.bytes.append(piece);
        into.pieces.push_back(piece.size());
    });
}

// Without a setting, COM n is the n-th serial line in the folder of serial devices: /dev, or the folder that the
// environment names, where the tests find none, so that a port they did not map reaches no device of the machine.
TEST(SerialPort, ComNumbersMapToDeviceFilesThroughTheSetting) {
    const QString folder = qEnvironmentVariable("TALVANE_SERIAL_DEVICES");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(SetSerialDevicePath(1, ""));
    EXPECT_TRUE(SetSerialDevicePath(4, "ttyUSB0"));
    EXPECT_TRUE(SetSerialDevicePath(5, "/dev/serial/by-id/adapter"));
    for (const QString& devices : {folder, QString()}) {
        qputenv("TALVANE_SERIAL_DEVICES", devices.toLocal8Bit());
        const QString in = devices.isEmpty() ? QStringLiteral("/dev") : devices;
        EXPECT_EQ(SerialDevicePath(0), in + QStringLiteral("/ttyS0"));
        EXPECT_EQ(SerialDevicePath(1), in + QStringLiteral("/ttyS0"));
        EXPECT_EQ(SerialDevicePath(3), in + QStringLiteral("/ttyS2"));
        EXPECT_EQ(SerialDevicePath(4), in + QStringLiteral("/ttyUSB0"));
        EXPECT_EQ(SerialDevicePath(5), QStringLiteral("/dev/serial/by-id/adapter"));
    }
    qputenv("TALVANE_SERIAL_DEVICES", folder.toLocal8Bit());
    EXPECT_TRUE(SetSerialDevicePath(4, " "));
    EXPECT_EQ(SerialDevicePath(4), folder + QStringLiteral("/ttyS3"));
    EXPECT_FALSE(QFileInfo::exists(SerialDevicePath(1)));
}

TEST(SerialPort, OpenAndCloseAnswerWhatHappened) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(7, pty.device));
    EXPECT_TRUE(SetSerialDevicePath(8, "/dev/no-such-port"));
    CSerialPort missing, port, rival;
    missing.SetPort(8);
    EXPECT_EQ(missing.Open(), CSerialPort::kCannotOpen);
    EXPECT_EQ(missing.Close(), CSerialPort::kNotOpen);

    port.SetPort(7);
    rival.SetPort(7);
    EXPECT_EQ(port.Open(), CSerialPort::kOk);
    EXPECT_EQ(port.Open(), CSerialPort::kAlreadyOpen);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(rival.Open(), CSerialPort::kCannotOpen) << "a port held by another object is busy";
    EXPECT_EQ(port.Close(), CSerialPort::kOk);
    EXPECT_EQ(port.Close(), CSerialPort::kNotOpen);
    EXPECT_EQ(rival.Open(), CSerialPort::kOk) << "and free again once closed";
}

TEST(SerialPort, LineSettingsReachTheTerminal) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    CSerialPort port;
    int baud = 0;
    short stop = 0;
    EXPECT_EQ(port.SetBaudRate(19200, &baud), 0) << "a closed port only stores";
    EXPECT_EQ(baud, 19200);
    ASSERT_EQ(port.Open(), 0);

    // A pseudo-terminal keeps the speed and the stop bits; its kernel driver holds every pseudo-terminal at eight
    // bits without parity, so those two are seen on real lines only.
    struct Case {
        short stop;
        bool twoStopFlag;
    };
    for (const Case c : {Case{kStopTwo, true}, Case{kStopOneAndHalf, true}, Case{kStopOne, false}}) {
        EXPECT_EQ(port.SetStopBits(c.stop, &stop), 0);
        EXPECT_EQ(stop, c.stop);
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopFlag) << "stop bits " << c.stop;
        EXPECT_EQ(::cfgetospeed(&tio), B19200);
    }
    EXPECT_TRUE(port.IsOpen());
}

// An open port's setters hand back what the line holds, not what was asked: a pseudo-terminal keeps no parity.
TEST(SerialPort, SettersOnAnOpenLineHandBackWhatTheLineHolds) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    CSerialPort port;
    ASSERT_EQ(port.Open(), 0);
    int baud = 0;
    short parity = -1;
    EXPECT_EQ(port.SetBaudRate(4800, &baud), 0);
    EXPECT_EQ(baud, 4800);
    for (const short asked : {kParityOdd, kParityMark}) {
        EXPECT_EQ(port.SetParity(asked, &parity), 0);
        EXPECT_EQ(parity, kParityNone) << asked;
        EXPECT_EQ(port.Parity(), kParityNone);
    }
    port.Close();
    EXPECT_EQ(port.SetParity(kParityEven, &parity), 0) << "a closed port only stores";
    EXPECT_EQ(parity, kParityEven);
}

// A peer that writes without pause: every byte still arrives whole and in order, while the reader takes no more
// than a bounded number of pieces ahead of the owner.
TEST(SerialPort, AFloodArrivesWholeAndInOrder) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    OwnerWindow owner;
    CSerialPort port;
    Received received;
    Attach(port, owner, received);
    ASSERT_EQ(port.Open(), 0);
    port.StartReading();
    QByteArray flood;
    for (int i = 0; i < 64 * 1024; ++i)
        flood.append(static_cast<char>(i * 13 % 251));
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < flood.size()) {
            pollfd fd = {pty.master, POLLOUT, 0};
            if (::poll(&fd, 1, 1000) <= 0) break;
            const ssize_t n = ::write(pty.master, flood.constData() + done, static_cast<size_t>(flood.size() - done));
            if (n > 0) done += n;
        }
    });
    const bool whole = DeliverUntil([&] { return received.bytes.size() >= flood.size(); });
    writer.join();
    ASSERT_TRUE(whole) << received.bytes.size();
    EXPECT_EQ(received.bytes, flood);
    EXPECT_EQ(port.Close(), 0);
}

TEST(SerialPort, BurstsReachTheOwnerWholeAndInOrderInPiecesOfAtMost512) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    OwnerWindow owner;
    CSerialPort port;
    Received received;
    Attach(port, owner, received);
    ASSERT_EQ(port.Open(), 0);
    port.StartReading();

    QByteArray burst;
    for (int i = 0; i < 1025; ++i)
        burst.append(static_cast<char>(i * 7 % 256));
    ASSERT_EQ(::write(pty.master, burst.constData(), burst.size()), burst.size());
    ASSERT_TRUE(DeliverUntil([&] { return received.bytes.size() >= burst.size(); }));
    EXPECT_EQ(received.bytes, burst);
    for (const qsizetype size : received.pieces)
        EXPECT_LE(size, CSerialPort::kPieceBytes);

    // An emptied line is no end of file: the reader stays for the next burst.
    ASSERT_EQ(::write(pty.master, "next", 4), 4);
    ASSERT_TRUE(DeliverUntil([&] { return received.bytes.size() >= burst.size() + 4; }));
    EXPECT_TRUE(received.bytes.endsWith("next"));
    EXPECT_FALSE(port.Lost());
}

TEST(SerialPort, WritesQueueInOrderAndCloseLetsThemDrain) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    CSerialPort port;
    port.Write("dropped while closed\n");
    ASSERT_EQ(port.Open(), 0);
    QByteArray expected;
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral("u%1\n").arg(i);
        port.Write(text);
        expected += text.toLatin1();
    }
    port.WriteBytes(std::vector<int>{0x141, 0x0D, 0x0A});
    port.Write(QString(600, u'x'));
    port.Write("f0\n");
    port.Close();
    expected += QByteArray("A\r\n") + QByteArray(512, 'x') + "f0\n";
    EXPECT_EQ(pty.Read(expected.size()), expected);
}

// Close hands the queued writes to the port's writer and returns; a reopen of the line writes behind them.
TEST(SerialPort, AReopenWritesBehindTheWritesThatCloseLeftDraining) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    CSerialPort port;
    QByteArray expected;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(port.Open(), 0) << "round " << round;
        for (int i = 0; i < 30; ++i) {
            const QByteArray text = "r" + QByteArray::number(round) + "u" + QByteArray::number(i) + "\n";
            port.WriteRaw(text);
            expected += text;
        }
        EXPECT_EQ(port.Close(), 0);
    }
    EXPECT_EQ(pty.Read(expected.size()), expected);
}

TEST(SerialPort, AVanishedDeviceEndsTheReaderAndCloseReturnsAtOnce) {
    auto pty = std::make_unique<PtyPair>();
    EXPECT_TRUE(SetSerialDevicePath(1, pty->device));
    OwnerWindow owner;
    CSerialPort port;
    Received received;
    Attach(port, owner, received);
    ASSERT_EQ(port.Open(), 0);
    port.StartReading();
    ASSERT_TRUE(port.IsReading());
    for (int* fd : {&pty->slave, &pty->master}) {
        jov::simulated::UnwatchLine(*fd);
        ::close(std::exchange(*fd, -1));
    }
    EXPECT_TRUE(DeliverUntil([&] { return port.Lost(); }));
    EXPECT_FALSE(port.IsReading());
    port.Write("into nowhere\n");
    EXPECT_EQ(port.Close(), 0);
}

TEST(SerialPort, ElevenAndMorePortObjectsEachKeepTheirOwnLine) {
    OwnerWindow owner;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<CSerialPort>> ports;
    std::vector<Received> received(12);
    for (int i = 0; i < 12; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        EXPECT_TRUE(SetSerialDevicePath(20 + i, ptys.back()->device));
        ports.push_back(std::make_unique<CSerialPort>());
        Attach(*ports.back(), owner, received[i]);
        ports.back()->SetPort(20 + i);
        ASSERT_EQ(ports.back()->Open(), 0) << "object " << i;
        ports.back()->StartReading();
    }
    for (int i = 0; i < 12; ++i) {
        const QByteArray text = "line " + QByteArray::number(i);
        ASSERT_EQ(::write(ptys[i]->master, text.constData(), text.size()), text.size());
    }
    ASSERT_TRUE(DeliverUntil([&] {
        for (const Received& r : received)
            if (r.bytes.isEmpty()) return false;
        return true;
    }));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(received[i].bytes, "line " + QByteArray::number(i));
}

TEST(SerialPort, SetPortMovesAnOpenReadingPort) {
    PtyPair first, second;
    EXPECT_TRUE(SetSerialDevicePath(1, first.device));
    EXPECT_TRUE(SetSerialDevicePath(2, second.device));
    OwnerWindow owner;
    CSerialPort port;
    Received received;
    Attach(port, owner, received);
    ASSERT_EQ(port.Open(), 0);
    port.StartReading();
    port.SetPort(2);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.IsReading());
    ASSERT_EQ(::write(second.master, "moved", 5), 5);
    ASSERT_TRUE(DeliverUntil([&] { return received.bytes == "moved"; }));
}

// The line port: a line is whole at its delimiter, every occurrence of the delimiter is taken out, empty lines never
// reach the handler, and a line may be split over pieces anyhow.
TEST(SerialLinePort, HandsOverEachLineThatIsNotEmpty) {
    PtyPair pty;
    EXPECT_TRUE(SetSerialDevicePath(1, pty.device));
    OwnerWindow owner;
    CSerialLinePort port;
    port.delimiter = QStringLiteral("\n");
    port.SetOwnerWindow(owner.Handle());
    std::vector<QString> lines;
    port.ConnectLineHandler([&](const QString& line) { lines.push_back(line); });
    EXPECT_EQ(port.Write("dropped\n"), CSerialLinePort::kWriteFailed);
    ASSERT_EQ(port.Open(), 0);
    EXPECT_TRUE(port.IsReading()) << "the reader starts with the open";

    for (const QByteArray& piece : {QByteArray("5.000\n1.5"), QByteArray("00\n\n"), QByteArray("\n\xC2\xEA\xEB\n")})
        ASSERT_EQ(::write(pty.master, piece.constData(), piece.size()), piece.size());
    ASSERT_TRUE(DeliverUntil([&] { return lines.size() >= 3; }));
    EXPECT_EQ(lines, (std::vector<QString>{"5.000", "1.500", "Вкл"}));

    EXPECT_EQ(port.Write(":outp:stat 0\n"), 0);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(pty.Read(13), ":outp:stat 0\n");

    EXPECT_TRUE(SetSerialDevicePath(1, "/dev/no-such-port"));
    EXPECT_EQ(port.Open(), CSerialLinePort::kOpenFailed);
}

// A line port moved by SetPort opens as a line port: the part of a line from the old line is forgotten.
TEST(SerialLinePort, SetPortForgetsThePartOfALineFromTheOldLine) {
    PtyPair first, second;
    EXPECT_TRUE(SetSerialDevicePath(1, first.device));
    EXPECT_TRUE(SetSerialDevicePath(2, second.device));
    OwnerWindow owner;
    CSerialLinePort port;
    port.delimiter = QStringLiteral("\n");
    port.SetOwnerWindow(owner.Handle());
    std::vector<QString> lines;
    port.ConnectLineHandler([&](const QString& line) { lines.push_back(line); });
    ASSERT_EQ(port.Open(), 0);
    // One write, so the half line comes in the piece of the whole one.
    ASSERT_EQ(::write(first.master, "1\n12", 4), 4);
    ASSERT_TRUE(DeliverUntil([&] { return !lines.empty(); }));
    CSerialPort& plain = port;
    plain.SetPort(2);
    EXPECT_TRUE(port.IsReading());
    ASSERT_EQ(::write(second.master, "3\n", 2), 2);
    ASSERT_TRUE(DeliverUntil([&] { return lines.size() >= 2; }));
    EXPECT_EQ(lines.back(), "3");
}

}  // namespace
