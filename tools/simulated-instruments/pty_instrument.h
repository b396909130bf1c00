// One simulated instrument at the far end of a pseudo-terminal: the near end is a device file that a serial port
// opens as it would a COM port. A worker of its own looks at the line every few milliseconds on the clock, takes
// what has arrived and writes the model's answers back, so that under a stepped clock a command and its answer
// cross the line within the step that sent it, however loaded the machine. Like the instrument, it understands only
// the line it speaks: bytes sent at another speed or framing are refused.
#pragma once

#include "tools/simulated-instruments/models.h"

#include <QByteArray>
#include <QString>

#include "platform/window/worker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace jov::simulated {

// A pseudo-terminal hands bytes from one end to the other on the kernel's time, which the stepped clock does not
// rule. The process's pseudo-terminals are watched, and a stepped wait that has not yet seen what it waits for calls
// AwaitLines before its next step: it returns as soon as bytes are readable at an end of a watched line, and at the
// latest after a millisecond, so that a loaded machine cannot run the clock past bytes that are still on their way.
void WatchLine(int fd);
void UnwatchLine(int fd);
void AwaitLines();

class PtyInstrument {
public:
    explicit PtyInstrument(std::unique_ptr<InstrumentModel> model);
    ~PtyInstrument();
    PtyInstrument(const PtyInstrument&) = delete;
    PtyInstrument& operator=(const PtyInstrument&) = delete;

    // False when no pseudo-terminal could be made.
    bool Ok() const { return master_ >= 0; }
    // The device file that the serial port opens.
    const QString& Device() const { return device_; }

    // How often the instrument looks at its line.
    static constexpr int kTickMs = 5;

    // A fault from now on; `lateMs` is the delay of Fault::Late, on the clock.
    void SetFault(Fault fault, int lateMs = 0);
    Fault CurrentFault() const {
        std::lock_guard lock(mutex_);
        return fault_;
    }
    // Writes bytes to the port as the instrument would, unasked.
    void Send(QByteArrayView bytes);
    // Closes the instrument's end: the port sees its device go. Reconnect makes a new pseudo-terminal, under a new
    // device file.
    void Hangup();
    bool Reconnect();

    // The speed the port set on the line, in baud (0 when it is none of the usual ones).
    int LineSpeed() const;
    // The whole line as the port set it on the terminal; none while there is no terminal.
    std::optional<LineSpec> LineInForce() const;
    // Bytes that came while the line was not the instrument's own: it neither took nor answered them.
    qint64 RefusedBytes() const;

    // What the instrument has received so far, whole.
    QByteArray Received() const;
    // Waits until `text` is among what was received after position `from`, or the time is up; answers the
    // position after it, or -1. Under a stepped clock the time is the clock's, stepped here 10 ms at a time.
    qsizetype WaitForReceived(QByteArrayView text, qsizetype from = 0,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The instrument's state, under the model's lock.
    double Value(QStringView name) const;

private:
    bool OpenPty();
    void Serve(std::stop_token stop);
    void StopServing();

    std::unique_ptr<InstrumentModel> model_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so that the master never reads a hang-up between two opens of the port
    QString device_;
    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    QByteArray log_;
    qint64 refused_ = 0;
    Fault fault_ = Fault::None;
    int lateMs_ = 0;
    tv::Worker worker_;  // last: joined before the line and the log go
};

}  // namespace jov::simulated
