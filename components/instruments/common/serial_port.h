// A serial port of a bench instrument: opened and set up through Qt Serial Port, read on a worker of its own that
// hands every received piece to the owner's window in order, and written through an ordered queue, so that neither
// the owner's GUI thread nor its timers ever wait for the line.
#pragma once

#include "platform/files/serial_devices.h"
#include "platform/window/handle.h"
#include "platform/window/work_queue.h"
#include "platform/window/worker.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QSerialPort;
struct termios;

// The five time-outs of the line, in milliseconds; 0 means none. The read time-outs are kept for the owner that
// sets them: the reader only ever reads bytes that are already there, so they never hold it up. A write that has not
// gone out within multiplier x bytes + constant gives up the rest of its bytes.
struct SerialTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;
};

// Line codes as projects and instrument tables give them.
enum SerialParity : short { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum SerialStopBits : short { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };

class CSerialPort {
public:
    // Results of Open and the setters.
    enum Result : int {
        kOk = 0,
        kAlreadyOpen = -1,      // Open: nothing changed; Close: the port was not open
        kCannotOpen = -2,       // missing, or held by another program or another port object
        kStateUnreadable = -3,  // the line's settings cannot be read; the port is closed again
        kSettingsRefused = -4,  // the device refuses a setting; the port is closed again
        kPurgeFailed = -7,      // the input queue cannot be emptied; the port is closed again
    };
    static constexpr int kNotOpen = -1;
    // A received piece, and a written text, are at most this long.
    static constexpr int kPieceBytes = 512;
    // The reader takes no more from the line while this many of its pieces wait for the owner.
    static constexpr int kPiecesInFlight = 16;
    // How long queued writes may drain after Close before the rest is dropped.
    static constexpr int kDrainMs = 1000;

    using Sink = std::function<void(QByteArrayView piece)>;

    CSerialPort();
    // Closes: the reader ends and is joined, queued writes drain for a bounded time before the writer is joined.
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // The window whose thread receives the pieces, and what receives them there. A piece posted before the port
    // object goes is dropped with it.
    void SetOwnerWindow(tv::WindowHandle owner, Sink sink);

    // A line port opens and closes its lines around these, so a reopen through SetPort is one of its own too.
    virtual int Open();
    virtual int Close();
    // An open port is reopened on the new number, and its reader restarted when it ran.
    int SetPort(int number);

    // Closed: the value is stored. Open: it is applied at once and read back from the line, and the field keeps
    // what the line holds; a refusal closes the port and answers -4 (the field keeps the value). `applied`
    // receives the value in force.
    int SetBaudRate(int value, int* applied = nullptr);
    int SetParity(short value, short* applied = nullptr);
    int SetByteSize(short value, short* applied = nullptr);
    int SetStopBits(short value, short* applied = nullptr);

    // Starts the reader on an open port; nothing when it reads already or the port is closed.
    void StartReading();

    // Queues a text (code page 1251, at most its first 512 characters) or the low bytes of values (at most 512) on
    // an open port; writes go out whole and in order. On a closed port they are dropped. Always 0.
    virtual int Write(const QString& text);
    int WriteBytes(std::span<const int> values);
    int WriteRaw(QByteArray bytes);

    bool IsOpen() const { return line_ != nullptr; }
    bool IsReading() const { return reader_.Running() && !Lost(); }
    // The reader found the device gone (an adapter pulled, the other end of a pseudo-terminal closed) and ended.
    bool Lost() const;

    int PortNumber() const { return number_; }
    int BaudRate() const { return baudRate_; }
    short Parity() const { return parity_; }
    short ByteSize() const { return byteSize_; }
    short StopBits() const { return stopBits_; }
    SerialTimeouts& Timeouts() { return timeouts_; }
    const SerialTimeouts& Timeouts() const { return timeouts_; }
    // The device file of the port number in force (see SerialDevicePath).
    QString DevicePath() const;

private:
    struct Line;
    struct Delivery;

    int ApplyLine();
    // The terminal's attributes as the open line holds them.
    bool LineInForce(termios& tio) const;
    template <class T, class ReadBack>
    int ApplySetting(T& field, T value, T* applied, ReadBack readBack);
    void Read(std::stop_token stop, std::shared_ptr<Line> line);

    int number_ = 1;
    int baudRate_ = 2400;
    short parity_ = kParityNone;
    short byteSize_ = 8;
    short stopBits_ = kStopOne;
    SerialTimeouts timeouts_;
    tv::WindowHandle owner_ = 0;
    std::shared_ptr<Delivery> delivery_;
    std::unique_ptr<QSerialPort> qport_;
    std::shared_ptr<Line> line_;
    std::weak_ptr<Line> closed_;  // the line last closed, while its writes drain
    tv::WorkQueue writes_;        // after the line: joined before it goes; lives across opens, so writes stay in order
    tv::Worker reader_;
};

// The COM numbers' devices, as the port and its users name them.
using tv::SerialDevicePath;
using tv::SetSerialDevicePath;
using tv::StoredSerialDevice;
