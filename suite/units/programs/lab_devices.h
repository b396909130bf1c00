// The simulated laboratory devices behind the power-supply, micrometer and scales units, and the bench they stand on:
// the load resistor on the supply's output, the piece under the micrometer's spindle and the mass on the scales' pan.
// Each device keeps its own state and computes its readings from it; none answers a stored figure.
#pragma once

#include <optional>

namespace tv::units::lab {

struct Bench {
    double loadOhms = 10;     // across the supply's output
    double pieceMm = 12.345;  // under the micrometer's spindle
    double massKg = 0.5;      // on the scales' pan
};
Bench CurrentBench();
// For tests and demonstrations: what lies on the bench from now on.
void SetBench(const Bench& bench);

// A regulated supply: it holds the voltage limit until the load would draw more than the current limit, and then holds
// the current. Limits are clamped to the device's range; the output gives 0 V and 0 A while off.
class PowerSupply {
public:
    static constexpr double kMaxVoltage = 20;  // V
    static constexpr double kMaxCurrent = 10;  // A

    void SetVoltageLimit(double volts);
    void SetCurrentLimit(double amperes);
    void SetOutput(bool on) { on_ = on; }

    struct Reading {
        double voltage = 0, current = 0;
        bool currentLimited = false;
    };
    Reading Read(double loadOhms) const;
    double VoltageLimit() const { return voltage_; }
    double CurrentLimit() const { return current_; }
    bool OutputOn() const { return on_; }

private:
    double voltage_ = 0, current_ = 0;
    bool on_ = false;
};

// A gauge on a serial port: it answers only while its port is open, in steps of a micrometre.
class Micrometer {
public:
    static constexpr int kLastPort = 256;

    // Closing takes effect at once; opening needs a port number from 1 to kLastPort.
    void SetPort(double port);
    void SetOpen(bool open);
    bool Open() const { return open_; }
    std::optional<double> Read(double pieceMm) const;

private:
    int port_ = 0;
    bool open_ = false;
};

// A pan whose reading settles on the mass with a time constant, shown in steps of a gram (in kilograms).
class Scales {
public:
    static constexpr double kSettleSeconds = 0.25;

    // Empty from server time `start` on.
    explicit Scales(double start) : time_(start) {}

    // The reading at server time `time` for the mass on the pan.
    double Read(double time, double massKg);

private:
    double time_;
    double shown_ = 0;
};

}  // namespace tv::units::lab
