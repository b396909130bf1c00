// Input generator: makes one generator output of a converter device replay a measured channel of the server, times a
// gain, through the generator unit. It tells the unit the channel's position in the server's list, follows the
// channel by name when the list changes, and writes its few parameters itself, without a parameter block.
#include "components/channels/common/server_client.h"
#include "components/generators/common/generator_control.h"

#include <cmath>

namespace gen = jov::generators;
namespace ch = jov::channels;

class CJOVGeneratorInputCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVGeneratorInputCtrl>& m) {
        using C = CJOVGeneratorInputCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Coefficient", "Коэффициент усиления (ослабления) входного сигнала", &C::GetCoefficient,
                   &C::SetCoefficient);
        m.Property(2, "Activate", "Включение генератора", &C::GetActivate, &C::SetActivate);
        m.Property(3, "Number", "Номер генератора устройства, от 0", &C::GetNumber, &C::SetNumber);
        m.Property(4, "DeviceType", "Тип устройства с генератором", &C::GetDeviceType, &C::SetDeviceType);
        m.Property(5, "SerialNumber", "Серийный номер устройства с генератором", &C::GetSerialNumber,
                   &C::SetSerialNumber);
        m.Method(242, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    CJOVGeneratorInputCtrl() { EnableConnectToServer(); }

    float GetCoefficient() const { return gain_; }
    void SetCoefficient(float gain) {
        ChangeGain(gain);
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool(on_ != 0); }
    void SetActivate(tv::VBool on) {
        ChangeOn(static_cast<bool>(on));
        SetModifiedFlag();
    }
    std::int32_t GetNumber() const { return number_; }
    void SetNumber(std::int32_t number) {
        SetModifiedFlag();
        if (remote_ != 0) return;
        number_ = number;
        UpdateAddress();
    }
    QString GetDeviceType() const { return gen::DeviceTypeName(deviceType_); }
    void SetDeviceType(QString name) {
        if (const auto code = gen::DeviceTypeCode(name)) deviceType_ = *code;
        UpdateAddress();
        SetModifiedFlag();
    }
    std::int32_t GetSerialNumber() const { return serial_; }
    void SetSerialNumber(std::int32_t serial) {
        serial_ = serial;
        UpdateAddress();
        SetModifiedFlag();
    }

    // A channel that moved in the new list is followed by its name.
    void ApplyChannels() {
        applyChannels();
        const auto& channels = ChannelLists().newChannels;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].name == channelName_) {
                if (static_cast<std::int32_t>(i) != channelIndex_) ChangeChannel(static_cast<std::int32_t>(i));
                return;
            }
    }

    std::int32_t OnChangeGenParam(std::int32_t code, float value, QString) override {
        if (code != kRemoteMode) return 0;
        remote_ = static_cast<std::int32_t>(value);
        if (remote_ == 0) {
            remotePeer_ = 0;
            return 0;
        }
        // Copied: the host relays the events at once, and a peer may unlink while it hears them.
        const std::vector<jov::LinkRecord> links(Links().begin(), Links().end());
        for (const jov::LinkRecord& link : links)
            if (link.ownPin == kChannelPin && link.peerPin == kSuperpositionPin) {
                Fire(link.peerWindow, kChannelCode, static_cast<float>(channelIndex_));
                Fire(link.peerWindow, kGainCode, gain_);
                Fire(link.peerWindow, kOnCode, static_cast<float>(on_));
                remotePeer_ = link.peerWindow;
            }
        return 0;
    }

private:
    enum Pin { kChannelPin = 1, kInputPin, kGainPin, kOnPin };
    static constexpr std::int32_t kKind = 12;
    static constexpr std::int32_t kChannelIndex = 43, kGainIndex = 44;
    static constexpr std::int32_t kChannelCode = 56, kGainCode = 57, kOnCode = 58;
    static constexpr std::int32_t kSuperpositionPin = 13;
    static constexpr std::int32_t kRemoteMode = 100;

    bool Driving() const { return remote_ == 0 && RunFlag() && unit_.Writable(); }
    void Write(std::int32_t index, double value) {
        if (unit_.Writable()) unit_.SetParam(index, value);
    }
    void WriteOnOff() {
        Write(on_ != 0 ? gen::index::kKindOn : gen::index::kKindOff, 0);
        Write(on_ != 0 ? gen::index::kOutputOn : gen::index::kOutputOff, 0);
    }
    void Fire(tv::WindowHandle peer, std::int32_t code, float value) {
        tv::Fire(*this, jov::event::kChangeGenParam, static_cast<std::int32_t>(peer), code, value, QString());
    }
    void UpdateAddress() { address_ = gen::GeneratorAddress(number_, serial_, deviceType_); }

    void ChangeChannel(std::int32_t index) {
        channelIndex_ = index;
        if (remote_ != 0)
            Fire(remotePeer_, kChannelCode, static_cast<float>(index));
        else if (Driving())
            Write(kChannelIndex, index);
    }
    void ChangeGain(float gain) {
        if (!(std::fabs(gain_ - gain) > 5e-5f * std::fabs(gain_ + gain))) return;
        gain_ = gain;
        if (remote_ != 0)
            Fire(remotePeer_, kGainCode, gain);
        else if (Driving())
            Write(kGainIndex, gain);
    }
    void ChangeOn(bool on) {
        if (static_cast<std::int32_t>(on) == on_) return;
        on_ = on ? 1 : 0;
        if (remote_ != 0)
            Fire(remotePeer_, kOnCode, static_cast<float>(on_));
        else if (Driving())
            WriteOnOff();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (remote_ != 0) return;
        if (!run) {
            unit_.Connect(0);
            return;
        }
        unit_.Connect(1);  // written whatever the start answered
        unit_.ShowUnitWindow(0);
        Write(gen::index::kKind, kKind);
        if (address_ > 0)
            Write(gen::index::kAddress, address_);
        else
            Write(gen::index::kNumber, number_);
        Write(kChannelIndex, channelIndex_);
        Write(kGainIndex, gain_);
        WriteOnOff();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInputPin) {
            const auto& channels = ChannelLists().newChannels;
            const auto parsed = ch::ParseChannelText(in.label, channels);
            if (!parsed.empty() && !channels.empty())
                if (const auto at = ch::LastPositionById(channels, parsed.front().id)) {
                    channelName_ = parsed.front().name;
                    ChangeChannel(*at);
                }
        } else if (in.pin == kGainPin) {
            ChangeGain(in.AsFloat());
        } else if (in.pin == kOnPin) {
            ChangeOn(in.AsInt() != 0);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (unit_.IsMine(child) && event == tv::CDUnit::kResultReady) {
            if (remote_ == 0) ReadResult();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // The unit names its output; the name goes out at once, with the unit control's id beside it.
    void ReadResult() {
        if (const std::optional<QString> name = gen::ReadAnnouncedOutput(unit_))
            SendValue(kChannelPin, *name + u';', unit_.ControlId(), jov::kind::kLabelledText);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            if (remote_ == 0)
                if (const auto number = gen::PickGeneratorNumber(*this, number_)) {
                    number_ = *number;
                    // The address follows, so that a device set drives the chosen output at the next run start.
                    UpdateAddress();
                    SetModifiedFlag();
                }
            return 1;
        }
        if (message == jov::message::kPeerClosed && remote_ != 0 &&
            static_cast<tv::WindowHandle>(wParam) == remotePeer_) {
            // The superposition went without letting go: drive the own unit again from the next run start.
            remote_ = 0;
            remotePeer_ = 0;
        }
        if (message == jov::message::kServiceMode) {
            unit_.ShowUnitWindow(static_cast<std::int16_t>(wParam & 0xFFFF));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Входной канал"));
        AddPin(kChannelPin, QStringLiteral("Канал"), QStringLiteral("Выход - канал генератора"), 1.0f, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_POLYSIGNAL, jov::kind::kLabelledText, true, true);
        AddPin(kInputPin, QStringLiteral("Канал"), QStringLiteral("Входной канал"), 0.0f, 0.25f, jov::PinSide::Left,
               jov::PinType::IN_POLYSIGNAL, jov::kind::kLabelledText, false, false);
        AddPin(kGainPin, QStringLiteral("Коэфф."), QStringLiteral("Коэффициент усиления/ослабления сигнала"), 0.0f,
               0.5f, jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kOnPin, QStringLiteral("Вкл\\Выкл"), QStringLiteral("Включение генератора"), 0.0f, 0.75f,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
        unit_.SetUnitName(QString::fromLatin1(gen::kUnitName));
        unit_.SetParent(this, this);
        Setqueue(5);
    }

    // Nothing of its own is stored: a project opens with gain 1, the first channel and the generator off.

    ch::CUnit unit_;
    std::int32_t number_ = 0;
    std::int32_t channelIndex_ = 0;
    QString channelName_;
    float gain_ = 1.0f;
    std::int32_t on_ = 0;
    std::int32_t deviceType_ = 0;
    std::int32_t serial_ = 0;
    std::int32_t address_ = 0;
    std::int32_t remote_ = 0;
    tv::WindowHandle remotePeer_ = 0;
};

JOV_COMPONENT(CJOVGeneratorInputCtrl, {.progId = "JOV.GeneratorInput.1",
                                       .name = "Входной канал",
                                       .group = jov::Group::Unit,
                                       .icon = "⇥",
                                       .help = "Повторение измеряемого канала с заданным усилением на выходе "
                                               "генератора устройства"})
