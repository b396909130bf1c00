// What the power supply components share over the instrument frame: their pins as a table, the switch text of
// their commands, the over-voltage limit that holds the voltage below it, and the one-channel supply's setpoints.
// Numbers in commands and answers follow the instruments' shared texts.
#pragma once

#include "components/instruments/common/instrument_frame.h"

#include <QByteArray>

#include <initializer_list>
#include <optional>

namespace jov::instruments {

// One pin of a supply: setpoint inputs (kind 1, flags 0 0), the output switch (kind 0, flags 1 0) and measured
// outputs on the right edge (kind 1, flags 1 1).
struct SupplyPin {
    std::int32_t number;
    jov::PinType type;
    const char* shortName;
    const char* description;
    float y;
};

template <class Adder>
void AddSupplyPins(Adder&& add, std::initializer_list<SupplyPin> pins) {
    for (const SupplyPin& p : pins) {
        switch (p.type) {
            case jov::PinType::IN_BOOL:
                add(jov::Input(p.number, p.type, p.shortName, p.description).At(p.y).Kind(0).Flags(true, false));
                break;
            case jov::PinType::OUT_SIGNAL:
                add(jov::Output(p.number, p.type, p.shortName, p.description).At(p.y).Kind(1).Flags(true, true));
                break;
            default:
                add(jov::Input(p.number, p.type, p.shortName, p.description).At(p.y).Kind(1).Flags(false, false));
                break;
        }
    }
}

inline QByteArray Flag(bool on) {
    return on ? "1" : "0";
}

// An over-voltage limit set within low..high; the voltage stays at least one volt below it. Nothing for a value that
// is no number; else whether the voltage had to come down to the limit less one volt.
inline std::optional<bool> TakeOverVoltageLimit(float requested, float low, float high, float& limit, float& voltage) {
    const auto taken = Clamped(requested, low, high);
    if (!taken) return std::nullopt;
    limit = *taken;
    if (limit >= voltage + 1) return false;
    voltage = limit - 1;
    return true;
}

}  // namespace jov::instruments

// A supply of one channel: voltage, current and the output switch from pins 1 to 3 and properties, each clamped to
// the member's range and queued as the member writes it while running. A member gives its commands and ranges and
// reads its own answers.
class CJovOneChannelSupply : public CJovInstrumentFrame {
public:
    enum Pin : std::int32_t { kVoltagePin = 1, kCurrentPin, kOutputPin, kMeasuredVoltagePin, kMeasuredCurrentPin };
    // What a command sets, for the members that replace an unwritten command of the same setting.
    enum Setting : int { kSetVoltage = 1, kSetCurrent, kSetOutput, kFirstMemberSetting };

    float GetVoltage() const { return voltage_; }
    void SetVoltage(float volts) {
        TakeVoltage(volts);
        SetModifiedFlag();
    }
    float GetCurrent() const { return current_; }
    void SetCurrent(float amperes) {
        TakeCurrent(amperes);
        SetModifiedFlag();
    }
    bool GetOutputStatus() const { return output_; }
    void SetOutputStatus(bool on) {
        TakeOutput(on);
        SetModifiedFlag();
    }

protected:
    using CJovInstrumentFrame::CJovInstrumentFrame;

    virtual float VoltageCeiling() const = 0;
    virtual float CurrentCeiling() const = 0;
    virtual QByteArray VoltageCommand(float volts) const = 0;
    virtual QByteArray CurrentCommand(float amperes) const = 0;
    virtual QByteArray OutputCommand(bool on) const = 0;

    void RefreshData(const tv::Arrival& in) override;

    float voltage_ = 0.0f;
    float current_ = 0.0f;
    bool output_ = false;

private:
    void TakeVoltage(float volts);
    void TakeCurrent(float amperes);
    void TakeOutput(bool on);
};
