// The meter control that the host's unit services measure for: registration, settings and the readings it is given.
#include "components/meters/common/host_meter_control.h"

#include "components/channels/common/server_client.h"

namespace jov::meters {
namespace {

// The library's count of instances made so far. Every scheme instance registers once, at creation, in this order,
// so its count is also the position of its registration with the service.
std::int32_t& InstancesMade() {
    static std::int32_t made = 0;
    return made;
}

}  // namespace

// Only a reference to the row is kept, so the row must outlive the control; the accessors return
// function-local statics, which do.
CHostMeterCtrl::CHostMeterCtrl(const HostMeterSpec& spec) : spec_(spec) {
    EnableConnectToServer();
}

void CHostMeterCtrl::Tell(tv::DispId event, std::int32_t value) {
    // The window and index_ together identify the instance to the service. index_ gets its value
    // in OnCreate, so an event identifies this instance only from then on.
    tv::Fire(*this, event, static_cast<std::int32_t>(Handle()), index_, value);
}

std::int32_t CHostMeterCtrl::ForwardVoltage(tv::Block reading) {
    if (!Forwarding()) return 0;
    constexpr std::int32_t pin = 3;
    // Byte offsets in the reading: an 8-byte double at 0, a 4-byte integer at 8 and a 4-byte float
    // at 12, 16 bytes in all.
    constexpr std::size_t kTime = 0, kFlags = 8, kValue = 12;
    const float value = reading.ReadFloat(kValue);
    SendValue(pin, HelpString(), value);
    tv::TypedValue record;
    record.kind = jov::kind::kElementRecord;
    record.aux = reading.ReadInt32(kFlags);
    record.SetDouble(reading.ReadDouble(kTime));
    record.payload = value;
    SendTypedValue(pin, HelpString(), &record);
    return 0;
}

void CHostMeterCtrl::StoreVoltmeterActive(tv::VBool on) {
    active_ = on.raw;
    SetModifiedFlag();
}

void CHostMeterCtrl::ExchangeVoltmeterActive(tv::PropExchange& px) {
    // The state is exchanged through a short, and copying it back serves both directions: loading
    // replaces it, saving leaves it alone. Sign extension keeps -1 as -1 in the wider member.
    auto state = static_cast<std::int16_t>(active_);
    px.Exchange(QStringLiteral("Состояние"), state, std::int16_t{-1});
    active_ = state;
}

void CHostMeterCtrl::ExchangeChannel(tv::PropExchange& px, int channel, const char* positionName,
                                     const char* nameName) {
    // A null name skips that half, which lets a meter store other settings between the position
    // and the name.
    if (positionName != nullptr) px.Exchange(QString::fromUtf8(positionName), positions_[channel], 0);
    if (nameName != nullptr) px.Exchange(QString::fromUtf8(nameName), names_[channel], QString());
}

void CHostMeterCtrl::FinishExchange() {
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CHostMeterCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    for (const PinRow& p : spec_.pins)
        AddPin(SpecOf(p));
    AddPropertyManagerPin();
    // The first instance gets 0, the second 1; the count never goes down, so a closed meter's
    // index isn't used again. The index must be taken before the registration event, which carries
    // it.
    index_ = InstancesMade()++;
    tv::Fire(*this, spec_.registration, static_cast<std::int32_t>(Handle()), index_);
}

void CHostMeterCtrl::OnChannelText(int channel, const QString& text) {
    const std::vector<jov::ChannelRecord>& channels = ChannelLists().newChannels;
    const auto parsed = jov::channels::ParseChannelText(text, channels);
    if (parsed.empty()) {
        // Clearing the first channel's name also stops Forwarding, and the zeros replace the last
        // reading on the outputs. The stored position stays and the service is told nothing.
        names_[channel].clear();
        for (const std::int32_t pin : spec_.outputs)
            SendValue(pin, HelpString(), 0.0f);
        return;
    }
    // Only the first parsed channel counts, and the service gets its place in the list, not its
    // id: with ids 7, 9, 12 and a text naming 9, it is told 1. If no id matches, the old position
    // and name remain.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].id != parsed.front().id) continue;
        positions_[channel] = static_cast<std::int32_t>(i);
        names_[channel] = channels[i].name;
        Tell(spec_.channels[static_cast<std::size_t>(channel)].event, positions_[channel]);
    }
}

void CHostMeterCtrl::RefreshData(const tv::Arrival& in) {
    // The input's place in the row is its channel number, an index into positions_ and names_, so
    // a row may list at most kMaxChannels inputs.
    for (std::size_t c = 0; c < spec_.channels.size(); ++c)
        if (in.pin == spec_.channels[c].pin) OnChannelText(static_cast<int>(c), in.label);
    if (in.pin == spec_.onPin) OnSwitch(static_cast<std::int32_t>(in.bits));
    CJovBasicOle::RefreshData(in);
}

}  // namespace jov::meters
