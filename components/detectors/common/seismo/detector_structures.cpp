// Writing the station detector's output structures in place.
#include "components/detectors/common/seismo/detector_structures.h"

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/structure_fields.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <cstring>

namespace jov::detectors::seismo {

namespace {

namespace schema = jov::configuration::schema;

// Writes the time stamp field only and leaves the structure unclosed, so each caller must call
// CloseStructure afterwards. A date that FromDate refuses by throwing is replaced by a default
// TimeStamp, so the exception does not reach the caller.
void Stamp(std::span<std::uint8_t> s, double date) {
    try {
        TimeStamp::FromDate(date).Write(s.subspan(kTimeStampOffset, kTimeStampSize));
    } catch (const jov::Exception&) {
        TimeStamp().Write(s.subspan(kTimeStampOffset, kTimeStampSize));
    }
}

}  // namespace

std::string EventTypeName(std::int32_t type) {
    static constexpr const char* kNames[] = {"Error",           "No",         "MinorEvent",
                                             "StrongEvent",     "SmallTime",  "LargeTime",
                                             "FalseEventPolar", "FalseEvent", "StartEvent"};
    // The names start at type -1, so the index is shifted by one: -1 reads kNames[0], "Error", and
    // 7 reads kNames[8], "StartEvent". Type 8 comes back as "8". A new event type needs both its
    // name and a wider range here.
    if (type >= -1 && type <= 7) return kNames[type + 1];
    return std::to_string(type);
}

void OpenEventParam(std::span<std::uint8_t> s, std::uint32_t sensorId) {
    schema::OpenStructure(s, TypeWord(kEventParamId), kEventParamSize);
    WriteField(s, event_param::kSensorId, sensorId);
    WriteField(s, event_param::kTypeEvent, std::int32_t(kStartEvent));
    WriteField(s, event_param::kDTps, -1.0);
    schema::CloseStructure(s);
}

// Keeps the sensor id written by OpenEventParam, so the structure must have been opened first.
void ResetEventParam(std::span<std::uint8_t> s, std::int32_t type, double date) {
    WriteField(s, event_param::kTypeEvent, type);
    for (std::size_t i = 0; i < 4; ++i) {
        WriteField(s, event_param::kPeakAccel + 4 * i, 0.0f);
        WriteField(s, event_param::kPeakMotion + 4 * i, 0.0f);
        WriteField(s, event_param::kMainPeriod + 4 * i, 0.0f);
    }
    WriteField(s, event_param::kDTps, -1.0);
    Stamp(s, date);
    schema::CloseStructure(s);
}

// Writes no time stamp: the structure keeps the date it already carries, such as the one
// ResetEventParam gave it.
void WriteEventMeasurement(std::span<std::uint8_t> s, std::int32_t type, const EventMeasurement& m) {
    WriteField(s, event_param::kTypeEvent, type);
    for (std::size_t i = 0; i < 4; ++i) {
        WriteField(s, event_param::kPeakAccel + 4 * i, m.peakAccel[i]);
        WriteField(s, event_param::kPeakMotion + 4 * i, m.peakMotion[i]);
    }
    for (std::size_t i = 0; i < 3; ++i)
        WriteField(s, event_param::kMainPeriod + 4 * i, m.mainPeriod[i]);
    // The structure has room for four periods but only three are measured. The fourth, at 96 + 12
    // = 108, is zeroed so that it holds no old value; the next field, kDTps, begins at 112.
    WriteField(s, event_param::kMainPeriod + 12, 0.0f);
    WriteField(s, event_param::kDTps, m.dTps);
    schema::CloseStructure(s);
}

std::int32_t EventTypeOf(std::span<const std::uint8_t> s) {
    std::int32_t type = 0;
    // Copying the bytes makes no demand on the buffer's alignment. The span must hold at least 48
    // bytes, the offset 44 plus the field's 4.
    std::memcpy(&type, s.subspan(event_param::kTypeEvent, 4).data(), 4);
    return type;
}

void OpenFaultParam(std::span<std::uint8_t> s, std::uint32_t sensorId) {
    schema::OpenStructure(s, TypeWord(kFaultParamId), kFaultParamSize);
    WriteField(s, fault_param::kSensorId, sensorId);
    // A fault that was never written reads as kFaultUnset, which stays distinct from kFaultNone,
    // whose value is 0.
    WriteField(s, fault_param::kTypeFault, std::uint32_t(kFaultUnset));
    schema::CloseStructure(s);
}

void WriteFault(std::span<std::uint8_t> s, std::uint32_t code, double date) {
    WriteField(s, fault_param::kTypeFault, code);
    Stamp(s, date);
    schema::CloseStructure(s);
}

void OpenPeakAccel(std::span<std::uint8_t> s, std::uint32_t sensorId) {
    schema::OpenStructure(s, TypeWord(kPeakAccelId), kPeakAccelSize);
    WriteField(s, peak_accel::kSensorId, sensorId);
    schema::CloseStructure(s);
}

void WritePeakAccel(std::span<std::uint8_t> s, const std::array<float, 4>& peaks, std::int64_t seconds,
                    std::uint32_t nanoseconds) {
    for (std::size_t i = 0; i < 4; ++i)
        WriteField(s, peak_accel::kPeakAccel + 4 * i, peaks[i]);
    // The time is already in seconds, so it does not go through Stamp. A nanosecond part of a
    // whole second or more is dropped to 0 and the second is kept: 5 s with 1000000000 ns is
    // stamped as 5 s exactly.
    TimeStamp(seconds, nanoseconds < 1000000000u ? nanoseconds : 0).Write(s.subspan(kTimeStampOffset, kTimeStampSize));
    schema::CloseStructure(s);
}

}  // namespace jov::detectors::seismo
