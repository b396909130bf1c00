// The instrument frame's component side.
#include "components/instruments/common/instrument_frame.h"

#include <algorithm>

// The engine receives this object before the derived instrument is built; its constructor only
// stores the reference, and the table's virtual methods wait for a run.
CJovInstrumentFrame::CJovInstrumentFrame(QString displayName, std::uint32_t propertyVersion,
                                         jov::instruments::Behaviour behaviour)
    : displayName_(std::move(displayName)), propertyVersion_(propertyVersion), engine_(*this, behaviour) {}

void CJovInstrumentFrame::SetPortNumber(std::int32_t number) {
    // 0 becomes 1 and 250 becomes 100, so the engine gets the clamped number.
    portNumber_ = std::clamp(number, kMinPort, kMaxPort);
    engine_.SetPortNumber(portNumber_);
    SetModifiedFlag();
}

void CJovInstrumentFrame::QueueWhileRunning(QByteArray text, int setting) {
    // A nonzero setting replaces its unwritten predecessor only under replaceSameSetting.
    if (engine_.Running()) engine_.Queue(std::move(text), setting);
}

jov::instruments::Reply CJovInstrumentFrame::ReadingAtLineFeed(const QByteArray& reply,
                                                               jov::instruments::LineReading& reading,
                                                               std::int32_t pin) {
    if (!reply.endsWith('\n')) return jov::instruments::Reply::Incomplete;
    if (const auto value = reading.Take(reply)) SendReading(pin, *value);
    // Ends the cycle even when no number was sent, so the next query is Poll(0) again.
    return jov::instruments::Reply::CycleEnd;
}

std::int32_t CJovInstrumentFrame::TakeBaudRate(std::int32_t requested, std::span<const int> accepted) {
    const std::int32_t rate = jov::instruments::AcceptedBaudRate(requested, accepted);
    // Preset, so the accepted rate is returned if the port leaves it untouched.
    int applied = rate;
    engine_.Port().SetBaudRate(rate, &applied);
    SetModifiedFlag();
    return applied;
}

void CJovInstrumentFrame::OnCreate() {
    SetNumberedCaption(displayName_);
    AddInstrumentPins();
    AddPropertyManagerPin();
    // Installs the reply handler, without which answers never reach OnReplyByte.
    engine_.SetOwnerWindow(Handle());
}

void CJovInstrumentFrame::OnClose() {
    // Shutdown may still call StopSteps and Report, so it precedes the base's close.
    engine_.Shutdown();
    CJovBasicOle::OnClose();
}

// The instrument's own properties are not in the exchange: projects keep them by their dispatch names.
void CJovInstrumentFrame::DoPropExchange(tv::PropExchange& exchange) {
    ExchangeBaseProperties(exchange, propertyVersion_);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CJovInstrumentFrame::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    // Stop leaves its paused steps to timers; a run begun meanwhile flushes them and closes the
    // port first.
    if (run)
        engine_.Run(portNumber_);
    else
        engine_.Stop();
}
