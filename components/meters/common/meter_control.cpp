// The meter control that runs a unit program of its own: inputs and settings to the unit, its readings to the pins.
#include "components/meters/common/meter_control.h"

#include <algorithm>
#include <vector>

namespace jov::meters {

// Turns channel texts and an on/off pin into numbered unit parameters and passes the unit's
// readings to an output, with a MeterSpec row choosing the variations. RefreshData hands a channel
// text to OnChannelText, which parses it into parsed_; BindChannel finds the parsed id in the
// channel list and keeps its position in block_, and Write or WriteOne sends that to the unit
// during a run. Readings return through OnChildEvent, where kActivate and the gate decide what
// goes out. The block and the control both hold a reference to the spec, so it must outlive them.
MeterBlock::MeterBlock(const MeterSpec& spec) : spec_(spec) {
    for (const FieldRow& row : spec.fields)
        values_[row.field] = row.byDefault;
}

void MeterBlock::Write() {
    if (!Writable()) return;
    std::vector<const FieldRow*> indexed;
    for (const FieldRow& row : spec_.fields)
        if (row.index >= 0) indexed.push_back(&row);
    // The rows come in stored order, which may differ from the unit's: the selective voltmeter
    // lists averaging (1) before its channel (0), and the sort sends 0 first.
    std::ranges::sort(indexed, {}, &FieldRow::index);
    for (const FieldRow* row : indexed)
        SetParam(row->index, values_[row->field]);
}

void MeterBlock::WriteOne(Field f) {
    if (!Writable()) return;
    for (const FieldRow& row : spec_.fields)
        if (row.field == f && row.index >= 0) SetParam(row.index, values_[f]);
}

void MeterBlock::Exchange(tv::PropExchange& px) {
    for (const FieldRow& row : spec_.fields) {
        const QString name = QString::fromUtf8(row.stored);
        double& value = values_[row.field];
        // The values are kept as doubles but pass through their stored type, so an Int loses its
        // fraction and a Bool of 5 comes back as 1. The result is copied back because the exchange
        // may have loaded a new one.
        switch (row.type) {
            case FieldType::Int: {
                auto v = static_cast<std::int32_t>(value);
                px.Exchange(name, v, static_cast<std::int32_t>(row.byDefault));
                value = v;
                break;
            }
            case FieldType::Float: {
                auto v = static_cast<float>(value);
                px.Exchange(name, v, static_cast<float>(row.byDefault));
                value = v;
                break;
            }
            case FieldType::Bool: {
                bool v = value != 0;
                px.Exchange(name, v, row.byDefault != 0);
                value = v ? 1 : 0;
                break;
            }
            case FieldType::Text:
                px.Exchange(name, texts_[row.field], QString());
                break;
        }
    }
}

CMeterCtrl::CMeterCtrl(const MeterSpec& spec) : block_(spec), spec_(spec) {
    EnableConnectToServer();
}

tv::VBool CMeterCtrl::ActivateFlag(bool rawOne) const {
    if (block_.Value(kActivate) == 0) return tv::VBool(false);
    return rawOne ? tv::VBool::FromRaw(1) : tv::VBool(true);
}

void CMeterCtrl::StoreActivate(tv::VBool on) {
    // The raw number is kept, not 0 or 1; later tests compare with 0, so any other number means
    // on.
    block_.SetValue(kActivate, on.raw);
    SetModifiedFlag();
}

void CMeterCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    for (const PinRow& p : spec_.pins)
        AddPin(SpecOf(p));
    AddPropertyManagerPin();
    block_.SetUnitName(QString::fromUtf8(spec_.unitName));
    block_.SetParent(this, this);
    if (spec_.queue != 0) Setqueue(spec_.queue);
}

void CMeterCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    // With either version below 0x10000 the meter's own fields are skipped and keep what they
    // held.
    if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) block_.Exchange(px);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CMeterCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    // Unless Connect answers 1, nothing is clamped, written, announced or timed.
    if (block_.Connect(run ? 1 : 0) != 1) return;
    if (spec_.clampChannels) {
        // A position at or past the list's end names no channel.
        const auto count = static_cast<std::int32_t>(Channels().size());
        for (const ChannelInput& input : spec_.channels)
            if (block_.Int(input.number) >= count) block_.SetValue(input.number, 0);
    }
    if (spec_.announce == Announce::Periodic) SetTimer(kAnnounceTimer, kAnnounceMs);
    block_.Write();
    if (spec_.announceAtStart) AnnounceChannel();
    if (spec_.hideUnitAtStart) block_.ShowUnitWindow(0);
    if (spec_.announce == Announce::Once) SetTimer(kAnnounceTimer, kAnnounceMs);
}

bool CMeterCtrl::BindChannel(const ChannelInput& input) {
    if (parsed_.empty() || Channels().empty()) return false;
    bool found = false;
    for (std::size_t i = 0; i < Channels().size(); ++i) {
        const jov::ChannelRecord& c = Channels()[i];
        if (c.id != parsed_.front().id) continue;
        // The loop goes on after a match, so with the id at positions 2 and 5 the field ends at 5.
        block_.SetValue(input.number, static_cast<double>(i));
        // kFieldCount lies one past the end of the text array, so this test also keeps SetText
        // within it.
        if (input.name != kFieldCount) block_.SetText(input.name, c.name);
        found = true;
    }
    return found;
}

void CMeterCtrl::SendZero() {
    SendValue(spec_.resultPin, HelpString(), 0.0f);
}

void CMeterCtrl::OnChannelText(const ChannelInput& input, const QString& text) {
    parsed_ = jov::channels::ParseChannelText(text, Channels());
    // The measuring input is known by its address, so callers must pass the element of
    // spec_.channels itself and not a copy.
    const bool measuring = &input == &spec_.channels.front();
    if (parsed_.empty()) {
        if (spec_.emptyTextClears && measuring) {
            block_.SetText(input.name, QString());
            SendZero();
        }
        return;
    }
    // Outside a run the new position just stays in block_; SetRunMode writes it at the next start.
    if (!BindChannel(input) || !RunFlag()) return;
    if (spec_.writeIndex0Only)
        block_.WriteOne(input.number);
    else
        block_.Write();
    if (!measuring) return;
    if (spec_.announceAtStart) AnnounceChannel();
    if (spec_.announce != Announce::None) SetTimer(kAnnounceTimer, kAnnounceMs);
}

void CMeterCtrl::RebindChannel() {
    const ChannelInput& input = spec_.channels.front();
    // With a name stored, the id parsed earlier is looked up in the new list. Without one, the
    // remembered name is parsed again to get its id from that list.
    if (block_.Text(input.name).isEmpty() && !parsed_.empty())
        parsed_ = jov::channels::ParseChannelText(parsed_.front().name, Channels());
    if (parsed_.empty()) {
        block_.SetText(input.name, QString());
        SendZero();
    } else if (BindChannel(input) && RunFlag()) {
        block_.WriteOne(input.number);
    }
    CJovBasicOle::applyChannels();
}

void CMeterCtrl::RefreshData(const tv::Arrival& in) {
    for (const ChannelInput& input : spec_.channels)
        if (in.pin == input.pin) OnChannelText(input, in.label);
    if (in.pin == spec_.onPin) block_.SetValue(kActivate, static_cast<std::int32_t>(in.bits));
    CJovBasicOle::RefreshData(in);
}

// The unit's channel: the prefix and the measuring channel's name, with the id of the listed channel of that name.
void CMeterCtrl::AnnounceChannel() {
    const Field name = spec_.channels.front().name;
    // The borrowed name is stored, so later announcements use it even if another channel has moved
    // to the front.
    if (block_.Text(name).isEmpty() && !Channels().empty()) block_.SetText(name, Channels().front().name);
    // The lookup needs the bare label; the semicolon is added for sending alone, so prefix "Фаза "
    // and name "A" are looked up as "Фаза A" and sent as "Фаза A;".
    const QString label = QString::fromUtf8(spec_.channelPrefix) + block_.Text(name);
    if (spec_.channelIdPerStep) channelId_ = 0;
    if (const auto at = jov::channels::LastPositionByName(Channels(), label)) channelId_ = Channels()[*at].id;
    SendValue(spec_.channelPin, label + u';', channelId_, spec_.channelKind);
}

void CMeterCtrl::OnTimer(std::uint32_t id) {
    if (id == kAnnounceTimer && spec_.announce != Announce::None) {
        // The timer repeats until it is killed, so a single announcement has to stop it here.
        if (spec_.announce == Announce::Once) KillTimer(kAnnounceTimer);
        AnnounceChannel();
    }
    CJovBasicOle::OnTimer(id);
}

tv::LResult CMeterCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::message::kServiceMode && spec_.serviceMode) {
        block_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
        return 0;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CMeterCtrl::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (block_.IsMine(child) && event == tv::CDUnit::kResultReady) {
        const bool on = block_.Value(kActivate) != 0;
        if (on || spec_.gate != Gate::BeforeRead) {
            std::array<float, 1> value{};
            std::int32_t count = 0, kind = 0;
            const bool named =
                spec_.gate != Gate::AfterReadWithName || !block_.Text(spec_.channels.front().name).isEmpty();
            // ReadResult stands first in the condition so that the reading is taken from the unit
            // even when Activate is off or the name is missing; it is then dropped.
            if (block_.ReadResult(count, value, kind) == 0 && on && named)
                SendValue(spec_.resultPin, HelpString(), value[0]);
        }
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

}  // namespace jov::meters
