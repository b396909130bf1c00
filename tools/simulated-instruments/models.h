// Simulated bench instruments: each keeps the state of one instrument (setpoints, output, range, waveform) and
// answers the exact command texts that the instrument components write with the instrument's reply formats. They
// are no instruments: a supply "measures" what it was set to while its output is on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace jov::simulated {

// How a simulated instrument misbehaves, for tests and for trying a project without the instrument.
enum class Fault {
    None,
    Silent,   // takes commands, answers nothing
    Late,     // answers after a delay (the host keeps it)
    Garbage,  // answers a line without a number
    CutHalf,  // answers only the first half of each reply
};

class InstrumentModel {
public:
    virtual ~InstrumentModel() = default;
    virtual QString Name() const = 0;

    // Takes bytes from the line and answers what the instrument sends back, faults applied.
    QByteArray Feed(QByteArrayView bytes);
    void SetFault(Fault fault) { fault_ = fault; }
    Fault CurrentFault() const { return fault_; }

    // The state as the instrument would show it on its panel, for tests: "volt" and so on, by model.
    virtual double Value(QStringView name) const = 0;

protected:
    explicit InstrumentModel(QByteArray terminator) : terminator_(std::move(terminator)) {}
    // One command of a line (lines are split at ';'); answers its reply, or nothing.
    virtual QByteArray Command(QByteArrayView command) = 0;
    // Splits the buffered input into commands; the framed instrument overrides it.
    virtual QByteArray Take(QByteArray& pending);
    virtual QByteArray Garbage() const { return "ERR?" + terminator_; }

    QByteArray terminator_;

private:
    QByteArray pending_;
    Fault fault_ = Fault::None;
};

// The instruments by the names the program takes: mca750, psh3610, ppe3323, lps305, ca150, k2182a, b5-85,
// ds360, a34401a, loopback.
QStringList ModelKinds();
std::unique_ptr<InstrumentModel> MakeModel(QStringView kind);

// The two-character checksum of the B5-85/1 frames: the sum of the characters' codes modulo 256 in upper-case
// hexadecimal.
QByteArray FrameChecksum(QByteArrayView text);

}  // namespace jov::simulated
