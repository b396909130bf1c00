// The head of a generator unit's parameter block, the generator-number menu and the channel announcement.
#include "components/generators/common/generator_unit.h"

#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <array>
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

std::optional<QString> ReadAnnouncedOutput(jov::channels::CUnit& unit) {
    // The unit's answer is one value; the room is what a value block can hold and more.
    std::array<float, 16> buffer{};
    std::int32_t count = 0, kind = 0;
    if (unit.ReadResult(count, buffer, kind) != 0 || kind != kAnnouncedResult || !std::isfinite(buffer[0]))
        return std::nullopt;
    return QStringLiteral("Generator %1").arg(tv::TruncateToInt32(buffer[0] + 0.5f) + 1);
}

void GeneratorBlock::UpdateAddress() {
    const std::int32_t packed = GeneratorAddress(number, serial, deviceType);
    if (packed != address) {
        address = packed;
        addressChanged = true;
    }
}

void GeneratorBlock::AddressStep() {
    if (addressChanged) WriteNumberOrAddress();
}

void GeneratorBlock::WriteNumberOrAddress() {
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

void CGeneratorUnitCtrl::SetDeviceType(QString name) {
    if (const auto code = DeviceTypeCode(name)) block_.deviceType = *code;
    block_.UpdateAddress();
    SetModifiedFlag();
}

void CGeneratorUnitCtrl::SetSerialNumber(std::int32_t serial) {
    block_.serial = serial;
    block_.UpdateAddress();
    SetModifiedFlag();
}

void CGeneratorUnitCtrl::SetUpUnit() {
    block_.SetUnitName(QString::fromLatin1(kUnitName));
    block_.SetParent(this, this);
    Setqueue(5);
}

void CGeneratorUnitCtrl::FireChangeGenParam(tv::WindowHandle target, std::int32_t code, float value,
                                            const QString& text) {
    tv::Fire(*this, event::kChangeGenParam, static_cast<std::int32_t>(target), code, value, text);
}

std::int32_t CGeneratorUnitCtrl::OnChangeGenParam(std::int32_t code, float value, QString) {
    if (code != kRemoteMode) {
        OnRemoteCode(code, value);
        return 0;
    }
    remote_ = tv::TruncateToInt32(value);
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

void CGeneratorUnitCtrl::OnAnnounced(const QString& name) {
    SendValue(kChannelPin, name + u';', block_.ControlId(), jov::kind::kLabelledText);
}

void CGeneratorUnitCtrl::OnUnitResult() {
    if (Remote()) return;
    if (const std::optional<QString> name = ReadAnnouncedOutput(block_)) OnAnnounced(*name);
}

tv::LResult CGeneratorUnitCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::message::kOpenSettings) {
        if (!Remote())
            if (const auto number = PickGeneratorNumber(*this, block_.number)) {
                // Nothing is written now: the run start writes the address in any case. The address follows the
                // number, so that a device set drives the chosen output then, and the choice is a change to save.
                block_.number = *number;
                block_.UpdateAddress();
                SetModifiedFlag();
            }
        return 1;
    }
    if (message == jov::message::kPeerClosed && remote_ != 0 && static_cast<tv::WindowHandle>(wParam) == remotePeer_) {
        // The superposition went without letting go: drive the own unit again from the next run start.
        remote_ = 0;
        remotePeer_ = 0;
    }
    return CUnitFrontCtrl::WindowProc(message, wParam, lParam);
}

tv::VBool StoredFlag(double flag) {
    if (std::fabs(flag) <= 32767.0) return tv::VBool::FromRaw(static_cast<std::int16_t>(flag));
    return tv::VBool(flag != 0.0);
}

}  // namespace jov::generators
