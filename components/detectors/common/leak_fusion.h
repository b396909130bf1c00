// The top level's picture of a line: one state per sensor, into which the sensors' event records are merged (an
// event that resumes shortly after the last one ended goes on as that event), the line-wide stationarity and start
// mode that their other records make, the windows around dispatch commands, and the ageing that closes events which
// have gone on too long. It knows no component: what it sends and traces leaves through FusionOutputs, and every
// operation is given the server time it acts at.
#pragma once

#include "components/detectors/common/lds_config.h"
#include "components/detectors/common/lds_records.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace jov::detectors::lds {

// What a sensor's hydrophone event means to the decision.
enum EventType : std::int32_t {
    kNoCandidate = 0,
    kHydrophoneEvent = 3,
    kLongEvent = 7,  // longer than the preliminary time; set by the decision
    kInPumpStartWindow = 9,
    kInPumpStopWindow = 10,
    kInCommand3Window = 5,
    kInCommand4Window = 6,
};

// The dispatch commands that open a window around their arrival.
enum DispatchCommand : std::int32_t { kPumpStart = 1, kPumpStop = 2 };

struct SensorState {
    bool badParam = false;  // the sensor as a whole works with degraded characteristics
    bool hydrophoneBadParam = false;
    bool pressureBadParam = false;
    std::int32_t stationarity = kStationarityUnknown;
    std::int32_t eventType = kNoCandidate;
    const ParamSS* params = nullptr;  // the sensor's entry in the configuration
    EventRecord pressure{.header = {.type = RecordType::PressureEvent, .kind = SensorKind::Pressure}, .sign = -1};
    EventRecord hydrophone{.header = {.type = RecordType::HydrophoneEvent, .kind = SensorKind::Hydrophone}, .sign = 1};
};

struct CommandWindow {
    std::int32_t command = 0;
    double start = 0;
    double end = 0;
};

// Where the fusion's results go: the component's output pins and its trace.
class FusionOutputs {
public:
    virtual ~FusionOutputs() = default;
    virtual void SendFaultySensor(const QString& channel) = 0;  // pin "Н. датчик"
    virtual void SendFaultCode(std::int32_t code) = 0;          // pin "Неисправн."
    virtual void SendStationary(bool on) = 0;                   // pin "Стационарн."
    virtual void SendStartMode(bool degraded) = 0;              // pin "Старт. режим"
    virtual void SendCommand(std::int32_t word) = 0;            // pin "Перезапуск"
    // A trace line is made only while this is true; `text` follows the trace's time stamp.
    virtual bool Tracing() const = 0;
    virtual void Trace(double now, const QString& text) = 0;
};

class EventFusion {
public:
    EventFusion(LdsConfig& config, FusionOutputs& outputs) : config_(config), outputs_(outputs) {}

    // Run start: one state for each sensor of the loaded configuration, bound to its entry, events cleared. States
    // that already existed keep their degraded-mode flags and stationarity.
    void BindSensors();
    // Run start and restart: the outputs' memory as after a start, no windows, no events.
    void Restart();

    void OnEventRecord(const EventRecord& record, double now, bool masking);
    void NewDataFault(const ValueRecord& record, double now);
    void NewDataStationary(const ValueRecord& record, double now);
    void NewDataBadParam(const ValueRecord& record, double now);
    void AddCommandWindow(std::int32_t command, double now);

    // Marks the candidates, drops windows older than the event lifetime and closes events that have gone on longer
    // than it, telling their detectors to take new thresholds.
    void DeleteOldEvents(double now);
    void ClearEvents();
    static void ResetSensorState(SensorState& state);

    // The command of the oldest window that holds `time`.
    std::optional<std::int32_t> FindCommandWindow(double time) const;

    std::vector<SensorState>& States() { return states_; }
    const std::vector<SensorState>& States() const { return states_; }
    const std::deque<CommandWindow>& Windows() const { return windows_; }
    bool LastStartModeOutput() const { return lastBadParam_; }

private:
    const ParamTopLevel& TopLevel() const { return config_.line.topLevel; }
    SensorState* StateOf(std::uint8_t id);
    void MergeEvent(SensorState& state, const EventRecord& record, double now);
    void Trace(double now, const QString& text) const {
        if (outputs_.Tracing()) outputs_.Trace(now, text);
    }

    LdsConfig& config_;
    FusionOutputs& outputs_;
    std::vector<SensorState> states_;
    std::deque<CommandWindow> windows_;
    bool lastStationary_ = true;
    bool lastBadParam_ = false;
};

}  // namespace jov::detectors::lds
