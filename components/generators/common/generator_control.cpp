// The generator control's life cycle around its unit: the full write at run start, the announcement and the setters.
#include "components/generators/common/generator_control.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>

namespace jov::generators {

// The number of defaults fixes how many parameters the control keeps. The input table is only
// viewed through a span, so it must outlive the control; the sweeps pass a static array.
CGeneratorCtrl::CGeneratorCtrl(std::initializer_list<float> defaults, std::span<const InputBinding> inputs,
                               bool clearsAddressFlag)
    : values_(defaults), inputs_(inputs), clearsAddressFlag_(clearsAddressFlag) {}

void CGeneratorCtrl::BeginCreate(const QString& caption, const QString& channelDescription, std::int32_t channelKind) {
    SetNumberedCaption(caption);
    AddPin(kChannelPin, QStringLiteral("Канал"), channelDescription, 1.0f, 0.5f, PinSide::Right,
           PinType::OUT_POLYSIGNAL, channelKind, true, true);
}

void CGeneratorCtrl::FinishCreate() {
    AddPropertyManagerPin();
    SetUpUnit();
}

void CGeneratorCtrl::AddInput(std::int32_t pin, const char* name, const char* description, float y, PinType type,
                              std::int32_t kind, bool flagA) {
    AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(description), 0.0f, y, PinSide::Left, type, kind, flagA,
           false);
}

// The flag goes through a bool, so any exchange leaves it as exactly 1 or 0, even if an input pin
// had set it to -1.
void CGeneratorCtrl::ExchangeOnFlag(tv::PropExchange& px, bool fallback) {
    bool on = on_ != 0;
    px.Exchange(QStringLiteral("Включен ли сигнал"), on, fallback);
    on_ = on ? 1 : 0;
}

void CGeneratorCtrl::ExchangeFlag(tv::PropExchange& px, const QString& name, int parameter, bool fallback) {
    bool flag = Parameter(parameter) != 0;
    px.Exchange(name, flag, fallback);
    ParameterRef(parameter) = flag ? 1.0f : 0.0f;
}

// The number is exchanged first because SetSerialNumber recomputes the packed address from the
// number the block holds at that moment.
void CGeneratorCtrl::ExchangeNumberAndSerial(tv::PropExchange& px) {
    px.Exchange(QStringLiteral("Номер генератора"), Block().number, 0);
    std::int32_t serial = GetSerialNumber();
    px.Exchange(QStringLiteral("Серийный номер устройства"), serial, 0);
    SetSerialNumber(serial);
}

void CGeneratorCtrl::WriteAll() {
    GeneratorBlock& block = Block();
    if (!block.Writable()) return;
    block.AddressStep();
    // Cleared only after AddressStep has tested it. Where the flag stays set, the next full write
    // sends the address or number again.
    if (clearsAddressFlag_) block.addressChanged = false;
    const GeneratorKind& kind = Kind();
    block.Write(index::kKind, kind.kind);
    // Stops at the shorter of the kind's row and the stored values. Index -1 marks a parameter
    // that is kept but not written, such as the radio pulse's cyclic flag.
    for (std::size_t i = 0; i < kind.parameters.size() && i < values_.size(); ++i)
        if (kind.parameters[i].index >= 0) block.Write(kind.parameters[i].index, values_[i]);
    block.WriteOnOff(on_ != 0);
}

void CGeneratorCtrl::WriteParameter(int parameter) {
    const GeneratorKind& kind = Kind();
    if (parameter < 0 || static_cast<std::size_t>(parameter) >= kind.parameters.size()) return;
    const KindParameter& p = kind.parameters[static_cast<std::size_t>(parameter)];
    if (p.index >= 0) Block().Write(p.index, Parameter(parameter));
}

void CGeneratorCtrl::SetFloatParameter(int parameter, float value) {
    const float old = Parameter(parameter);
    // A change within the tolerance is dropped entirely: the stored value stays as it was and
    // nothing is sent or written.
    if (tv::BeyondTolerance(old, value)) {
        ParameterRef(parameter) = value;
        if (Remote())
            SendRemote(Kind().parameters[static_cast<std::size_t>(parameter)].code, value);
        else
            WriteParameter(parameter);
    }
    SetModifiedFlag();
}

void CGeneratorCtrl::SetActivate(tv::VBool on) {
    const std::int32_t flag = static_cast<bool>(on) ? 1 : 0;
    if (flag != on_) {
        on_ = flag;
        if (Remote())
            SendRemote(Kind().onCode, static_cast<float>(flag));
        else
            Block().WriteOnOff(flag != 0);
    }
    SetModifiedFlag();
}

void CGeneratorCtrl::SetNumber(std::int32_t number) {
    SetModifiedFlag();
    if (Remote()) return;
    GeneratorBlock& block = Block();
    if (number != block.number) {
        block.number = number;
        // Set here because UpdateAddress flags only a changed packed address. With serial 0 the
        // address stays 0 when the number goes from 2 to 3, and without this line WriteAddress
        // would skip the new number.
        block.addressChanged = true;
    }
    block.UpdateAddress();
    block.WriteAddress();
}

void CGeneratorCtrl::StartSignal(std::initializer_list<float> values) {
    if (!CanDriveUnit()) return;
    // The list may be shorter than the stored parameters, which then keep their tail, but never
    // longer, since the copy does not check the room.
    std::copy(values.begin(), values.end(), values_.begin());
    on_ = 1;
    WriteAll();
}

void CGeneratorCtrl::StopSignal() {
    on_ = 0;
    // Writes the output-off index alone, whereas WriteOnOff(false) would write the kind-off index
    // before it.
    Block().Write(index::kOutputOff, 0.0);
}

void CGeneratorCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (Remote()) return;
    GeneratorBlock& block = Block();
    if (!run) {
        block.Connect(0);
        return;
    }
    if (block.Connect(1) != 1) return;
    // Forces AddressStep to write the address or number at each run start, even if neither has
    // changed since the last write.
    block.addressChanged = true;
    WriteAll();
    block.ShowUnitWindow(0);
}

// Takes the first binding for the arriving pin and applies its value with no tolerance test,
// unlike the property setters. The base class gets every arrival afterwards, bound or not.
void CGeneratorCtrl::RefreshData(const tv::Arrival& in) {
    for (const InputBinding& input : inputs_) {
        if (input.pin != in.pin) continue;
        if (input.parameter == kOnFlag) {
            on_ = in.AsInt();
            if (Remote())
                SendRemote(Kind().onCode, on_ != 0 ? 1.0f : 0.0f);
            else
                Block().WriteOnOff(on_ != 0);
        } else {
            // A boolean pin brings the raw integer, handed on as 1.0 or 0.0.
            const KindParameter& p = Kind().parameters[static_cast<std::size_t>(input.parameter)];
            const bool flag = p.type == ParameterType::Bool;
            // A flag keeps its raw integer: an arriving -1 is stored and written to the own unit
            // as -1, while remote mode sends 1.0.
            ParameterRef(input.parameter) = flag ? static_cast<float>(in.AsInt()) : in.AsFloat();
            if (Remote())
                SendRemote(p.code, flag ? (in.AsInt() != 0 ? 1.0f : 0.0f) : in.AsFloat());
            else
                WriteParameter(input.parameter);
        }
        break;
    }
    CJovBasicOle::RefreshData(in);
}

// The codes come from the row passed in, and the on flag goes last, so the peer has been sent
// every parameter before it.
void CGeneratorCtrl::SendParametersTo(tv::WindowHandle peer, const GeneratorKind& kind) {
    for (std::size_t i = 0; i < kind.parameters.size() && i < values_.size(); ++i) {
        const bool flag = kind.parameters[i].type == ParameterType::Bool;
        FireChangeGenParam(peer, kind.parameters[i].code, flag ? (values_[i] != 0 ? 1.0f : 0.0f) : values_[i]);
    }
    FireChangeGenParam(peer, kind.onCode, on_ != 0 ? 1.0f : 0.0f);
}

void CGeneratorCtrl::OnAnnounced(const QString& name) {
    // Kept for OnTimer, which repeats the lookup under this name; a later announcement replaces
    // the name that a running retry looks for.
    channelName_ = name;
    std::int32_t id = 0;
    if (FindChannelIdByName(channelName_, id))
        SendValue(kChannelPin, channelName_ + u';', id, jov::kind::kLabelledText);
    else
        SetTimer(kRetryTimer, 500);
}

// The first record with the name wins; on a miss `id` is left untouched.
bool CGeneratorCtrl::FindChannelIdByName(const QString& name, std::int32_t& id) const {
    for (const ChannelRecord& channel : ChannelLists().newChannels)
        if (channel.name == name) {
            id = channel.id;
            return true;
        }
    return false;
}

void CGeneratorCtrl::OnTimer(std::uint32_t id) {
    if (id == kRetryTimer) {
        std::int32_t channel = 0;
        // On a miss the timer is left running, so the lookup repeats until the name appears in the
        // list.
        if (FindChannelIdByName(channelName_, channel)) {
            KillTimer(kRetryTimer);
            SendValue(kChannelPin, channelName_ + u';', channel, jov::kind::kLabelledText);
        }
    }
    OnChannelTimer(id);
}

}  // namespace jov::generators
