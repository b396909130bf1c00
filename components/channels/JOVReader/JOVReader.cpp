// Signal playback: starts and stops the suite's player, which publishes the recorded signals of a folder as server
// channels, pauses it, sets the folder and the speed, and starts it again once it has stood at its end for more than
// ten seconds. The wish to play survives a run stop, so the next run plays again.
#include "base/component.h"
#include "components/channels/common/activated_unit.h"
#include "platform/files/numbers.h"

#include <cmath>

// Drives a player unit through numbered parameters, with the shared on/off handling inherited from
// CActivatedUnitCtrl. StartUnit() launches the unit and writes folder, speed and repeat, but
// leaves the play command to a one-second timer; that timer then starts a state poll, which calls
// Restart() after enough polls in the ended state. The setters store their value first and write
// it to the unit only while it is active, so a change made earlier is picked up at the next start.
// StopUnit() and OnClose() both kill the two timers, because OnTimer() talks to the unit.
class CJOVReaderCtrl final : public jov::channels::CActivatedUnitCtrl {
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

    CJOVReaderCtrl() : CActivatedUnitCtrl(kRepeatParam) {}

    QString GetDirectory() const { return directory_; }
    void SetDirectory(QString folder) {
        directory_ = std::move(folder);
        // With no active unit the folder is only stored; StartUnit() sends it later.
        if (UnitActive()) unit_.SetTextParam(kFolderParam, directory_, 0.0);
        SetModifiedFlag();
    }
    tv::VBool GetVelocity() const { return tv::VBool(velocity_); }
    void SetVelocity(tv::VBool on) {
        velocity_ = static_cast<bool>(on);
        if (UnitActive()) WriteSpeed();
        SetModifiedFlag();
    }
    tv::VBool GetPaused() const { return tv::VBool(paused_); }
    void SetPaused(tv::VBool on) {
        paused_ = static_cast<bool>(on);
        // Pausing and resuming are two separate parameters, both written with 0.0: the index is
        // the command and the value carries nothing. When the unit is not active, the flag waits
        // for the kFirstPlay timer, which applies it.
        if (UnitActive()) unit_.SetParam(paused_ ? kPauseParam : kPlayParam, 0.0);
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
    static constexpr std::int32_t kEndedKind = 0;
    static constexpr int kEndedPolls = 10;  // polls in the ended state after which playback starts again
    static constexpr std::uint32_t kSecond = 1000;
    static inline const QString kUnitName = QStringLiteral("SignalPlayer");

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
        CreateUnit();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    // The player is left running: it stops with its control.
    void OnClose() override {
        // Both timers stop before the unit is destroyed, since their handler uses unit_.
        KillTimer(kStatePoll);
        KillTimer(kFirstPlay);
        unit_.Destroy();
        CJovBasicOle::OnClose();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The kind and both pointers are checked, so an arrival without text leaves the folder
        // unchanged. The base still receives the arrival either way.
        if (in.pin == kFolderPin && in.value != nullptr && in.value->kind == jov::kind::kText) {
            if (const QString* text = in.value->Text()) SetDirectory(*text);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnOff) {
            SwitchFromPin(in);
        } else if (in.pin == kPause) {
            SetPaused(tv::VBool(in.bits != 0));
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (IsUnit(child) && event == tv::CDUnit::kResultReady) TakeResult();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void TakeResult() {
        // Neither starting value can pass for an end report, which needs kind 0 and value 0, so a
        // read that fills in nothing changes nothing.
        float value = -1;
        std::int32_t count = 0, kind = -1;
        if (unit_.ReadResult(count, std::span<float>(&value, 1), kind) != 0) return;
        // The end report switches playback off only when the recordings are not to be repeated;
        // with repeat on it is ignored here.
        if (kind == kEndedKind && value == 0 && !Infinite()) SetActivate(tv::VBool(false));
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kFirstPlay) {
            // Killing the timer in its own handler makes it fire once per start.
            KillTimer(kFirstPlay);
            unit_.SetParam(kPlayParam, 0.0);
            // Pause follows play, so a player started with the paused flag set is first put into
            // playback and then held.
            if (paused_) unit_.SetParam(kPauseParam, 0.0);
            endedPolls_ = 0;
            SetTimer(kStatePoll, kSecond);
        } else if (id == kStatePoll) {
            const double state = unit_.GetPlayState();
            // The state is a double, hence the tolerance. The count sits last in the condition, so
            // it grows only on a poll that finds state -2 while playback is wanted. With the limit
            // at 10, the tenth such poll does nothing and the eleventh calls Restart().
            if (tv::WithinTolerance(state, -2.0) && Activated() && ++endedPolls_ > kEndedPolls) Restart();
        }
        CJovBasicOle::OnTimer(id);
    }

    // The unit must be started before its parameters are written. Folder, speed and repeat are all
    // in place when the play command follows a second later from OnTimer().
    void StartUnit() override {
        unit_.Start(kUnitName);
        ShowUnit();
        unit_.SetTextParam(kFolderParam, directory_, 0.0);
        WriteSpeed();
        WriteInfinite();
        SetTimer(kFirstPlay, kSecond);
    }

    void StopUnit() override {
        // The off command has to go out while the unit is still running, so it comes before
        // Stop().
        unit_.SetParam(kOffParam, 0.0);
        unit_.Stop();
        KillTimer(kStatePoll);
        // Without this, a stop within the first second would still be followed by a play command
        // to the stopped unit.
        KillTimer(kFirstPlay);
    }

    // The unit's speed parameter is 1 for the fast pace, which the clear flag asks for.
    void WriteSpeed() { unit_.SetParam(kFastParam, velocity_ ? 0.0 : 1.0); }

    QString directory_;
    // True means the pace of the recording, which WriteSpeed() sends as 0.
    bool velocity_ = true, paused_ = false;
    // Set back to zero when the kFirstPlay timer fires, so every start counts afresh.
    int endedPolls_ = 0;
};

JOV_COMPONENT(CJOVReaderCtrl, {.progId = "JOV.Reader.1",
                               .name = "Воспроизведение сигналов",
                               .group = jov::Group::Channel,
                               .icon = "▶",
                               .help = "Воспроизводит записанные сигналы папки как каналы сервера",
                               .classId = "{63195A3E-BE34-46F7-ABA2-37821CB0D7AD}"})
