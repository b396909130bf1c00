// Configuration check: the link scheme's front of the suite's configuration-check unit program. While the project
// runs the program is started with the configuration file; a pulse of 1 on either input asks it to check the
// configuration or the channels, and its answers go out as a result flag and a message for each check.
#include "base/component.h"
#include "suite/clients/unit.h"
#include "suite/units/frame/unit_block.h"

#include <memory>

namespace jov::services {

// Relays between the scheme's pins and a separate unit program that does the checking. A 1 on an
// input becomes an integer parameter of the unit; the unit's answer comes back later as a child
// event, and `OnUnitResult` reads one block and sends it to the output that matches its type and
// kind. The unit lives from `OnCreate` to `OnClose`, while its program is started and stopped with
// run mode. Requests carry no file name, so the configuration file is passed as a parameter of its
// own, both when it changes and after each start.
class CJovConfigControlCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovConfigControlCtrl>& m) {
        using C = CJovConfigControlCtrl;
        m.Property(1, "ConfigFileName", "Файл конфигурации оборудования", &C::GetConfigFileName, &C::SetConfigFileName);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetConfigFileName() const { return fileName_; }
    // Reaches the unit at once, running or not, and again at the next start.
    void SetConfigFileName(QString v) {
        fileName_ = std::move(v);
        if (unit_ != nullptr) unit_->SetTextParam(kFileParameter, fileName_);
        SetModifiedFlag();
    }

private:
    enum Pin {
        kCheckConfiguration = 1,
        kCheckChannels,
        kConfigurationResult,
        kSystemMessage,
        kChannelResult,
        kChannelMessage
    };
    static constexpr int kUnitControlId = 1000;
    static constexpr const char* kProgram = "ConfigCheck";
    // The unit's parameters and the kinds of its blocks.
    static constexpr std::int32_t kFileParameter = 0, kConfigurationRequest = 1, kChannelsRequest = 2;
    static constexpr std::int32_t kSystemText = 0, kConfigurationValue = 1, kChannelText = 2, kChannelValue = 3;
    // A block has both a type and a kind, and their numbers overlap: 2 is a text block as a type
    // but a channel text as a kind. Compare each constant only with its own field.
    static constexpr std::int32_t kTextBlock = 2, kValueBlock = 3;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Проверка конфигурации"));
        AddPin(Input(kCheckConfiguration, PinType::IN_BOOL, "Проверка",
                     "Проверка конфигурации: устройства, каналы, программы")
                   .At(1.0f / 3)
                   .Kind(kind::kInteger));
        AddPin(Input(kCheckChannels, PinType::IN_BOOL, "Время", "Проверка работоспособности каналов")
                   .At(2.0f / 3)
                   .Kind(kind::kInteger));
        AddPin(Output(kConfigurationResult, PinType::OUT_BOOL, "Результат", "Результат проверки конфигурации")
                   .At(0.2f)
                   .Kind(kind::kInteger));
        AddPin(Output(kSystemMessage, PinType::OUT_STRING, "Сообщение", "Сообщение о состоянии системы")
                   .At(0.4f)
                   .Kind(kind::kText));
        AddPin(Output(kChannelResult, PinType::OUT_BOOL, "Результат", "Результат проверки состояния каналов")
                   .At(0.6f)
                   .Kind(kind::kInteger));
        AddPin(Output(kChannelMessage, PinType::OUT_STRING, "Сообщение", "Сообщение о состоянии каналов")
                   .At(0.8f)
                   .Kind(kind::kText));
        AddPropertyManagerPin();
        // The kind is set once here; `OnUnitResult` replaces only the payload before it sends a
        // record.
        systemRecord_.kind = kind::kText;
        channelRecord_.kind = kind::kText;
        auto unit = std::make_unique<tv::CDUnitCln>();
        // `unit_` is set only when `Create` succeeds. Otherwise it stays null, and the component
        // still works as a block without a unit, which is why each entry point tests the pointer
        // first.
        if (unit->Create(this, this, kUnitControlId, {}, false)) unit_ = std::move(unit);
    }

    void OnClose() override {
        if (unit_ != nullptr) {
            // Stopped and released before the base class closes, because the unit was created with
            // pointers to this component.
            unit_->Stop();
            unit_.reset();
        }
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (unit_ == nullptr) return;
        if (!run) {
            unit_->Stop();
            return;
        }
        unit_->Start(QString::fromLatin1(kProgram));
        unit_->ShowUnitWindow(0);
        // Sent on each start, after the program is launched, so a name set while the project was
        // stopped is not lost.
        unit_->SetTextParam(kFileParameter, fileName_);
    }

    // Only the value 1 is a request.
    void RefreshData(const tv::Arrival& in) override {
        // Other values, such as 0 at the end of a pulse, ask for nothing, but every arrival still
        // goes on to the base class.
        if (unit_ != nullptr && in.AsInt() == 1) {
            if (in.pin == kCheckConfiguration) unit_->SetIntParam(kConfigurationRequest, 0);
            if (in.pin == kCheckChannels) unit_->SetIntParam(kChannelsRequest, 0);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Both the sender and the event number must match, so events of other child controls, or
        // other events of the unit, go only to the base class.
        if (unit_ != nullptr && unit_->GetControl() == &child && event == tv::CDUnitCln::kResultReady) OnUnitResult();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // Any nonzero answer of the control ends the reading quietly.
    void OnUnitResult() {
        std::uint32_t bytes = 0;
        // The size is asked first because the block must be reserved at that size before
        // `ReadBlock` fills it.
        if (unit_->GetPendingBlockSize(bytes) != 0) return;
        tv::units::UnitBlockS block;
        if (block.Reserve(bytes) < 0) return;
        if (unit_->ReadBlock(block) != 0) return block.Free();
        // The size test keeps `ReadInt32` inside the buffer: a value block of 3 bytes fails it, is
        // no text block either, and sends nothing. A block of type 3 and kind 3 holding 1 sends 1
        // to the channel result.
        if (block.type == kValueBlock && block.buffer.Size() >= sizeof(std::int32_t)) {
            const std::int32_t value = block.buffer.ReadInt32(0);
            if (block.kind == kConfigurationValue) SendValue(kConfigurationResult, HelpString(), value, kind::kInteger);
            if (block.kind == kChannelValue) SendValue(kChannelResult, HelpString(), value, kind::kInteger);
        } else if (block.type == kTextBlock) {
            // Taken for a text block of either kind; the kind then selects the record and the
            // output, and a text of another kind is not sent.
            block.GetText(lastMessage_);
            if (block.kind == kSystemText) {
                systemRecord_.payload = lastMessage_;
                SendTypedValue(kSystemMessage, HelpString(), &systemRecord_);
            }
            if (block.kind == kChannelText) {
                channelRecord_.payload = lastMessage_;
                SendTypedValue(kChannelMessage, HelpString(), &channelRecord_);
            }
        }
        block.Free();
    }

    QString fileName_;
    QString lastMessage_;
    tv::TypedValue systemRecord_, channelRecord_;
    std::unique_ptr<tv::CDUnitCln> unit_;
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJovConfigControlCtrl,
              {.progId = "JOV.ConfigControl.1",
               .name = "Проверка конфигурации оборудования",
               .group = jov::Group::Service,
               .icon = "✔",
               .help = "Проверка устройств, каналов и программ по файлу конфигурации",
               .classId = "{F5CA7DB3-297F-47EF-B01C-E07E810BB8A2}"})
