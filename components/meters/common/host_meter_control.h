// The meters that the host's unit services measure for (the AC and DC voltmeters, the power meter and the
// vibrometer): one control that registers with its service at creation, tells the service its settings and its
// channel positions by events, switches itself on and off and passes the service's readings on. A HostMeterSpec row
// tells each meter its caption, pins, channel inputs and events; each library adds its dispatch members and its
// stored properties.
#pragma once

#include "base/component.h"
#include "components/meters/common/meter_pins.h"

#include <span>

namespace jov::meters {

namespace hostevent = jov::meter_event;

// A channel input: the pin its channel text arrives on and the event that tells the service the chosen position.
struct HostChannelInput {
    std::int32_t pin;
    tv::DispId event;
};

struct HostMeterSpec {
    const char* caption;
    std::span<const PinRow> pins;
    std::span<const HostChannelInput> channels;
    std::int32_t onPin;
    std::span<const std::int32_t> outputs;  // each gets 0 when a channel text names no channel
    tv::DispId registration;
};

class CHostMeterCtrl : public CJovBasicOle {
public:
    static constexpr int kMaxChannels = 2;

    explicit CHostMeterCtrl(const HostMeterSpec& spec);

protected:
    // Tells the service one setting: (window, instance index, value).
    void Tell(tv::DispId event, std::int32_t value);
    // Readings pass only while this is nonzero and the first channel has a name.
    bool Forwarding() const { return active_ != 0 && !names_[0].isEmpty(); }
    // The voltmeters' reading method: the reading (time stamp, flags, value) on the output, as a value and then as
    // an element record; the answer is 0.
    std::int32_t ForwardVoltage(tv::Block reading);
    // The voltmeters' on/off flag: its 16 bits, -1 on and 0 off; stored as a short.
    tv::VBool VoltmeterActive() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(active_)); }
    void StoreVoltmeterActive(tv::VBool on);
    void ExchangeVoltmeterActive(tv::PropExchange& px);
    // The stored form of a channel's position and name.
    void ExchangeChannel(tv::PropExchange& px, int channel, const char* positionName, const char* nameName);
    // The exchange's end: the base's flag cleared, the control marked modified.
    void FinishExchange();

    void OnCreate() override;
    void RefreshData(const tv::Arrival& in) override;
    // The on/off pin's value; the meters differ in what they keep of it.
    virtual void OnSwitch(std::int32_t value) { active_ = value != 0 ? -1 : 0; }

    const HostMeterSpec& spec_;
    std::int32_t index_ = 0;
    std::int32_t active_ = 0;
    std::int32_t averaging_ = 0;
    std::int32_t positions_[kMaxChannels] = {0, 0};
    QString names_[kMaxChannels];

private:
    void OnChannelText(int channel, const QString& text);
};

// The rows (host_meter_kinds.cpp).
const HostMeterSpec& AcVoltmeter();
const HostMeterSpec& DcVoltmeter();
const HostMeterSpec& PowerMeter();
const HostMeterSpec& Vibrometer();

}  // namespace jov::meters
