// The one-channel supply's setpoints from pins and properties.
#include "components/instruments/common/supply.h"

using namespace jov::instruments;

void CJovOneChannelSupply::TakeVoltage(float volts) {
    if (const auto v = Clamped(volts, 0.0f, VoltageCeiling())) {
        voltage_ = *v;
        QueueWhileRunning(VoltageCommand(voltage_), kSetVoltage);
    }
}

void CJovOneChannelSupply::TakeCurrent(float amperes) {
    if (const auto a = Clamped(amperes, 0.0f, CurrentCeiling())) {
        current_ = *a;
        QueueWhileRunning(CurrentCommand(current_), kSetCurrent);
    }
}

void CJovOneChannelSupply::TakeOutput(bool on) {
    output_ = on;
    QueueWhileRunning(OutputCommand(output_), kSetOutput);
}

void CJovOneChannelSupply::RefreshData(const tv::Arrival& in) {
    switch (in.pin) {
        case kVoltagePin:
            TakeVoltage(in.AsFloat());
            break;
        case kCurrentPin:
            TakeCurrent(in.AsFloat());
            break;
        case kOutputPin:
            TakeOutput(in.bits != 0);
            break;
        default:
            break;
    }
    CJovBasicOle::RefreshData(in);
}
