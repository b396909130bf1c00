// Signal playback: starts and stops the suite's player, which publishes the recorded signals of a folder as server
// channels, pauses it, sets the folder and the speed, and starts it again once it has stood at its end for more than
// ten seconds. The wish to play survives a run stop, so the next run plays again.
#include "base/component.h"
#include "suite/clients/unit.h"

#include <cmath>

class CJOVReaderCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVReaderCtrl>& m) {
        using C = CJOVReaderCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Directory", "Папка с записями для воспроизведения", &C::GetDirectory, &C::SetDirectory);
        m.Property(2, "Velocity", "Воспроизводить в темпе записи (иначе в десять раз быстрее)", &C::GetVelocity,
                   &C::SetVelocity);
        m.Property(3, "Infinite", "Воспроизводить записи по кругу", &C::GetInfinite, &C::SetInfinite);
        m.Property(4, "UnitVisible", "Показывать окно программы воспроизведения", &C::GetUnitVisible,
                   &C::SetUnitVisible);
        m.Property(5, "Activate", "Воспроизведение включено", &C::GetActivate, &C::SetActivate);
        m.Property(6, "Paused", "Воспроизведение приостановлено", &C::GetPaused, &C::SetPaused);
    }

    QString GetDirectory() const { return directory_; }
    void SetDirectory(QString folder) {
        directory_ = std::move(folder);
        if (Playing()) unit_.SetTextParam(kFolderParam, directory_, 0.0);
        SetModifiedFlag();
    }
    tv::VBool GetVelocity() const { return tv::VBool(velocity_); }
    void SetVelocity(tv::VBool on) {
        velocity_ = static_cast<bool>(on);
        if (Playing()) WriteSpeed();
        SetModifiedFlag();
    }
    tv::VBool GetInfinite() const { return tv::VBool(infinite_); }
    void SetInfinite(tv::VBool on) {
        infinite_ = static_cast<bool>(on);
        if (Playing()) unit_.SetParam(kRepeatParam, infinite_ ? 1.0 : 0.0);
        SetModifiedFlag();
    }
    tv::VBool GetUnitVisible() const { return tv::VBool(unitVisible_); }
    void SetUnitVisible(tv::VBool on) {
        unitVisible_ = static_cast<bool>(on);
        if (Playing()) unit_.ShowUnitWindow(unitVisible_ ? 1 : 0);
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    void SetActivate(tv::VBool on) {
        const bool wanted = static_cast<bool>(on);
        if (wanted != activate_) {
            activate_ = wanted;
            if (RunFlag()) activate_ ? StartPlayback() : StopPlayback();
        }
        SetModifiedFlag();
    }
    tv::VBool GetPaused() const { return tv::VBool(paused_); }
    void SetPaused(tv::VBool on) {
        paused_ = static_cast<bool>(on);
        if (Playing()) unit_.SetParam(paused_ ? kPauseParam : kPlayParam, 0.0);
        SetModifiedFlag();
    }

private:
    enum Pin { kFolderPin = 1, kOnOff, kPause };
    enum Param : std::int32_t {
        kFolderParam = 0,
        kFastParam = 1,
        kRepeatParam = 2,
        kPlayParam = 255,
        kPauseParam = 256,
        kOffParam = 127,
    };
    enum Timer : std::uint32_t { kStatePoll = 1, kFirstPlay = 2 };
    static constexpr int kUnitControlId = 1001;
    static constexpr std::int32_t kEndedKind = 0;
    static constexpr int kEndedPolls = 10;  // polls in the ended state after which playback starts again
    static constexpr std::uint32_t kSecond = 1000;
    static inline const QString kUnitName = QStringLiteral("SignalPlayer");

    bool Playing() const { return RunFlag() && activate_; }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Воспроизведение каналов"));
        AddPin(jov::Input(kFolderPin, jov::PinType::IN_STRING, "Директория",
                          "Директория, в которой хранятся записи для воспроизведения")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kText)
                   .Flags(false, false));
        AddPin(jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл\\выкл", "Включение и выключение воспроизведения сигналов")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPin(jov::Input(kPause, jov::PinType::IN_BOOL, "Приостанов", "Останов и продолжение воспроизведения")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
        unit_.Create(this, this, kUnitControlId, {}, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    // The player is left running: it stops with its control.
    void OnClose() override {
        KillTimer(kStatePoll);
        KillTimer(kFirstPlay);
        unit_.Destroy();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!activate_) return;
        if (run) {
            activate_ = false;
            SetActivate(tv::VBool(true));
        } else {
            StopPlayback();
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            unit_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kFolderPin && in.value != nullptr && in.value->kind == jov::kind::kText) {
            if (const QString* text = in.value->Text()) SetDirectory(*text);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnOff) {
            if (RunFlag())
                SetActivate(tv::VBool(in.bits != 0));
            else
                activate_ = in.bits != 0;
        } else if (in.pin == kPause) {
            SetPaused(tv::VBool(in.bits != 0));
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (child.ControlId() == kUnitControlId && event == tv::CDUnit::kResultReady) TakeResult();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void TakeResult() {
        float value = -1;
        std::int32_t count = 0, kind = -1;
        if (unit_.ReadResult(count, std::span<float>(&value, 1), kind) != 0) return;
        if (kind == kEndedKind && value == 0 && !infinite_) SetActivate(tv::VBool(false));
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kFirstPlay) {
            KillTimer(kFirstPlay);
            unit_.SetParam(kPlayParam, 0.0);
            if (paused_) unit_.SetParam(kPauseParam, 0.0);
            endedPolls_ = 0;
            SetTimer(kStatePoll, kSecond);
        } else if (id == kStatePoll) {
            const double state = unit_.GetPlayState();
            if (std::fabs(state + 2) <= 5e-5 * std::fabs(state - 2) && activate_ && ++endedPolls_ > kEndedPolls) {
                SetActivate(tv::VBool(false));
                SetActivate(tv::VBool(true));
            }
        }
        CJovBasicOle::OnTimer(id);
    }

    void StartPlayback() {
        unit_.Start(kUnitName);
        unit_.ShowUnitWindow(unitVisible_ ? 1 : 0);
        unit_.SetTextParam(kFolderParam, directory_, 0.0);
        WriteSpeed();
        unit_.SetParam(kRepeatParam, infinite_ ? 1.0 : 0.0);
        SetTimer(kFirstPlay, kSecond);
    }

    void StopPlayback() {
        unit_.SetParam(kOffParam, 0.0);
        unit_.Stop();
        KillTimer(kStatePoll);
        KillTimer(kFirstPlay);
    }

    // The unit's speed parameter is 1 for the fast pace, which the clear flag asks for.
    void WriteSpeed() { unit_.SetParam(kFastParam, velocity_ ? 0.0 : 1.0); }

    tv::CDUnit unit_;
    QString directory_;
    bool velocity_ = true, infinite_ = false, unitVisible_ = false, activate_ = false, paused_ = false;
    int endedPolls_ = 0;
};

JOV_COMPONENT(CJOVReaderCtrl, {.progId = "JOV.Reader.1",
                               .name = "Воспроизведение сигналов",
                               .group = jov::Group::Channel,
                               .icon = "▶",
                               .help = "Воспроизводит записанные сигналы папки как каналы сервера",
                               .classId = "{63195A3E-BE34-46F7-ABA2-37821CB0D7AD}"})
