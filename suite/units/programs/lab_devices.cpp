// The simulated laboratory devices: the power supply's load, the micrometer and the scales on their bench.
#include "suite/units/programs/lab_devices.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tv::units::lab {
namespace {

// Guards bench, which is copied whole under the lock, so a reader never sees half of a change.
std::mutex benchMutex;
Bench bench;

// Infinity and NaN become 0, not the upper limit; std::clamp alone would let NaN through.
double Clamped(double value, double high) {
    return std::isfinite(value) ? std::clamp(value, 0.0, high) : 0.0;
}

}  // namespace

Bench CurrentBench() {
    const std::scoped_lock lock(benchMutex);
    return bench;
}

void SetBench(const Bench& b) {
    const std::scoped_lock lock(benchMutex);
    bench = b;
}

void PowerSupply::SetVoltageLimit(double volts) {
    voltage_ = Clamped(volts, kMaxVoltage);
}

void PowerSupply::SetCurrentLimit(double amperes) {
    current_ = Clamped(amperes, kMaxCurrent);
}

PowerSupply::Reading PowerSupply::Read(double loadOhms) const {
    if (!on_) return {};
    // An open output (no load or a load that makes no sense) draws nothing.
    if (!std::isfinite(loadOhms) || loadOhms <= 0) return {voltage_, 0, false};
    const double drawn = voltage_ / loadOhms;
    // With limits of 12 V and 1 A, a 10 ohm load would draw 1.2 A, so the reading becomes 10 V at
    // 1 A, current limited.
    if (drawn <= current_) return {voltage_, drawn, false};
    return {current_ * loadOhms, current_, true};
}

void Micrometer::SetPort(double port) {
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. The range is one wider at each end, so 1000 becomes 257 and stays invalid instead
    // of turning into port 256.
    port_ = std::isfinite(port) ? static_cast<int>(std::clamp(port, -1.0, kLastPort + 1.0)) : 0;
    if (port_ < 1 || port_ > kLastPort) open_ = false;
}

void Micrometer::SetOpen(bool open) {
    open_ = open && port_ >= 1 && port_ <= kLastPort;
}

std::optional<double> Micrometer::Read(double pieceMm) const {
    if (!open_ || !std::isfinite(pieceMm)) return std::nullopt;
    return std::round(pieceMm * 1000) / 1000;
}

double Scales::Read(double time, double massKg) {
    const double mass = std::isfinite(massKg) ? massKg : 0;
    const double dt = std::max(0.0, time - time_);
    // Time never runs backwards here: an earlier time gives a dt of 0 and leaves the reading where
    // it was.
    time_ = std::max(time_, time);
    // From empty, 0.5 kg shows 0.432 after 0.5 s. The unrounded value is kept, so rounding to
    // grams doesn't disturb the settling.
    shown_ = mass + (shown_ - mass) * std::exp(-dt / kSettleSeconds);
    return std::round(shown_ * 1000) / 1000;
}

}  // namespace tv::units::lab
