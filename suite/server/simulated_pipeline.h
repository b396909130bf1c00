// The simulated pipeline: a line with pressure sensors and hydrophones along it, so that leak detection can be
// started and tried without a plant. Steady pressure falls along the line, with noise and the pump's pulsation; a
// leak opened at a place and time sends a pressure drop and an acoustic burst both ways, reaching each sensor at
// distance / sound speed, weakened with distance; the burst fades to the steady hiss of the outflow. Every sample is a
// closed form of the server time (the model is in docs/simulated-device.md), so a test can compute what a sensor sees.
#pragma once

#include "suite/server/source.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tv::server::simulated {

inline constexpr std::int32_t kPipelineDeviceType = 96;
inline constexpr std::int32_t kPipelineSerial = 1;
// Each site takes two channel numbers on the device, so a line has at most this many.
inline constexpr std::int32_t kMaxPipelineSites = 50;

// The lines of the device's digital port: line 0 drives the leak valve.
inline constexpr std::int32_t kPipelinePortLines = 1;

// One measuring point: a pressure channel "<name>-1S" (MPa) and a hydrophone channel "<name>-1D", the names by which
// a leak-detection configuration finds a sensor's channels.
struct PipelineSite {
    QString name;
    double position = 0;  // metres from the line's start (the pump)
};

struct PipelineSpec {
    double length = 10000;     // m
    double soundSpeed = 1050;  // m/s
    std::vector<PipelineSite> sites;

    double pressureRate = 100;      // Hz
    double hydrophoneRate = 25000;  // Hz
    std::uint64_t seed = 20240615;

    // Steady pressure falls linearly from the start to the end of the line.
    double inletPressure = 3.0;     // MPa
    double outletPressure = 1.5;    // MPa
    double pressureNoise = 0.0003;  // MPa, standard deviation of each sample

    // The pump at the start pulses the pressure at its frequency; the pulsation travels as a wave and weakens.
    double pumpFrequency = 4.7;     // Hz
    double pumpPulsation = 0.002;   // MPa at the pump
    double pumpAttenuation = 5000;  // m: the pulsation falls by e over this distance
    double pumpNoise = 0.02;        // hydrophone amplitude of the pump's tone at the pump
    double hydrophoneNoise = 0.01;  // standard deviation of each hydrophone sample (the line's own noise)

    // A sensor site's pressure (MPa) and hydrophone channels' levels.
    float maxPressure = 10;
    float maxHydrophone = 10;

    // The leak valve: a tap in the line's wall, opened through line 0 of the device's digital port, as a real line is
    // tested by draining it at a known place. Metres from the start; outside the line means a third of its length.
    double valvePosition = -1;
};

// An opening in the line's wall from `time` on (server seconds).
struct Leak {
    double position = 0;  // m from the start
    double time = 0;
    double pressureDrop = 0.05;          // MPa at the leak, reached after `riseTime`
    double riseTime = 1.0;               // s: the drop approaches its depth as 1 - exp(-t / riseTime)
    double pressureAttenuation = 20000;  // m: the drop falls by e over this distance
    double burst = 1.0;                  // hydrophone amplitude of the burst at the leak
    double burstDecay = 0.5;             // s: the burst fades as exp(-t / burstDecay)
    double hiss = 0.3;                   // hydrophone amplitude of the outflow's steady noise, while the leak is open
    double burstAttenuation = 5000;      // m, for the burst and the hiss
};

// The line's state, shared by the sources of its channels. Leaks are opened and closed from any thread; samples
// already made keep what they were.
class Pipeline {
public:
    explicit Pipeline(PipelineSpec spec) : spec_(std::move(spec)) {}

    const PipelineSpec& Spec() const { return spec_; }

    void OpenLeak(const Leak& leak);
    void CloseLeak();
    std::optional<Leak> CurrentLeak() const;

    // Where the leak valve stands, and the valve set open or shut at a server time: opening it opens a leak there
    // with the default strength, shutting it closes the leak. Setting it as it already is changes nothing.
    double ValvePosition() const;
    void SetValve(bool open, double time);
    bool ValveOpen() const;

    // When the leak's front reaches a site (server seconds); nullopt without a leak or for a site that is not there.
    std::optional<double> Arrival(std::size_t site) const;

    // The closed forms: a site's pressure and hydrophone sample at server time t, sample index n of its channel's
    // rate counted from server time 0.
    double Pressure(std::size_t site, double t, std::int64_t n) const { return Pressure(site, t, n, CurrentLeak()); }
    double Hydrophone(std::size_t site, double t, std::int64_t n) const {
        return Hydrophone(site, t, n, CurrentLeak());
    }
    // The same with the leak as it was when a stretch of samples began, so that a stretch takes the line's lock once.
    double Pressure(std::size_t site, double t, std::int64_t n, const std::optional<Leak>& leak) const;
    double Hydrophone(std::size_t site, double t, std::int64_t n, const std::optional<Leak>& leak) const;

    static QString DeviceName();
    static QString PressureChannelName(const PipelineSite& site) { return site.name + QStringLiteral("-1S"); }
    static QString HydrophoneChannelName(const PipelineSite& site) { return site.name + QStringLiteral("-1D"); }

    // The line a user gets from the settings: 10 km, sites "SS01" .. "SS04" at 0, 1/3, 2/3 and the whole length.
    static PipelineSpec DefaultSpec();

private:
    double PressureAt(double position, double t, std::int64_t n, std::uint64_t stream,
                      const std::optional<Leak>& leak) const;

    const PipelineSpec spec_;
    mutable std::mutex mutex_;
    std::optional<Leak> leak_;
    bool valveOpen_ = false;
};

// The sources of a site's two channels; they hold the line, so a leak opened later reaches them.
std::shared_ptr<const Source> MakePressureSource(std::shared_ptr<const Pipeline> line, std::size_t site);
std::shared_ptr<const Source> MakeHydrophoneSource(std::shared_ptr<const Pipeline> line, std::size_t site);

}  // namespace tv::server::simulated
