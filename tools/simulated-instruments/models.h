// Simulated bench instruments: each keeps the state of one instrument (setpoints, output, range, waveform) and
// answers the exact command texts that the instrument components write with the instrument's reply formats. They
// are no instruments: a supply "measures" what it was set to while its output is on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace jov::simulated {

// How a simulated instrument misbehaves, for tests and for trying a project without the instrument.
enum class Fault {
    None,
    Silent,   // takes commands, answers nothing
    Late,     // answers after a delay (the host keeps it)
    Garbage,  // answers a line without a number
    CutHalf,  // answers only the first half of each reply
};

// A serial line as the port has set it on the terminal: speed, data bits, parity ('N', 'O', 'E', 'M' or 'S') and
// stop bits.
struct LineSpec {
    int baud = 9600;  // 0: as an instrument speaks it, any speed (one chosen on its panel); as set, an unusual one
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;

    // Whether an instrument that speaks this line understands a port set to `line`.
    bool Accepts(const LineSpec& line) const;
};
// "9600 8N2", or "any 8N1".
QString LineText(const LineSpec& line);

class InstrumentModel {
public:
    virtual ~InstrumentModel() = default;
    virtual QString Name() const = 0;
    // The line the instrument speaks; none takes any (the loopback peer). Bytes that come on another line are
    // noise to it: it neither takes nor answers them.
    const std::optional<LineSpec>& Line() const { return line_; }

    // Takes bytes from the line and answers what the instrument sends back, faults applied.
    QByteArray Feed(QByteArrayView bytes);
    void SetFault(Fault fault) { fault_ = fault; }
    Fault CurrentFault() const { return fault_; }

    // The state as the instrument would show it on its panel, for tests: "volt" and so on, by model.
    virtual double Value(QStringView name) const = 0;

protected:
    explicit InstrumentModel(QByteArray terminator, std::optional<LineSpec> line = LineSpec{})
        : terminator_(std::move(terminator)), line_(line) {}
    // One command of a line (lines are split at ';'); answers its reply, or nothing.
    virtual QByteArray Command(QByteArrayView command) = 0;
    // Splits the buffered input into commands; the framed instrument overrides it.
    virtual QByteArray Take(QByteArray& pending);
    virtual QByteArray Garbage() const { return "ERR?" + terminator_; }

    QByteArray terminator_;

private:
    std::optional<LineSpec> line_;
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
