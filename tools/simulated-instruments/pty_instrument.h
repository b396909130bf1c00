// One simulated instrument at the far end of a pseudo-terminal: the near end is a device file that a serial port
// opens as it would a COM port. A thread of its own takes what arrives and writes the model's answers back.
#pragma once

#include "tools/simulated-instruments/models.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace jov::simulated {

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

    // A fault from now on; `lateMs` is the delay of Fault::Late.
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

    // What the instrument has received so far, whole.
    QByteArray Received() const;
    // Waits (in real time, since the bytes cross the kernel) until `text` is among what was received after
    // position `from`, or the time is up; answers the position after it, or -1.
    qsizetype WaitForReceived(QByteArrayView text, qsizetype from = 0,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The instrument's state, under the model's lock.
    double Value(QStringView name) const;

private:
    bool OpenPty();
    void Serve();
    void StopServing();

    std::unique_ptr<InstrumentModel> model_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so that the master never reads a hang-up between two opens of the port
    int wake_ = -1;
    QString device_;
    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    QByteArray log_;
    Fault fault_ = Fault::None;
    int lateMs_ = 0;
    std::thread thread_;
};

}  // namespace jov::simulated
