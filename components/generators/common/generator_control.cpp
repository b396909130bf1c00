#include "components/generators/common/generator_control.h"

#include "platform/window/questions.h"

#include <QCursor>

#include <cmath>

namespace jov::generators {
namespace {

struct DeviceTypeEntry {
    std::int32_t code;
    const char16_t* name;
};
constexpr DeviceTypeEntry kDeviceTypes[] = {
    {10, u"JOV 210"}, {14, u"JOV017-U4/8"}, {15, u"JOV017-U2"}, {16, u"JOV 220"}, {17, u"JOV 230"}, {19, u"JOV 240"},
};

constexpr std::int32_t kAnnouncedResult = 1;
constexpr std::int32_t kRemoteMode = 100;

}  // namespace

std::int32_t GeneratorAddress(std::int32_t number, std::int32_t serial, std::int32_t deviceType) {
    if (serial <= 0 || deviceType <= 0) return 0;
    const std::uint32_t packed = static_cast<std::uint32_t>(number) + static_cast<std::uint32_t>(serial) * 65536u +
                                 static_cast<std::uint32_t>(deviceType) * 256u + 100u;
    return static_cast<std::int32_t>(packed);
}

QString DeviceTypeName(std::int32_t code) {
    for (const DeviceTypeEntry& entry : kDeviceTypes)
        if (entry.code == code) return QString::fromUtf16(entry.name);
    return {};
}

std::optional<std::int32_t> DeviceTypeCode(const QString& name) {
    for (const DeviceTypeEntry& entry : kDeviceTypes)
        if (name == QString::fromUtf16(entry.name)) return entry.code;
    return std::nullopt;
}

void GeneratorBlock::AddressStep() {
    if (!addressChanged) return;
    if (address > 0)
        Write(index::kAddress, address);
    else
        Write(index::kNumber, number);
}

void GeneratorBlock::WriteAddress() {
    if (!Writable()) return;
    AddressStep();
    addressChanged = false;
}

void GeneratorBlock::Write(std::int32_t index, double value) {
    if (Writable()) SetParam(index, value);
}

void GeneratorBlock::WriteOnOff(bool on) {
    Write(on ? index::kKindOn : index::kKindOff, 0.0);
    Write(on ? index::kOutputOn : index::kOutputOff, 0.0);
}

CGeneratorCtrl::CGeneratorCtrl(std::size_t parameters, std::span<const InputBinding> inputs, bool clearsAddressFlag)
    : values_(parameters, 0.0f), inputs_(inputs), clearsAddressFlag_(clearsAddressFlag) {
    EnableConnectToServer();
}

void CGeneratorCtrl::BeginCreate(const QString& caption, const QString& channelDescription, std::int32_t channelKind) {
    SetNumberedCaption(caption);
    AddPin(kChannelPin, QStringLiteral("Канал"), channelDescription, 1.0f, 0.5f, PinSide::Right,
           PinType::OUT_POLYSIGNAL, channelKind, true, true);
}

void CGeneratorCtrl::FinishCreate() {
    AddPropertyManagerPin();
    block_.SetUnitName(QString::fromLatin1(kUnitName));
    block_.SetParent(this, this);
    Setqueue(5);
}

void CGeneratorCtrl::AddInput(std::int32_t pin, const char* name, const char* description, float y, PinType type,
                              std::int32_t kind, bool flagA) {
    AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(description), 0.0f, y, PinSide::Left, type, kind, flagA,
           false);
}

void CGeneratorCtrl::ExchangeNumberAndSerial(tv::PropExchange& px) {
    px.Exchange(QStringLiteral("Номер генератора"), block_.number, 0);
    std::int32_t serial = serial_;
    px.Exchange(QStringLiteral("Серийный номер устройства"), serial, 0);
    SetSerialNumber(serial);
}

void CGeneratorCtrl::WriteAll() {
    if (!block_.Writable()) return;
    block_.AddressStep();
    if (clearsAddressFlag_) block_.addressChanged = false;
    const GeneratorKind& kind = Kind();
    block_.Write(index::kKind, kind.kind);
    for (std::size_t i = 0; i < kind.parameters.size() && i < values_.size(); ++i)
        if (kind.parameters[i].index >= 0) block_.Write(kind.parameters[i].index, values_[i]);
    block_.WriteOnOff(on_ != 0);
}

void CGeneratorCtrl::WriteParameter(int parameter) {
    const GeneratorKind& kind = Kind();
    if (parameter < 0 || static_cast<std::size_t>(parameter) >= kind.parameters.size()) return;
    const KindParameter& p = kind.parameters[static_cast<std::size_t>(parameter)];
    if (p.index >= 0) block_.Write(p.index, Parameter(parameter));
}

void CGeneratorCtrl::FireChangeGenParam(tv::WindowHandle target, std::int32_t code, float value, const QString& text) {
    tv::Fire(*this, event::kChangeGenParam, static_cast<std::int32_t>(target), code, value, text);
}

void CGeneratorCtrl::SetFloatParameter(int parameter, float value) {
    const float old = Parameter(parameter);
    if (std::fabs(old - value) > 5e-5f * std::fabs(old + value)) {
        ParameterRef(parameter) = value;
        if (Remote())
            FireChangeGenParam(remotePeer_, Kind().parameters[static_cast<std::size_t>(parameter)].code, value);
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
            FireChangeGenParam(remotePeer_, Kind().onCode, static_cast<float>(flag));
        else
            block_.WriteOnOff(flag != 0);
    }
    SetModifiedFlag();
}

void CGeneratorCtrl::UpdateAddress() {
    const std::int32_t address = GeneratorAddress(block_.number, serial_, deviceType_);
    if (address != block_.address) {
        block_.address = address;
        block_.addressChanged = true;
    }
}

void CGeneratorCtrl::SetNumber(std::int32_t number) {
    SetModifiedFlag();
    if (Remote()) return;
    if (number != block_.number) {
        block_.number = number;
        block_.addressChanged = true;
    }
    UpdateAddress();
    block_.WriteAddress();
}

void CGeneratorCtrl::SetDeviceType(QString name) {
    if (const auto code = DeviceTypeCode(name)) deviceType_ = *code;
    UpdateAddress();
    SetModifiedFlag();
}

void CGeneratorCtrl::SetSerialNumber(std::int32_t serial) {
    serial_ = serial;
    UpdateAddress();
    SetModifiedFlag();
}

void CGeneratorCtrl::StartSignal() {
    on_ = 1;
    WriteAll();
}

void CGeneratorCtrl::StopSignal() {
    on_ = 0;
    block_.Write(index::kOutputOff, 0.0);
}

void CGeneratorCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (Remote()) return;
    if (!run) {
        block_.Connect(0);
        return;
    }
    if (block_.Connect(1) != 1) return;
    block_.addressChanged = true;
    WriteAll();
    block_.ShowUnitWindow(0);
}

void CGeneratorCtrl::RefreshData(const tv::Arrival& in) {
    for (const InputBinding& input : inputs_) {
        if (input.pin != in.pin) continue;
        if (input.parameter == kOnFlag) {
            on_ = in.AsInt();
            if (Remote())
                FireChangeGenParam(remotePeer_, Kind().onCode, on_ != 0 ? 1.0f : 0.0f);
            else
                block_.WriteOnOff(on_ != 0);
        } else {
            // A boolean pin brings the raw integer, handed on as 1.0 or 0.0.
            const KindParameter& p = Kind().parameters[static_cast<std::size_t>(input.parameter)];
            const bool flag = p.type == ParameterType::Bool;
            ParameterRef(input.parameter) = flag ? static_cast<float>(in.AsInt()) : in.AsFloat();
            if (Remote())
                FireChangeGenParam(remotePeer_, p.code, flag ? (in.AsInt() != 0 ? 1.0f : 0.0f) : in.AsFloat());
            else
                WriteParameter(input.parameter);
        }
        break;
    }
    CJovBasicOle::RefreshData(in);
}

std::int32_t CGeneratorCtrl::OnChangeGenParam(std::int32_t code, float value, QString) {
    if (code != kRemoteMode) {
        OnRemoteCode(code, value);
        return 0;
    }
    remote_ = static_cast<std::int32_t>(value);
    if (remote_ == 0) {
        remotePeer_ = 0;
        return 0;
    }
    const std::vector<const GeneratorKind*> kinds = RemoteKinds();
    // Copied: the host relays the events at once, and a peer may unlink while it hears them.
    const std::vector<LinkRecord> links(Links().begin(), Links().end());
    for (const LinkRecord& link : links) {
        if (link.ownPin != kChannelPin) continue;
        for (const GeneratorKind* kind : kinds)
            if (link.peerPin == kind->superpositionPin) {
                SendParametersTo(link.peerWindow, *kind);
                remotePeer_ = link.peerWindow;
            }
    }
    return 0;
}

void CGeneratorCtrl::SendParametersTo(tv::WindowHandle peer, const GeneratorKind& kind) {
    for (std::size_t i = 0; i < kind.parameters.size() && i < values_.size(); ++i) {
        const bool flag = kind.parameters[i].type == ParameterType::Bool;
        FireChangeGenParam(peer, kind.parameters[i].code, flag ? (values_[i] != 0 ? 1.0f : 0.0f) : values_[i]);
    }
    FireChangeGenParam(peer, kind.onCode, on_ != 0 ? 1.0f : 0.0f);
}

void CGeneratorCtrl::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (block_.IsMine(child) && event == tv::CDUnit::kResultReady) {
        if (!Remote()) ReadResult();
        return;
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

std::optional<QString> ReadAnnouncedOutput(jov::channels::CUnit& unit) {
    // The unit's answer is one value; the room is what a value block can hold and more.
    std::array<float, 16> buffer{};
    std::int32_t count = 0, kind = 0;
    if (unit.ReadResult(count, buffer, kind) != 0 || kind != kAnnouncedResult || !std::isfinite(buffer[0]))
        return std::nullopt;
    return QStringLiteral("Generator %1").arg(static_cast<std::int32_t>(std::trunc(buffer[0] + 0.5f)) + 1);
}

void CGeneratorCtrl::ReadResult() {
    if (const std::optional<QString> name = ReadAnnouncedOutput(block_)) {
        channelName_ = *name;
        Announce();
    }
}

void CGeneratorCtrl::Announce() {
    std::int32_t id = 0;
    if (FindChannelIdByName(channelName_, id))
        SendValue(kChannelPin, channelName_ + u';', id, jov::kind::kLabelledText);
    else
        SetTimer(kRetryTimer, 500);
}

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
        if (FindChannelIdByName(channelName_, channel)) {
            KillTimer(kRetryTimer);
            SendValue(kChannelPin, channelName_ + u';', channel, jov::kind::kLabelledText);
        }
    }
    OnChannelTimer(id);
}

tv::LResult CGeneratorCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::message::kOpenSettings) {
        if (!Remote()) ShowGeneratorMenu();
        return 1;
    }
    if (message == jov::message::kPeerClosed && remote_ != 0 && static_cast<tv::WindowHandle>(wParam) == remotePeer_) {
        // The superposition went without letting go: drive the own unit again from the next run start.
        remote_ = 0;
        remotePeer_ = 0;
    }
    if (message == jov::message::kServiceMode) {
        block_.ShowUnitWindow(static_cast<std::int16_t>(wParam & 0xFFFF));
        return 0;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CGeneratorCtrl::ShowGeneratorMenu() {
    if (const auto number = PickGeneratorNumber(*this, block_.number)) OnGeneratorMenuCommand(*number);
}

void CGeneratorCtrl::OnGeneratorMenuCommand(std::int32_t number) {
    if (number != block_.number) {
        block_.number = number;
        block_.addressChanged = true;
    }
    // The address follows the number, so that a device set drives the chosen output at the next run start.
    UpdateAddress();
    SetModifiedFlag();
}

std::optional<std::int32_t> PickGeneratorNumber(CJovBasicOle& control, std::int32_t current) {
    constexpr int kFirstMenuCommand = 1000, kLastMenuCommand = 1060;
    std::int32_t count = 0;
    tv::Fire(control, event::kGetMaxQuanDac, tv::Out(count));
    const std::int32_t ticked = current >= count ? count - 1 : current;
    std::vector<tv::MenuItem> items;
    for (std::int32_t k = 1; k <= count; ++k)
        items.push_back(
            {.id = kFirstMenuCommand + k, .text = QStringLiteral("Генератор %1").arg(k), .checked = k - 1 == ticked});
    // The menu answers a click on the component's block, so it opens where the pointer is: the block's place on the
    // screen is the view's to know, not the component's.
    const QPoint at = QCursor::pos();
    const int chosen = tv::Questions::Current().PopupMenu(control.Handle(), items, at.x(), at.y());
    if (chosen > kFirstMenuCommand && chosen <= kLastMenuCommand && chosen - kFirstMenuCommand <= count)
        return chosen - kFirstMenuCommand - 1;
    return std::nullopt;
}

}  // namespace jov::generators
