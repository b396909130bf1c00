// The intelligent sensor's frame: binding, the worker pass, reading, showing and writing the settings.
#include "components/sensors/common/sensor_frame.h"

#include "components/channels/common/server_client.h"
#include "components/sensors/common/serial_text.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace jov::sensors {

namespace {

constexpr auto kPassMs = std::chrono::milliseconds(20);
// After an exchange that failed, the next waits this long, doubled on each further failure up to the cap, so a
// silent or confused server leaves the network lock to the others most of the time.
constexpr std::int64_t kFirstBackOffMs = 1000, kLastBackOffMs = 16000;
constexpr std::uint32_t kChannelType6 = 6;
const QString kNone = QStringLiteral("---");

QString DateText(std::uint32_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool Differs(FieldKind kind, const FieldValue& applied, const FieldValue& requested) {
    switch (kind) {
        case FieldKind::Text:
            return applied.text != requested.text;
        case FieldKind::Code:
            return BeyondNetworkTolerance(static_cast<float>(static_cast<std::int32_t>(applied.bits)),
                                          static_cast<float>(static_cast<std::int32_t>(requested.bits)));
        case FieldKind::Number:
            return BeyondNetworkTolerance(std::bit_cast<float>(applied.bits), std::bit_cast<float>(requested.bits));
    }
    return false;
}

}  // namespace

CSensorFrame::CSensorFrame(const Model& model)
    : model_(model),
      requested_(model.defaults.begin(), model.defaults.end()),
      modelCode_(model.defaultCode),
      applied_(model.defaults.begin(), model.defaults.end()) {
    for (auto& line : texts_.lines)
        line = kNone;
}

QString CSensorFrame::GetDeviceSerialNum() const {
    std::lock_guard lock(mutex_);
    return serialText_;
}

void CSensorFrame::SetDeviceSerialNum(QString text) {
    {
        std::lock_guard lock(mutex_);
        if (text != serialText_) bindingChanged_ = true;
        serialText_ = std::move(text);
    }
    SetModifiedFlag();
}

void CSensorFrame::SetAutoFind(tv::VBool on) {
    autoFind_ = static_cast<bool>(on);
    SetModifiedFlag();
}

void CSensorFrame::SetModelCode(std::int32_t code) {
    if (modelCode_.exchange(code) != code) bindingChanged_ = true;
    SetModifiedFlag();
}

FieldValue CSensorFrame::Requested(std::size_t field) const {
    std::lock_guard lock(mutex_);
    return field < requested_.size() ? requested_[field] : FieldValue{};
}

void CSensorFrame::SetRequested(std::size_t field, FieldValue value) {
    {
        std::lock_guard lock(mutex_);
        if (field < requested_.size()) requested_[field] = std::move(value);
    }
    SetModifiedFlag();
}

void CSensorFrame::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(model_.caption));
    if (model_.gaugeSize) {
        SetBorderFlags(1, 1, 0, 1);
        ApplyStandardSize(180, 164, 0, 0, true);
    }
    AddPin(kCalibrationPin, QStringLiteral("Калиб. поп-ка"), QStringLiteral("Калибровочная поправка"), 0, 1.0f / 3,
           jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
    AddPin(kOffsetPin, QStringLiteral("Смещение"), QStringLiteral("Калибровочное смещение"), 0, 2.0f / 3,
           jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
    AddPin(kValue, QString::fromUtf8(model_.valueName), QString::fromUtf8(model_.valueDescription), 1, 1.0f / 7,
           jov::PinSide::Right, jov::PinType::OUT_SIGNAL, jov::kind::kFloat, false, false);
    static constexpr std::array<std::pair<const char*, const char*>, 5> kTexts{{
        {"Имя канала", "Название канала"},
        {"Сер. номер", "Серийный номер устройства"},
        {"Дата ПО", "Дата программного обеспечения"},
        {"Дата АО", "Дата аппаратного обеспечения"},
        {"Нода", "Адрес устройства"},
    }};
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        AddPin(kChannelName + static_cast<std::int32_t>(i), QString::fromUtf8(kTexts[i].first),
               QString::fromUtf8(kTexts[i].second), 1, static_cast<float>(i + 2) / 7, jov::PinSide::Right,
               jov::PinType::OUT_STRING, jov::kind::kText, false, false);
    AddPropertyManagerPin();
    jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    const tv::WindowHandle own = Handle();
    worker_.Start([this, own](std::stop_token stop) { Run(stop, own); });
}

// Nothing of its own: the properties reach the project file through the host.
void CSensorFrame::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CSensorFrame::OnClose() {
    worker_.Stop();
    server_.Disconnect();
    CJovBasicOle::OnClose();
}

void CSensorFrame::RefreshData(const tv::Arrival& in) {
    if (in.pin == kCalibrationPin) SetNumber(static_cast<std::size_t>(model_.calibrationField), in.AsFloat());
    if (in.pin == kOffsetPin) SetNumber(static_cast<std::size_t>(model_.offsetField), in.AsFloat());
    CJovBasicOle::RefreshData(in);
}

void CSensorFrame::Run(std::stop_token stop, tv::WindowHandle own) {
    do
        Pass(stop, own);
    while (tv::Worker::Wait(stop, kPassMs));
}

void CSensorFrame::Pass(std::stop_token stop, tv::WindowHandle own) {
    view_.Ensure();
    if (autoFind_) AutoFind(own);
    const std::uint64_t serial = ParseSerialText(GetDeviceSerialNum());
    const std::int32_t code = modelCode_;
    // A serial counts only when neither half is zero.
    const bool counts = (serial >> 32) != 0 && (serial & 0xFFFFFFFFu) != 0;
    serial_ = serial;
    code_ = code;
    const bool present = counts && FindDeviceEntry(view_, serial) >= 0 && FindDeviceChannel() >= 0;
    // Another serial or model straight after this one is a fresh appearance.
    if (bindingChanged_.exchange(false) || !present_) needRead_ = true;
    present_ = present;
    if (!present) {
        for (auto& line : texts_.lines)
            line = kNone;
        PostTexts(own, texts_);
        return;
    }
    if (tv::Clock::Now() >= retryAt_) {
        bool failed = false;
        if (needRead_) {
            if (Read(stop))
                needRead_ = false;
            else
                failed = true;
        }
        if (!needRead_ && !failed) failed = !WriteChanges(stop);
        if (failed) {
            backOffMs_ = backOffMs_ == 0 ? kFirstBackOffMs : std::min(2 * backOffMs_, kLastBackOffMs);
            retryAt_ = tv::Clock::Now() + backOffMs_;
        } else {
            backOffMs_ = 0;
        }
    }
    SendMeasuredValue(own);
}

// The last entry of the model wins; empty entries (serial 0) are passed over.
void CSensorFrame::AutoFind(tv::WindowHandle own) {
    const std::int32_t code = modelCode_;
    std::optional<std::uint64_t> found;
    for (std::size_t e = 0; view_.IsOpen() && e < kDeviceCount; ++e) {
        const DeviceEntry entry = ReadDeviceEntry(view_, e);
        if (entry.type == code && entry.serial != 0) found = entry.serial;
    }
    if (!found) return;
    const QString text = QStringLiteral("0x") + SerialText(*found);
    {
        std::lock_guard lock(mutex_);
        if (text == serialText_) return;
        serialText_ = text;
        bindingChanged_ = true;
    }
    tv::PostTask(own, [this] { SetModifiedFlag(); });
}

std::int32_t CSensorFrame::FindDeviceChannel() {
    const std::int32_t id = MakeDeviceChannelId(code_, serial_, 0);
    for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
        std::int32_t channelId = 0;
        if (server_.GetChannelId(i, channelId) == 0 && channelId == id) return i;
    }
    return -1;
}

// The place of the device's type-6 channel among all type-6 channels.
std::int32_t CSensorFrame::FindDeviceOrdinal() {
    const std::int32_t id = MakeDeviceChannelId(code_, serial_, 0);
    std::int32_t ordinal = -1;
    for (std::int32_t i = 0; i < server_.GetChannelCount(); ++i) {
        if (server_.GetChannelType(i) == static_cast<std::int32_t>(kChannelType6)) ++ordinal;
        std::int32_t channelId = 0;
        if (server_.GetChannelId(i, channelId) == 0 && channelId == id) return ordinal;
    }
    return -1;
}

// True when an answer for this device came and was shown.
bool CSensorFrame::Read(std::stop_token stop) {
    DeviceDescription answer;
    if (ReadDevice(
            view_, [this] { return FindDeviceOrdinal(); }, stop, answer) != ExchangeResult::Answered)
        return false;
    if (answer.Empty()) return false;
    description_ = std::move(answer);
    serverWord_ = description_.serverWord;
    Show(description_);
    return true;
}

void CSensorFrame::Show(const DeviceDescription& d, const std::vector<FieldValue>* sent) {
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < model_.fields.size(); ++i) {
            const ConfigField& field = model_.fields[i];
            // A value the user set while the write was under way stays, and goes out on the next pass.
            if (sent != nullptr && !(requested_[i] == (*sent)[i])) continue;
            if (field.test && static_cast<std::int32_t>(requested_[i].bits) <= 0) continue;
            const StructureRecord* s = d.Find(field.structure != 0 ? field.structure : ConfigStructure(code_));
            if (s == nullptr) continue;  // a missing structure leaves its settings as they were
            if (field.kind == FieldKind::Text)
                requested_[i].text = s->Text(field.offset, kNameField);
            else
                requested_[i].bits = s->Get<std::uint32_t>(field.offset);
        }
    }
    if (const StructureRecord* channel = d.Find(kChannelStructure))
        texts_.lines[0] = channel->Text(kChannelNameOffset, kNameField);
    if (const StructureRecord* node = d.Find(kNodeStructure)) {
        texts_.lines[1] = SerialText(node->Get<std::uint64_t>(4));
        texts_.lines[2] = DateText(node->Get<std::uint32_t>(12));
        texts_.lines[3] = DateText(node->Get<std::uint32_t>(16));
        texts_.lines[4] = QString::number(node->Get<std::int32_t>(20));
    }
}

// Writes what differs from the applied copies into the structures that the last read brought; the copies follow
// only once the server answered for this device.
bool CSensorFrame::WriteChanges(std::stop_token stop) {
    std::vector<FieldValue> wanted;
    {
        std::lock_guard lock(mutex_);
        wanted = requested_;
    }
    bool any = false;
    std::vector<bool> differs(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        differs[i] = Differs(model_.fields[i].kind, applied_[i], wanted[i]);
        any = any || differs[i];
    }
    if (!any) return true;
    DeviceDescription image = description_;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const ConfigField& field = model_.fields[i];
        // A test mode is written while on, and once more (as 0) when it is switched off.
        if (field.test && static_cast<std::int32_t>(wanted[i].bits) <= 0 &&
            static_cast<std::int32_t>(applied_[i].bits) <= 0)
            continue;
        StructureRecord* s = image.Find(field.structure != 0 ? field.structure : ConfigStructure(code_));
        if (s == nullptr) continue;
        if (field.kind == FieldKind::Text)
            s->PutText(field.offset, kNameField, wanted[i].text);
        else
            s->Put<std::uint32_t>(field.offset, wanted[i].bits);
    }
    const std::int32_t ordinal = FindDeviceOrdinal();
    if (ordinal < 0) return true;
    DeviceDescription answer;
    if (WriteDescription(view_, image, ordinal, serverWord_, stop, &answer) != ExchangeResult::Answered) return false;
    if (answer.ordinal != ordinal) {
        needRead_ = true;
        return true;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (differs[i]) applied_[i] = wanted[i];
    if (!answer.Empty()) {
        description_ = std::move(answer);
        serverWord_ = description_.serverWord;
        Show(description_, &wanted);
    }
    return true;
}

// A failed read sends no value; the texts go out on every pass.
void CSensorFrame::SendMeasuredValue(tv::WindowHandle own) {
    const std::int32_t k = FindDeviceChannel();
    const tv::ArrayView sample = tv::ArrayView::NewFloats(1);
    if (k >= 0 && server_.GetData(k, 0, server_.GetChannelTime(k), 1, sample) == 0) {
        const float value = sample.Floats()[0];
        tv::PostTask(own, [this, value] { SendValue(kValue, HelpString(), value); });
    }
    PostTexts(own, texts_);
}

void CSensorFrame::PostTexts(tv::WindowHandle own, const Texts& texts) {
    tv::PostTask(own, [this, texts] {
        for (std::size_t i = 0; i < texts.lines.size(); ++i) {
            const std::int32_t pin = kChannelName + static_cast<std::int32_t>(i);
            if (model_.typedTexts) {
                tv::TypedValue value = tv::TypedValue::FromText(texts.lines[i]);
                value.SetDouble(-1.0);
                SendTypedValue(pin, HelpString(), &value);
            } else {
                SendValue(pin, texts.lines[i], 0, jov::kind::kText);
            }
        }
    });
}

}  // namespace jov::sensors
