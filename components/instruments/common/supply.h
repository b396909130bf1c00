// What the power supply components share over the instrument frame: their pins as a table, the switch text of
// their commands, the over-voltage limit that holds the voltage below it, and the one-channel supply's setpoints.
// Numbers in commands and answers follow the instruments' shared texts.
#pragma once

#include "components/instruments/common/instrument_frame.h"

#include <QByteArray>

#include <array>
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
                add(jov::Input(p.number, p.type, p.shortName, p.description)
                        .At(p.y)
                        .Kind(jov::kind::kInteger)
                        .Flags(true, false));
                break;
            case jov::PinType::OUT_SIGNAL:
                add(jov::Output(p.number, p.type, p.shortName, p.description)
                        .At(p.y)
                        .Kind(jov::kind::kFloat)
                        .Flags(true, true));
                break;
            default:
                add(jov::Input(p.number, p.type, p.shortName, p.description)
                        .At(p.y)
                        .Kind(jov::kind::kFloat)
                        .Flags(false, false));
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

// A supply of one or two channels: each channel's voltage and current, and the output switch, from pins and
// properties, each clamped to the member's range and queued as the member writes it while running. Channel c takes
// its voltage on pin 1 + 2c and its current on pin 2 + 2c; the output switch follows the channels. A command's
// setting is the number of its pin, for the members that replace an unwritten command of the same setting. A member
// gives its commands and ranges and reads its own answers.
class CJovSupply : public CJovInstrumentFrame {
public:
    // Settings of a member's own, beyond the channels and the output switch.
    static constexpr int kFirstMemberSetting = 8;

protected:
    struct Channel {
        float current = 0, voltage = 0;
    };

    CJovSupply(QString displayName, int channels, jov::instruments::Behaviour behaviour);

    virtual float VoltageCeiling(int channel) const = 0;
    virtual float CurrentCeiling() const = 0;
    // The whole command, terminator included.
    virtual QByteArray VoltageCommand(int channel, float volts) const = 0;
    virtual QByteArray CurrentCommand(int channel, float amperes) const = 0;
    virtual QByteArray OutputCommand(bool on) const = 0;

    static constexpr std::int32_t VoltagePin(int channel) { return 1 + 2 * channel; }
    static constexpr std::int32_t CurrentPin(int channel) { return 2 + 2 * channel; }
    std::int32_t OutputPin() const { return 1 + 2 * channelCount_; }

    Channel& ChannelAt(int channel) { return channels_[static_cast<std::size_t>(channel)]; }
    const Channel& ChannelAt(int channel) const { return channels_[static_cast<std::size_t>(channel)]; }
    bool Output() const { return output_; }

    // The property setters: take the value as a pin does, and mark the control modified.
    void SetVoltageOf(int channel, float volts) {
        TakeVoltage(channel, volts);
        SetModifiedFlag();
    }
    void SetCurrentOf(int channel, float amperes) {
        TakeCurrent(channel, amperes);
        SetModifiedFlag();
    }
    void SetOutput(bool on) {
        TakeOutput(on);
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override;

private:
    void TakeVoltage(int channel, float volts);
    void TakeCurrent(int channel, float amperes);
    void TakeOutput(bool on);

    int channelCount_;
    std::array<Channel, 2> channels_;
    bool output_ = false;
};

// The supplies of one channel: voltage and current on pins 1 and 2, the output switch on pin 3, the measured voltage
// and current on pins 4 and 5.
class CJovOneChannelSupply : public CJovSupply {
public:
    enum Pin : std::int32_t { kVoltagePin = 1, kCurrentPin, kOutputPin, kMeasuredVoltagePin, kMeasuredCurrentPin };

    float GetVoltage() const { return ChannelAt(0).voltage; }
    void SetVoltage(float volts) { SetVoltageOf(0, volts); }
    float GetCurrent() const { return ChannelAt(0).current; }
    void SetCurrent(float amperes) { SetCurrentOf(0, amperes); }
    bool GetOutputStatus() const { return Output(); }
    void SetOutputStatus(bool on) { SetOutput(on); }

protected:
    CJovOneChannelSupply(QString displayName, jov::instruments::Behaviour behaviour)
        : CJovSupply(std::move(displayName), 1, std::move(behaviour)) {}
};
