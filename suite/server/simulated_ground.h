// The simulated seismic ground: one three-axis acceleration sensor, so that the earthquake detectors can be started
// and tried without a station. The ground is quiet but for its noise until a quake set off at a time and distance
// sends a P burst, polarized along the ray, and then, after the S - P delay of the two wave speeds, a stronger S
// burst polarized across the ray, with a known peak acceleration. Both bursts grow smoothly from rest. Every sample
// is a closed form of the server time (the model and its numbers are in docs/simulated-device.md), so a test can
// compute what the sensor sees.
#pragma once

#include "suite/server/source.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace tv::server::simulated {

inline constexpr std::int32_t kGroundDeviceType = 95;
inline constexpr std::int32_t kGroundSerial = 1;

struct GroundSpec {
    QString site = QStringLiteral("GS01");  // channels "<site>-X", "<site>-Y", "<site>-Z"
    double rate = 100;                      // Hz
    double noise = 0.0005;                  // m/s^2, standard deviation of each sample of each axis
    std::uint64_t seed = 20240701;
    float maxLevel = 20;  // m/s^2
};

// A quake whose waves leave the focus at `time` (server seconds) and travel `distance` km to the sensor.
struct Quake {
    double time = 0;
    double distance = 100;                                    // km
    double speedP = 6.8;                                      // km/s
    double ratio = 1.74;                                      // P speed / S speed
    double rise = 0.05;                                       // s, the time constant of both bursts' growth
    double peakP = 0.04;                                      // m/s^2 along the ray
    double frequencyP = 5;                                    // Hz
    double decayP = 4;                                        // s
    double peakS = 0.2;                                       // m/s^2, scale of the S motion across the ray
    double frequencyS = 2.5;                                  // Hz
    double decayS = 3;                                        // s
    std::array<double, 3> ray{0.5, 0.5, 0.7071067811865476};  // unit vector of the P motion
    // Two unit vectors across the ray: the vertical plane's (SV) and the horizontal one (SH).
    std::array<double, 3> acrossV{0.5, 0.5, -0.7071067811865476};
    std::array<double, 3> acrossH{0.7071067811865476, -0.7071067811865476, 0};

    double PArrival() const { return time + distance / speedP; }
    double SArrival() const { return time + distance * ratio / speedP; }
    // The growth and decay of a burst, t seconds after its arrival: (1 - e^(-t / rise))^2 e^(-t / decay).
    double Envelope(double t, double decay) const;
    // The largest vector length of the ground's acceleration: the S motion turns in its plane at the length of its
    // envelope, which peaks at t = rise ln(1 + 2 decay / rise) after the S arrival.
    double PeakAcceleration() const;
};

// The ground's state, shared by the sources of its three channels. Quakes are set off from any thread; samples
// already made keep what they were.
class Ground {
public:
    explicit Ground(GroundSpec spec) : spec_(std::move(spec)) {}

    const GroundSpec& Spec() const { return spec_; }

    void SetOffQuake(const Quake& quake);
    // A single spike of `height` m/s^2 on all three axes at the sample nearest `time`: a knock on the sensor.
    void Click(double time, double height);
    void Calm();
    std::optional<Quake> CurrentQuake() const;

    // The closed form: axis 0, 1 or 2 at server time t, sample index n counted from server time 0 at the rate.
    double Acceleration(int axis, double t, std::int64_t n) const;

    static QString DeviceName();
    QString ChannelName(int axis) const;

private:
    const GroundSpec spec_;
    mutable std::mutex mutex_;
    std::optional<Quake> quake_;
    std::optional<std::pair<double, double>> click_;  // time, height
};

std::shared_ptr<const Source> MakeGroundSource(std::shared_ptr<const Ground> ground, int axis);

}  // namespace tv::server::simulated
