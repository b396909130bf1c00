// The station detector's output structures: the event, the fault, the peak of each second and its diagnostic, with
// their field offsets, the event types and the fault codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace jov::detectors::seismo {

inline constexpr std::uint16_t kEventParamId = 0x19, kFaultParamId = 0x1A, kPeakAccelId = 0x3B,
                               kDetectorDiagnosticId = 0x4C;
inline constexpr std::uint32_t kEventParamSize = 128, kFaultParamSize = 56, kPeakAccelSize = 80,
                               kDetectorDiagnosticSize = 56;

// Field offsets from the start of a structure.
namespace event_param {
inline constexpr std::size_t kSensorId = 40, kTypeEvent = 44, kPeakAccel = 48, kPeakVelocity = 64, kPeakMotion = 80,
                             kMainPeriod = 96, kDTps = 112;
}
namespace fault_param {
inline constexpr std::size_t kSensorId = 40, kTypeFault = 44;
}
namespace peak_accel {
inline constexpr std::size_t kSensorId = 40, kQuality = 44, kPeakAccel = 48, kIntensity = 64;
}
namespace detector_diagnostic {
inline constexpr std::size_t kNumZero = 40;
}

enum EventType : std::int32_t {
    kEventError = -1,
    kEventNo = 0,
    kMinorEvent = 1,
    kStrongEvent = 2,
    kSmallTime = 3,
    kLargeTime = 4,
    kFalseEventPolar = 5,
    kFalseEvent = 6,
    kStartEvent = 7,
};
// "Error", "No", ... as the debug texts name them; another value as its number.
std::string EventTypeName(std::int32_t type);

enum FaultCode : std::uint32_t {
    kFaultNone = 0,
    kFaultSwitchedOff = 1,
    kFaultFrequencies = 2,
    kFaultNoChannelX = 13,
    kFaultBadChannelX = 15,
    kFaultNoChannelY = 16,
    kFaultBadChannelY = 18,
    kFaultNoChannelZ = 19,
    kFaultBadChannelZ = 21,
    kFaultPower = 24,
    kFaultTrigger = 25,
    kFaultNoServer = 26,
    kFaultUnset = 0xFFFFFFFFu,
};

// What the analysis measured of one event.
struct EventMeasurement {
    std::array<float, 4> peakAccel{};   // X, Y, Z and the amplitude
    std::array<float, 4> peakMotion{};  // mm
    std::array<float, 3> mainPeriod{};  // s
    double dTps = -1;
};

// An opened event structure of the sensor; every structure writer below closes what it changes.
void OpenEventParam(std::span<std::uint8_t> s, std::uint32_t sensorId);
// A new type at a date: peaks and periods to 0, dTps -1. The displacement peaks are cleared too, so that a start,
// a refused or a failed event never carries an earlier event's.
void ResetEventParam(std::span<std::uint8_t> s, std::int32_t type, double date);
void WriteEventMeasurement(std::span<std::uint8_t> s, std::int32_t type, const EventMeasurement& m);
std::int32_t EventTypeOf(std::span<const std::uint8_t> s);

void OpenFaultParam(std::span<std::uint8_t> s, std::uint32_t sensorId);
void WriteFault(std::span<std::uint8_t> s, std::uint32_t code, double date);

void OpenPeakAccel(std::span<std::uint8_t> s, std::uint32_t sensorId);
// The four peaks of one second, stamped with its time (seconds since 1970).
void WritePeakAccel(std::span<std::uint8_t> s, const std::array<float, 4>& peaks, std::int64_t seconds,
                    std::uint32_t nanoseconds);

}  // namespace jov::detectors::seismo
