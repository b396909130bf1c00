// Merging the sensors' records into the line's state, and ageing it.
#include "components/detectors/common/leak_fusion.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors::lds {
namespace {

QString Fixed(double value) {
    return tv::FormatFixed(value, 6);
}

const char* DetectorName(SensorKind kind) {
    return kind == SensorKind::Pressure ? "Prs" : "Hdr";
}

// The header and the sign stay, so a cleared record still tells which detector it belongs to.
void ClearEvent(EventRecord& event) {
    event.average = event.extreme = event.intensity = 0;
    event.blocks = 0;
    event.status = EventStatus::None;
    event.start = event.end = 0;
    event.hydrophone = {};
}

// A state without an entry counts as off, which lets callers pass a blank state for an unknown
// sensor.
bool PressureOn(const SensorState& s) {
    return s.params != nullptr && s.params->on && s.params->pressure.on;
}

// The sensor's own degraded mode: switched off, or neither of its detectors usable.
bool SensorDegraded(const SensorState& s) {
    // Without an entry there are no switches to ask, so the two reported flags decide alone.
    if (s.params == nullptr) return s.hydrophoneBadParam && s.pressureBadParam;
    if (!s.params->on) return true;
    // A detector that is switched off counts as out: with the hydrophone off, a degraded pressure
    // detector alone makes the sensor degraded.
    const bool hydrophoneOut = !s.params->hydrophone.on || s.hydrophoneBadParam;
    const bool pressureOut = !s.params->pressure.on || s.pressureBadParam;
    return hydrophoneOut && pressureOut;
}

}  // namespace

// Each state points into the configuration's own sensor vector, so a reload that rebuilds that
// vector leaves the pointers stale until this runs again.
void EventFusion::BindSensors() {
    const std::vector<ParamSS>& sensors = config_.line.sensors;
    states_.resize(sensors.size());
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        states_[i].params = &sensors[i];
        ResetSensorState(states_[i]);
    }
}

// The remembered outputs decide what is sent next, since only a change goes out: after this the
// first stationarity sent is "on" and the first start mode sent is "not degraded".
void EventFusion::Restart() {
    lastStationary_ = false;
    lastBadParam_ = true;
    windows_.clear();
    ClearEvents();
}

// Ids count from 1 and are positions in the configuration's sensor list. Refusing 0 also keeps the
// subtraction from wrapping round.
SensorState* EventFusion::StateOf(std::uint8_t id) {
    if (id < 1 || id > states_.size()) return nullptr;
    return &states_[id - 1u];
}

// A record must pass the masking, the line's detection switch, the sensor's switch and that of its
// own detector. NewDataFault can turn the line's switch while running.
void EventFusion::OnEventRecord(const EventRecord& record, double now, bool masking) {
    if (masking || !config_.line.detectionEnabled) return;
    SensorState* state = StateOf(record.header.sensor);
    if (state == nullptr || state->params == nullptr || !state->params->on) return;
    if (record.header.kind == SensorKind::Pressure && state->params->pressure.on) MergeEvent(*state, record, now);
    if (record.header.kind == SensorKind::Hydrophone && state->params->hydrophone.on) MergeEvent(*state, record, now);
}

void EventFusion::MergeEvent(SensorState& state, const EventRecord& r, double now) {
    const bool hydrophone = r.header.kind == SensorKind::Hydrophone;
    EventRecord& e = hydrophone ? state.hydrophone : state.pressure;
    const QString prefix = QStringLiteral("NewDataEvent%1: id = %2, ")
                               .arg(QLatin1StringView(DetectorName(r.header.kind)))
                               .arg(r.header.sensor);
    Trace(now, prefix + QStringLiteral("average = %1, intensity = %2, status = %3")
                            .arg(Fixed(r.average), Fixed(r.intensity))
                            .arg(static_cast<int>(r.status)));

    const bool ended = e.status == EventStatus::Ended;
    // The pause runs from the stored end to the new start, so with a maxPause of 5 and an end at
    // 100, a start at 104 resumes the event and one at 106 opens a new one. A start before the
    // stored end gives a negative pause and resumes it too.
    if (ended && r.start - e.end <= TopLevel().maxPause) {
        Trace(now, prefix + QStringLiteral("ongoing event"));
        // The averages are weighted by duration, the old event's full length against the new one's
        // length so far: 2 over 30 s and 5 over 10 s give (5 * 10 + 2 * 30) / 40 = 2.75.
        const double w0 = std::fabs(e.end - e.start);
        const double w1 = now - r.start;
        const double average = (static_cast<double>(r.average) * w1 + static_cast<double>(e.average) * w0) / (w1 + w0);
        // Weights that cancel leave nothing to weigh: the new record's average stands.
        e.average = std::isfinite(average) ? static_cast<float>(average) : r.average;
        e.end = 0;
        // The stored start is left alone, so the joined event is aged from its first beginning.
        e.status = EventStatus::Continues;
        if (hydrophone) {
            e.hydrophone[0] = std::max(e.hydrophone[0], r.hydrophone[0]);  // share of exceeding bands
            e.hydrophone[1] = std::min(e.hydrophone[1], r.hydrophone[1]);  // lowest band frequency
            e.hydrophone[2] = std::max(e.hydrophone[2], r.hydrophone[2]);  // highest band frequency
        }
    } else {
        // Records of an event that has not ended come here as well and replace the stored values,
        // start included; only the header is kept.
        if (ended) Trace(now, prefix + QStringLiteral("event end, new event"));
        e.sign = r.sign;
        e.average = r.average;
        e.extreme = r.extreme;
        e.intensity = r.intensity;
        e.blocks = r.blocks;
        e.status = r.status;
        e.start = r.start;
        e.end = r.end;
        if (hydrophone) e.hydrophone = r.hydrophone;
    }
    if (e.status == EventStatus::Started)
        Trace(now, prefix + QStringLiteral("timeStart = %1").arg(tv::FormatFixed(r.start, 1)));
}

void EventFusion::NewDataFault(const ValueRecord& record, double now) {
    const std::int32_t code = record.value;
    const std::uint8_t id = record.header.sensor;
    // These two codes switch detection for the whole line and are not passed on as faults. They
    // count only from a sensor whose pressure detector is on.
    if (code == kFaultBelowStopPressure || code == kFaultAboveStartPressure) {
        const SensorState* state = StateOf(id);
        if (!PressureOn(state == nullptr ? SensorState{} : *state)) return;
        const bool enable = code == kFaultAboveStartPressure;
        Trace(now, QStringLiteral("Prs id = %1, bDetecr = %2").arg(id).arg(enable ? 1 : 0));
        config_.line.detectionEnabled = enable;
        return;
    }
    const bool pressure = record.header.kind == SensorKind::Pressure;
    QString channel;
    // A sensor without a channel name still has its fault code sent below.
    if (config_.SensorChannelName(id, pressure, channel)) outputs_.SendFaultySensor(channel);
    Trace(now, QStringLiteral("%1 id = %2, Pin_Fault_Type = %3")
                   .arg(QLatin1StringView(pressure ? "Prs" : "Hdr"))
                   .arg(id)
                   .arg(code));
    outputs_.SendFaultCode(code);
}

void EventFusion::NewDataStationary(const ValueRecord& record, double now) {
    SensorState* state = StateOf(record.header.sensor);
    if (state == nullptr) return;
    state->stationarity = record.value;
    Trace(now, QStringLiteral("NewStationary[%1] = %2").arg(record.header.sensor).arg(record.value));
    // Sensors without an active pressure detector have no say, so a line where none is active
    // counts as stationary.
    const bool stationary = std::ranges::all_of(
        states_, [](const SensorState& s) { return !PressureOn(s) || s.stationarity == kStationary; });
    if (stationary == lastStationary_) return;
    lastStationary_ = stationary;
    Trace(now, QStringLiteral("Pin_Stationary_Out = %1").arg(stationary ? 1 : 0));
    outputs_.SendStationary(stationary);
}

void EventFusion::NewDataBadParam(const ValueRecord& record, double now) {
    SensorState* state = StateOf(record.header.sensor);
    if (state == nullptr) return;
    // Any other start mode clears the flag.
    const bool flag = record.value == kStartModeDegraded;
    const bool pressure = record.header.kind == SensorKind::Pressure;
    Trace(now, QStringLiteral("%1 id = %2 BadParam = %3")
                   .arg(QLatin1StringView(pressure ? "Prs" : "Hdr"))
                   .arg(record.header.sensor)
                   .arg(flag ? 1 : 0));
    (pressure ? state->pressureBadParam : state->hydrophoneBadParam) = flag;
    state->badParam = SensorDegraded(*state);
    // One usable sensor is enough to keep the line out of degraded mode.
    const bool degraded = std::ranges::all_of(states_, [](const SensorState& s) { return s.badParam; });
    if (degraded == lastBadParam_) return;
    lastBadParam_ = degraded;
    Trace(now, QStringLiteral("Pin_BadParam_Out = %1").arg(degraded ? 1 : 0));
    outputs_.SendStartMode(degraded);
}

// The window reaches back as well, so an event that began shortly before the command is caught:
// with 60 before and 300 after, a command at 1000 covers 940 to 1300.
void EventFusion::AddCommandWindow(std::int32_t command, double now) {
    windows_.push_back({command, now - TopLevel().timeSrmcBefore, now + TopLevel().timeSrmcAfter});
}

std::optional<std::int32_t> EventFusion::FindCommandWindow(double time) const {
    // Windows are held in order of arrival, so where two overlap the earlier command wins. One of
    // zero length matches nothing.
    for (const CommandWindow& w : windows_)
        if (w.end - w.start != 0 && w.end >= w.start && w.start <= time && time <= w.end) return w.command;
    return std::nullopt;
}

// Events are matched before old windows are dropped, so a window still counts in the pass that
// removes it. A continuing event that began inside a dropped window also began before the limit,
// and the last loop closes it in the same call.
void EventFusion::DeleteOldEvents(double now) {
    for (SensorState& s : states_) {
        if (s.hydrophone.status == EventStatus::None) continue;
        // The type is worked out afresh on each pass, so a kLongEvent mark does not outlast the
        // next call.
        s.eventType = kHydrophoneEvent;
        const std::optional<std::int32_t> command = FindCommandWindow(s.hydrophone.start);
        if (!command) continue;
        switch (*command) {
            case kPumpStart:
                s.eventType = kInPumpStartWindow;
                break;
            case kPumpStop:
                s.eventType = kInPumpStopWindow;
                break;
            case 3:
                s.eventType = kInCommand3Window;
                break;
            case 4:
                s.eventType = kInCommand4Window;
                break;
            default:
                break;
        }
        Trace(now, QStringLiteral("DeleteOldEvents: SS id = %1, event starting in %2 have type %3")
                       .arg(s.params != nullptr ? s.params->id : 0)
                       .arg(Fixed(s.hydrophone.start))
                       .arg(s.eventType));
    }

    // Both the windows' ends and the events' starts are measured against this: with a lifeTime of
    // 600 at 2000, whatever lies before 1400 is too old.
    const double limit = now - TopLevel().lifeTime;
    while (!windows_.empty() && limit > windows_.front().end)
        windows_.pop_front();

    for (SensorState& s : states_) {
        const std::uint8_t id = s.params != nullptr ? s.params->id : 0;
        for (EventRecord* event : {&s.pressure, &s.hydrophone}) {
            // Events that have just started or have ended are left alone, however old.
            if (event->status != EventStatus::Continues || !(event->start < limit)) continue;
            Trace(now, QStringLiteral("DeleteOldEvents: %1 id = %2, close event, which began at %3 and there is still")
                           .arg(QLatin1StringView(DetectorName(event->header.kind)))
                           .arg(id)
                           .arg(Fixed(event->start)));
            ClearEvent(*event);
            // The kind can still be read here because clearing spares the header.
            outputs_.SendCommand(MakeCommandWord(Command::RenewBand, event->header.kind, id));
        }
    }
}

void EventFusion::ClearEvents() {
    for (SensorState& s : states_)
        ResetSensorState(s);
}

// The entry, the degraded-mode flags and the stationarity are not events and stay as they are.
void EventFusion::ResetSensorState(SensorState& state) {
    state.eventType = kNoCandidate;
    ClearEvent(state.pressure);
    ClearEvent(state.hydrophone);
}

}  // namespace jov::detectors::lds
