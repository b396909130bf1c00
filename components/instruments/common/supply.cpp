// The supplies' setpoints from pins and properties.
#include "components/instruments/common/supply.h"

using namespace jov::instruments;

// The channel array has room for two, so the count must be 1 or 2; nothing here checks it.
CJovSupply::CJovSupply(QString displayName, int channels, Behaviour behaviour)
    : CJovInstrumentFrame(std::move(displayName), 0x10000, std::move(behaviour)), channelCount_(channels) {}

// A value that is no number leaves the stored setpoint as it was and queues nothing.
void CJovSupply::TakeVoltage(int channel, float volts) {
    if (const auto v = Clamped(volts, 0.0f, VoltageCeiling(channel))) {
        ChannelAt(channel).voltage = *v;
        // The command carries the clamped value, the same one just stored, so property and
        // instrument agree.
        QueueWhileRunning(VoltageCommand(channel, *v), VoltagePin(channel));
    }
}

void CJovSupply::TakeCurrent(int channel, float amperes) {
    if (const auto a = Clamped(amperes, 0.0f, CurrentCeiling())) {
        ChannelAt(channel).current = *a;
        QueueWhileRunning(CurrentCommand(channel, *a), CurrentPin(channel));
    }
}

void CJovSupply::TakeOutput(bool on) {
    output_ = on;
    QueueWhileRunning(OutputCommand(on), OutputPin());
}

void CJovSupply::RefreshData(const tv::Arrival& in) {
    // With two channels the voltages match pins 1 and 3, the currents 2 and 4, and the output
    // switch 1 + 2 * 2 = 5.
    for (int channel = 0; channel < channelCount_; ++channel) {
        if (in.pin == VoltagePin(channel)) TakeVoltage(channel, in.AsFloat());
        if (in.pin == CurrentPin(channel)) TakeCurrent(channel, in.AsFloat());
    }
    if (in.pin == OutputPin()) TakeOutput(in.bits != 0);
    // Reached for every arrival, those taken above included.
    CJovBasicOle::RefreshData(in);
}
