// A line of sensors for the top level's plain code, and a recorder of what the fusion sends.
#pragma once

#include "components/detectors/common/leak_fusion.h"

#include <vector>

namespace jov::detectors::lds::testing {

// Each override appends to its own list, so order is kept within one kind of output but not
// between kinds. Nothing empties the lists: a later step's outputs follow the earlier ones.
struct RecordedOutputs final : FusionOutputs {
    void SendFaultySensor(const QString& channel) override { faultySensors.push_back(channel); }
    void SendFaultCode(std::int32_t code) override { faultCodes.push_back(code); }
    void SendStationary(bool on) override { stationary.push_back(on); }
    void SendStartMode(bool degraded) override { startModes.push_back(degraded); }
    void SendCommand(std::int32_t word) override { commands.push_back(word); }
    // Always true, so a caller that asks before building a trace text still reaches Trace, which
    // keeps the text and drops the number.
    bool Tracing() const override { return true; }
    void Trace(double, const QString& text) override { traces.push_back(text); }

    std::vector<QString> faultySensors;
    std::vector<std::int32_t> faultCodes;
    std::vector<bool> stationary, startModes;
    std::vector<std::int32_t> commands;
    std::vector<QString> traces;
};

// Sensors at the given mileages with ids 11, 12, ..., all detectors on.
inline void AddSensors(LdsConfig& config, std::initializer_list<float> mileages) {
    // Restarts on each call: mileages {0, 5} get ids 11 and 12, and a second call on the same
    // config repeats them.
    std::uint8_t id = 11;
    for (float mileage : mileages) {
        ParamSS sensor;
        sensor.id = id++;
        sensor.mileage = mileage;
        config.line.sensors.push_back(sensor);
    }
}

inline EventRecord HydrophoneEvent(std::uint8_t position, EventStatus status, double start, double end = 0) {
    EventRecord r;
    r.header = {.type = RecordType::HydrophoneEvent, .sensor = position, .kind = SensorKind::Hydrophone};
    r.sign = 1;
    r.status = status;
    r.start = start;
    r.end = end;
    return r;
}

// Starts from the hydrophone record, so type, kind and sign must all be overwritten; position,
// status and times carry over.
inline EventRecord PressureEvent(std::uint8_t position, EventStatus status, double start, double end = 0) {
    EventRecord r = HydrophoneEvent(position, status, start, end);
    r.header.type = RecordType::PressureEvent;
    r.header.kind = SensorKind::Pressure;
    r.sign = -1;
    return r;
}

// Type and kind are not checked against each other; members not named here keep their defaults.
inline ValueRecord Value(RecordType type, std::uint8_t position, SensorKind kind, std::int32_t value) {
    return {.header = {.type = type, .sensor = position, .kind = kind}, .value = value};
}

}  // namespace jov::detectors::lds::testing
