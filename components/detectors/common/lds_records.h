// The byte records that the leak-detection sensors send to the line's top level, and the command word that the top
// level sends back. A record travels as a typed value of kind 26 holding its little-endian bytes; a receiver takes
// it only through ReadEvent or ReadValue, which check the kind and the size before a byte is read.
#pragma once

#include "platform/automation/typed_value.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::detectors::lds {

// The value kind of every record.
inline constexpr std::int32_t kRecordKind = 26;

enum class RecordType : std::int32_t {
    PressureEvent = 0x10010,
    HydrophoneEvent = 0x10011,
    Fault = 0x10012,
    Stationarity = 0x10013,
    StartMode = 0x10014,
};

enum class SensorKind : std::uint8_t { Any = 0, Pressure = 1, Hydrophone = 2 };

// Bytes of each record: an event record by the kind of its sensor, the others all 24.
inline constexpr std::int32_t kPressureEventSize = 72;
inline constexpr std::int32_t kHydrophoneEventSize = 88;
inline constexpr std::int32_t kValueRecordSize = 24;

// The first 20 bytes of every record.
struct RecordHeader {
    RecordType type = RecordType::Fault;
    double time = 0;          // OLE date, local time
    std::uint8_t sensor = 1;  // the sensor's SensorID
    SensorKind kind = SensorKind::Pressure;
    std::uint8_t line = 1;  // "ID" of the line in lds.xml
    std::uint8_t pipe = 1;  // "ID" of the pipe
};

enum class EventStatus : std::int32_t { None = 0, Started = 1, Continues = 2, Ended = 3 };

// An event of a pressure sensor (72 bytes) or of a hydrophone (88 bytes, with its three floats of its own).
struct EventRecord {
    RecordHeader header{.type = RecordType::PressureEvent};
    std::int32_t sign = -1;  // the sensor tracks drops
    float average = 0;
    float extreme = 0;
    float intensity = 0;
    std::int32_t blocks = 0;
    EventStatus status = EventStatus::None;
    double start = 0;  // server seconds
    double end = 0;
    std::array<float, 3> hydrophone{};  // sent only by a hydrophone

    std::int32_t Size() const {
        return header.kind == SensorKind::Hydrophone ? kHydrophoneEventSize : kPressureEventSize;
    }
};

// A fault word, a stationarity or a start mode: the header and one integer.
struct ValueRecord {
    RecordHeader header;
    std::int32_t value = 0;
};

// Bits of a fault record's value.
enum Fault : std::int32_t {
    kFaultChannelUnusable = 0x02,  // the channel's type became 4, 5, 7 or -3
    kFaultBlockUnreadable = 0x08,  // the data request failed or the block was empty
    kFaultBlockNotYet = 0x10,      // the data request answered that the block is not there yet
    kFaultOverPressure = 0xA0,     // the block maximum exceeded "MaxPressure"
    kFaultConfiguration = 0x100,   // lds.xml could not be read at run start
    kFaultChannelUsable = 0x200,   // the channel's type became 0 or 3 again
    kFaultBelowStopPressure = 0x400,
    kFaultAboveStartPressure = 0x800,
};

enum Stationarity : std::int32_t { kNotStationary = -1, kStationarityUnknown = 0, kStationary = 1 };
enum StartMode : std::int32_t { kStartModeUnreported = -1, kStartModeNormal = 0, kStartModeDegraded = 1 };

// The typed value that carries a record: kind 26, the 8-byte value -1.0, the record's bytes.
tv::TypedValue ToTypedValue(const EventRecord& record);
tv::TypedValue ToTypedValue(const ValueRecord& record);

// An event record, sized by its sensor-kind byte (1: 72 bytes, 2: 88). Nothing for another value kind, another
// sensor kind, or a size word or byte count short of that size.
std::optional<EventRecord> ReadEvent(const tv::TypedValue& value);
// A 24-byte record; nothing for another value kind or too few bytes.
std::optional<ValueRecord> ReadValue(const tv::TypedValue& value);

// The command word on a sensor's restart pin: a code in bits 0-15, the target kind in 16-23 (0 every kind) and the
// target sensor number in 24-31 (0 every sensor of the kind).
enum class Command : std::int32_t {
    ClearBlockCounter = 1,
    RenewBand = 2,
    CountDuringEvents = 3,
    Restart = 4,
    PumpStopped = 5,
    PumpStarted = 6,
};

constexpr std::int32_t MakeCommandWord(Command code, SensorKind kind = SensorKind::Any, std::uint8_t sensor = 0) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) & 0xFFFFu) |
                                     (static_cast<std::uint32_t>(kind) << 16) |
                                     (static_cast<std::uint32_t>(sensor) << 24));
}
constexpr std::int32_t CommandCode(std::int32_t word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word) & 0xFFFFu);
}
// A word for every sensor, or for this sensor's kind and either every number or its own. A number without a kind
// addresses nobody.
constexpr bool AddressedTo(std::int32_t word, SensorKind kind, std::uint8_t sensor) {
    const auto bits = static_cast<std::uint32_t>(word);
    const auto targetKind = static_cast<std::uint8_t>((bits >> 16) & 0xFFu);
    const auto targetSensor = static_cast<std::uint8_t>(bits >> 24);
    if (targetKind == 0 && targetSensor == 0) return true;
    return targetKind == static_cast<std::uint8_t>(kind) && (targetSensor == 0 || targetSensor == sensor);
}

}  // namespace jov::detectors::lds
