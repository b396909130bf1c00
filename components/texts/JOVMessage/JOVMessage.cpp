// Operator message: a pulse raises a message on the run screen, in place or in a separate topmost window. For the
// attention time it blinks between the page colour and its own, and a two-tone call may sound; then it waits for the
// operator to acknowledge it, with one of up to six reasons where reasons are set. Acknowledging sends the message
// with the period it was raised, the reason and the new state. Without a logged-in user the reasons and the
// acknowledge button stay locked.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/JOVMessage/message_panel.h"
#include "components/texts/common/list_text.h"
#include "platform/sound/sound.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

using jov::indicators::ArgbFromColorRef;
using jov::texts::MessageButtons;
using jov::texts::MessagePanel;

constexpr std::uint32_t kAttentionTimer = 1;
// The tick is also the unit of the attention time: Tick divides cautionTime_ by it, so the time is
// rounded down to whole ticks.
constexpr int kTick = 250;  // ms
constexpr qsizetype kMaxReasons = 6;

// The message's two-tone call: five times 500 Hz and 800 Hz for a quarter of a second each.
const tv::PcmSound& CallSound() {
    // Built on the first call and shared by all messages afterwards. Ten tones of 0.25 s make a
    // call of 2.5 s.
    static const tv::PcmSound call = [] {
        tv::PcmSound sound;
        for (int pair = 0; pair < 5; ++pair)
            for (const double frequency : {500.0, 800.0})
                tv::AppendSound(sound, tv::SineTone(frequency, 0.25));
        return sound;
    }();
    return call;
}

// "dd.mm.yyyy - hh:mm:ss"
QString Stamp(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    // The width of two is a minimum, so days and hours are padded with a zero while a four-digit
    // year is printed whole.
    return QString::asprintf("%02d.%02d.%02d - %02d:%02d:%02d", d.day(), d.month(), d.year(), c.hour(), c.minute(),
                             c.second());
}

// The separate window: the same face, topmost; the user cannot close it, only acknowledge.
class MessagePopup final : public QDialog {
public:
    // The dialog has no parent, so Qt does not delete it; the control's destructor does.
    // CustomizeWindowHint without a close button hint leaves the title bar without that button.
    MessagePopup()
        : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("operatorMessage"));
        setWindowTitle(QStringLiteral("Сообщение оператору"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new MessagePanel(false, this);
        layout->addWidget(panel);
        resize(480, 325);
        move(0, 0);
    }
    // QDialog also calls reject() when the window system asks it to close, and ignores the request
    // while the dialog stays visible. The control takes the window away with hide(), which does
    // not pass through here.
    void reject() override {}  // Esc does not close it

    MessagePanel* panel;
};

}  // namespace

// A pulse or showAlarm leads to Raise, which stamps the time, sends status 1 and starts the timer;
// Tick then shows the message, sounds the call and blinks. The button or hideAlarm leads to
// Acknowledge, which hides the message and sends status 0, the text and the reason. The in-place
// panel and the separate window each have their own MessageButtons. Button state is pushed to them
// by Mirror, while colour, heights and texts are fetched through the look callback, so a change of
// those needs only Repaint.
class CJOVMessageCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVMessageCtrl>& m) {
        using C = CJOVMessageCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "CautionTime", "Время привлечения внимания, мс", &C::GetCautionTime, &C::SetCautionTime);
        m.Property(2, "ShowType", "Тип проявления", &C::GetShowType, &C::SetShowType);
        m.Property(3, "WindowColor", "Цвет окна сообщения", &C::GetWindowColor, &C::SetWindowColor);
        m.Property(4, "waveFileName", "Звуковой файл", &C::GetWaveFileName, &C::SetWaveFileName);
        m.Property(5, "String", "Текст сообщения", &C::GetString, &C::SetString);
        m.Method(6, "showAlarm", "Показать сообщение", &C::showAlarm);
        m.Method(7, "hideAlarm", "Квитировать сообщение", &C::hideAlarm);
        m.Property(8, "CyclicSound", "Повторять звук", &C::GetCyclicSound, &C::SetCyclicSound);
        m.Property(9, "textFont", "Шрифт текста (не используется)", &C::GetTextFont, &C::SetTextFont);
        m.Property(10, "SoundFreq", "Частота звука (не используется)", &C::GetZeroSetting, &C::SetIgnored);
        m.Property(11, "SoundDelay", "Длительность звука (не используется)", &C::GetZeroSetting, &C::SetIgnored);
        m.Property(12, "SoundCycles", "Число повторов звука (не используется)", &C::GetZeroSetting, &C::SetIgnored);
        m.Property(13, "HeadHeight", "Высота заголовка, пт", &C::GetHeadHeight, &C::SetHeadHeight);
        m.Property(14, "TextHeight", "Высота текста, пт", &C::GetTextHeight, &C::SetTextHeight);
        m.Property(15, "AllowSound", "Звуковая сигнализация", &C::GetAllowSound, &C::SetAllowSound);
        m.Property(16, "ButtonCaption", "Надпись кнопки квитирования", &C::GetButtonCaption, &C::SetButtonCaption);
        m.Property(17, "separateWindow", "Сообщение в отдельном окне", &C::GetSeparateWindow, &C::SetSeparateWindow);
        m.Property(18, "Reason", "Причины квитирования через \";\" (не более шести)", &C::GetReason, &C::SetReason);
    }

    std::int32_t GetCautionTime() const { return cautionTime_; }
    void SetCautionTime(std::int32_t v) { Store(cautionTime_, v); }
    QString GetShowType() const { return showType_; }
    void SetShowType(QString v) { Store(showType_, std::move(v)); }
    std::int32_t GetWindowColor() const { return windowColor_; }
    // The current colour is set as well, so the new one shows at once; during the attention time
    // the next Tick chooses between it and the page colour again.
    void SetWindowColor(std::int32_t v) {
        windowColor_ = v;
        currentColor_ = static_cast<std::uint32_t>(v);
        Repaint();
        SetModifiedFlag();
    }
    QString GetWaveFileName() const { return waveFile_; }
    void SetWaveFileName(QString v) { Store(waveFile_, std::move(v)); }
    QString GetString() const { return text_; }
    void SetString(QString v) {
        text_ = std::move(v);
        Repaint();
        SetModifiedFlag();
    }
    // The raw word is kept, so a script reads back exactly what it wrote. AllowSound and
    // separateWindow instead reduce any nonzero value to true.
    tv::VBool GetCyclicSound() const { return tv::VBool::FromRaw(cyclicSound_); }
    void SetCyclicSound(tv::VBool v) { Store(cyclicSound_, v.raw); }
    tv::DispatchRef GetTextFont() const { return {}; }
    void SetTextFont(tv::DispatchRef) { SetModifiedFlag(); }
    // SoundFreq, SoundDelay and SoundCycles share this getter and SetIgnored: they read as 0, and
    // a write only sets the modified flag.
    std::int32_t GetZeroSetting() const { return 0; }
    void SetIgnored(std::int32_t) { SetModifiedFlag(); }
    std::int32_t GetHeadHeight() const { return headHeight_; }
    void SetHeadHeight(std::int32_t v) {
        headHeight_ = v;
        Repaint();
        SetModifiedFlag();
    }
    std::int32_t GetTextHeight() const { return textHeight_; }
    void SetTextHeight(std::int32_t v) {
        textHeight_ = v;
        Repaint();
        SetModifiedFlag();
    }
    tv::VBool GetAllowSound() const { return tv::VBool(allowSound_); }
    void SetAllowSound(tv::VBool v) { Store(allowSound_, v.raw != 0); }
    QString GetButtonCaption() const { return buttonCaption_; }
    // The caption is part of the button state, so it needs Mirror; Repaint alone would not carry
    // it to the panels.
    void SetButtonCaption(QString v) {
        buttonCaption_ = std::move(v);
        Mirror();
        SetModifiedFlag();
    }
    tv::VBool GetSeparateWindow() const { return tv::VBool(separate_); }
    void SetSeparateWindow(tv::VBool v) { Store(separate_, v.raw != 0); }
    QString GetReason() const { return reasons_; }
    // Both faces get the new list, whichever is in use, and any reason already chosen is dropped
    // because its index may now mean another text.
    void SetReason(QString v) {
        reasons_ = std::move(v);
        RebuildReasons(popupButtons_);
        RebuildReasons(panelButtons_);
        Mirror();
        SetModifiedFlag();
    }

    void showAlarm() { Raise(); }
    // Acknowledges as a script asks, whoever is logged in and whichever reason is chosen.
    void hideAlarm() { Acknowledge(); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    // The parent widget owns the panel. BindPanel comes before Mirror so that the callbacks are in
    // place by the time the panel first receives its buttons.
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        panel_ = new MessagePanel(true, parent);
        BindPanel(panel_, false);
        Mirror();
        return panel_;
    }

    // Only the separate window is deleted here, as it has no parent; deleting it is harmless if it
    // was not made. The in-place panel goes with its parent widget.
    ~CJOVMessageCtrl() override { delete popup_; }

private:
    enum Pin { kPulse = 1, kAcknowledged, kReasonOut, kStatus };

    template <class T, class V>
    void Store(T& field, V value) {
        // For settings that are read at their next use and so need no repaint or Mirror when they
        // change.
        field = std::move(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Сообщение оператору"));
        ApplyStandardSize(180, 68, 150, 50, true);
        using jov::PinType;
        AddPin(jov::Input(kPulse, PinType::IN_BOOL, "Импульс", "Отобразить сообщение")
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kAcknowledged, PinType::OUT_STRING, "Квитир.", "Принято к сведению")
                   .At(0.25f)
                   .Kind(jov::kind::kText)
                   .Flags(true, true));
        AddPin(jov::Output(kReasonOut, PinType::OUT_STRING, "Поясн.", "Пояснение при принятии к сведению")
                   .Kind(jov::kind::kText)
                   .Flags(true, true));
        AddPin(jov::Output(kStatus, PinType::OUT_BOOL, "Статус", "Статус текущего сообщения")
                   .At(0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPropertyManagerPin();
        // Gives the header a time before the first raise; Raise replaces it.
        header_ = Stamp(tv::Clock::WallNow());
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        px.Exchange(QStringLiteral("Время привлечения внимания (мс)"), cautionTime_, 1500);
        px.Exchange(QStringLiteral("Тип проявления: Простое появление; Лево-право; Декремент лево-право; Верх-низ; "
                                   "Декремент верх-низ; Расширяясь-сужаясь; Декремент расширяясь-сужаясь;"),
                    showType_, QStringLiteral("Декремент расширяясь-сужаясь"));
        px.Exchange(QStringLiteral("Цвет окна"), windowColor_, 255);
        // The older of the two versions decides which fields are exchanged. At 0x10001 the text
        // and heights take part but the sound permission does not, so that member keeps its
        // initial true.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10001) {
            px.Exchange(QStringLiteral("Сообщение"), text_, QStringLiteral("-.-"));
            px.Exchange(QStringLiteral("Высота заголовочного текста"), headHeight_, 12);
            px.Exchange(QStringLiteral("Высота осногвного текста"), textHeight_, 12);
        }
        if (version >= 0x10002) px.Exchange(QStringLiteral("Разрешение звуковой сигнализации"), allowSound_, true);
        // The window colour may just have been loaded, and the panel paints with currentColor_, so
        // the two must be brought level here.
        currentColor_ = static_cast<std::uint32_t>(windowColor_);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The access level arrives in wParam, with 0 for nobody logged in. The message ends here
        // and is not passed to the base class.
        if (message == jov::message::kUserLevel) {
            SetAccess(static_cast<std::int32_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kAttentionTimer) Tick();
        CJovBasicOle::OnTimer(id);
    }

    // Only an integer 1 raises; a float 1.0 does not.
    void RefreshData(const tv::Arrival& in) override {
        // A float 1.0 has the bits 0x3F800000 and so fails the comparison with 1. The test for run
        // mode applies to pulses only; showAlarm calls Raise without it.
        if (in.pin == kPulse && RunFlag() && IsOperatorInstance() && in.bits == 1) Raise();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Clearing the flag on each change of mode makes the next raise start a new period.
        active_ = false;
        // Entering run mode also sends status 0 through Hide, so receivers start from a known
        // state.
        if (run && IsOperatorInstance()) Hide();
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        if (!IsOperatorInstance()) return;
        // A change of size clears the reason chosen in the in-place panel; the separate window
        // keeps its own.
        RebuildReasons(panelButtons_);
        Mirror();
    }

    void OnClose() override {
        // The timer stops before the window is hidden, since a further Tick would show it again.
        KillTimer(kAttentionTimer);
        beeper_.Stop();
        if (popup_ != nullptr) popup_->hide();
        CJovBasicOle::OnClose();
    }

    void Raise() {
        if (!IsOperatorInstance()) return;
        // Only the first raise since the last acknowledgement sets the start of the period;
        // repeated ones move header_ alone. Raised at 10:00:00 and again at 10:05:00, the
        // acknowledged text names both times; after a single raise the two are equal.
        if (!active_) {
            active_ = true;
            firstRaise_ = Stamp(tv::Clock::WallNow());
        }
        // A reason must be chosen anew.
        for (MessageButtons* b : {&popupButtons_, &panelButtons_})
            if (!b->reasons.isEmpty()) b->ackEnabled = false;
        header_ = Stamp(tv::Clock::WallNow());
        // The status is sent on each raise, also when the message is already showing.
        SendValue(kStatus, HelpString(), 1, jov::kind::kInteger);
        // Nothing appears yet: the first Tick, 250 ms later, shows the message and starts the
        // call. A repeated raise sets the count back to 0, so the blinking and the sound start
        // over.
        SetTimer(kAttentionTimer, kTick);
        ticks_ = 0;
        panelButtons_.handCursor = true;
        Mirror();
    }

    // Blinks between the page colour and the window colour, then stays in the window colour.
    void Tick() {
        // Showing is repeated on each tick, so during the attention time a covered separate window
        // comes back to the front.
        if (separate_)
            ShowPopup();
        else
            ShowWindow(true);
        // Only tick 0 plays, which gives one call per raise however long the blinking lasts.
        if (ticks_ == 0 && allowSound_) {
            beeper_.Play(CallSound());
        }
        // Even ticks take the page colour and odd ones the window colour.
        currentColor_ = ticks_ % 2 == 1 ? static_cast<std::uint32_t>(windowColor_) : BaseBackColor();
        // With 1500 ms the limit is 6. Ticks 0, 2 and 4 show the page colour, 1, 3 and 5 the
        // window colour, and tick 6, which would be even, is forced to the window colour and stops
        // the timer. With 100 ms the limit is 0, so the first tick shows, sounds and ends the
        // blinking at once.
        if (ticks_ == cautionTime_ / kTick) {
            currentColor_ = static_cast<std::uint32_t>(windowColor_);
            KillTimer(kAttentionTimer);
        }
        Repaint();
        ++ticks_;
    }

    // Used both by Acknowledge and on entering run mode, so it sends the status but no text or
    // reason.
    void Hide() {
        active_ = false;
        // Without this the next Tick would bring the message back.
        KillTimer(kAttentionTimer);
        if (separate_) {
            if (popup_ != nullptr) popup_->hide();
        } else {
            ShowWindow(false);
        }
        // Sent even if no message was showing.
        SendValue(kStatus, HelpString(), 0, jov::kind::kInteger);
    }

    // Receivers get the status 0 first, then the text with its period, then the reason. The panel
    // button and hideAlarm both end here; the checks for a user and a chosen reason lie in the
    // button's enabled state, not in this method.
    void Acknowledge() {
        Hide();
        // An empty message text sends nothing on this pin, but the status and a chosen reason
        // still go out.
        if (!text_.isEmpty()) {
            // The "c" is Latin, as receivers of stored projects read it.
            SendText(kAcknowledged,
                     text_ + QStringLiteral(" (c ") + firstRaise_ + QStringLiteral(" по ") + header_ + u')');
        }
        // The reason is taken from the face in use; a choice made in the other one is not looked
        // at.
        MessageButtons& b = separate_ ? popupButtons_ : panelButtons_;
        // A checked index of -1 means that no reason is chosen, as can happen when a script
        // acknowledges.
        if (b.reasons.isEmpty() || b.checked < 0) return;
        // The text is copied before the index is cleared. Clearing and mirroring come before the
        // send, so whatever the send sets off already finds the choice gone.
        const QString reason = b.reasons[b.checked];
        b.checked = -1;
        Mirror();
        SendText(kReasonOut, reason);
    }

    void SendText(std::int32_t pin, const QString& text) {
        tv::TypedValue record = tv::TypedValue::FromText(text);
        record.SetDouble(-1.0);
        SendTypedValue(pin, HelpString(), &record);
    }

    void SetAccess(std::int32_t access) {
        // Kept because OnReason and RebuildReasons need it later, when no access message is at
        // hand.
        access_ = access;
        for (MessageButtons* b : {&popupButtons_, &panelButtons_}) {
            if (access != 0) {
                b->reasonsEnabled = true;
                // Logging in frees the button at once only if there is nothing to choose or a
                // choice exists. With two reasons and none checked it stays locked until OnReason.
                b->ackEnabled = b->reasons.isEmpty() || b->checked >= 0;
            } else {
                b->ackEnabled = false;
                // Logging out drops the choice, so the next user has to make their own.
                b->checked = -1;
                b->reasonsEnabled = false;
            }
        }
        Mirror();
    }

    void OnReason(MessageButtons& b, int reason) {
        b.checked = reason;
        // Choosing a reason is what unlocks the button after a raise, and only while someone is
        // logged in.
        if (access_ != 0) b.ackEnabled = true;
        Mirror();
    }

    // New buttons are unchecked, and locked while nobody is logged in.
    void RebuildReasons(MessageButtons& b) const {
        // The first six pieces count and the rest are dropped: eight reasons leave six. A shorter
        // list is taken whole.
        b.reasons = jov::texts::NonEmptyPieces(reasons_).mid(0, kMaxReasons);
        b.checked = -1;
        b.reasonsEnabled = access_ != 0;
    }

    void ShowPopup() {
        // The window is made at the first need. The reasons and access set before then are already
        // in popupButtons_, and the Mirror below hands them to the new panel.
        if (popup_ == nullptr) {
            popup_ = new MessagePopup;
            BindPanel(popup_->panel, true);
            Mirror();
        }
        popup_->show();
        popup_->raise();
    }

    // The callbacks keep the control's window handle and test it before they touch any member,
    // because a panel can call back after the control's window is gone.
    void BindPanel(MessagePanel* panel, bool popup) {
        const tv::WindowHandle self = Handle();
        // Called for the current values rather than given a copy, so the panel sees the blink
        // colour and header of the moment.
        panel->look = [this, self] {
            // Without a living control the panel gets a default look instead of reading its
            // fields.
            if (!tv::IsWindow(self)) return jov::texts::MessageLook{};
            return jov::texts::MessageLook{.color = ArgbFromColorRef(currentColor_),
                                           .headPoints = headHeight_,
                                           .textPoints = textHeight_,
                                           .header = header_,
                                           .text = text_};
        };
        panel->onAcknowledge = [this, self] {
            if (tv::IsWindow(self)) Acknowledge();
        };
        // The popup flag is fixed when the panel is bound, so a click is recorded for the face it
        // came from, whatever separateWindow says by then.
        panel->onReason = [this, self, popup](int reason) {
            if (tv::IsWindow(self)) OnReason(popup ? popupButtons_ : panelButtons_, reason);
        };
    }

    // Must follow each change to either MessageButtons, as the panels learn of it only through
    // Show. Faces that do not exist yet are skipped.
    void Mirror() {
        panelButtons_.ackCaption = popupButtons_.ackCaption = buttonCaption_;
        if (panel_ != nullptr) panel_->Show(panelButtons_);
        if (popup_ != nullptr) popup_->panel->Show(popupButtons_);
    }

    // Enough for what the look callback supplies: colour, heights, header and text.
    void Repaint() {
        Invalidate();
        if (panel_ != nullptr) panel_->update();
        if (popup_ != nullptr) popup_->panel->update();
    }

    std::int32_t cautionTime_ = 1500;
    QString showType_ = QStringLiteral("Декремент расширяясь-сужаясь");
    std::int32_t windowColor_ = 255;
    // What the panel is painted with now; it differs from windowColor_ only on the page-colour
    // ticks of the blinking.
    std::uint32_t currentColor_ = 255;
    QString waveFile_;
    QString text_ = QStringLiteral("-.-");
    // The time of the latest raise, shown in the panel, and the time of the first raise since the
    // last acknowledgement.
    QString header_, firstRaise_;
    // True from a raise until Hide or a change of run mode; it decides whether a raise opens a new
    // period.
    bool active_ = false;
    int ticks_ = 0;
    std::int32_t headHeight_ = 12, textHeight_ = 12;
    bool allowSound_ = true;
    std::int16_t cyclicSound_ = 0;
    QString buttonCaption_ = QStringLiteral("Квитировать");
    bool separate_ = false;
    QString reasons_;
    // Starts at 0, so reasons stay locked until a user-level message with another value arrives.
    std::int32_t access_ = 0;
    MessageButtons panelButtons_, popupButtons_;
    // Becomes null by itself when the parent widget deletes the panel, which the null checks in
    // Mirror and Repaint rely on.
    QPointer<MessagePanel> panel_;
    MessagePopup* popup_ = nullptr;  // made when first shown, on the run screen's instance only
    tv::SoundPlayer beeper_;
};

JOV_COMPONENT(CJOVMessageCtrl, {.progId = "JOV.MessageCtrl.1",
                                .name = "Сообщение оператору",
                                .group = jov::Group::Text,
                                .icon = "⚠",
                                .inOperate = true,
                                .help = "Сообщение оператору: мигает, звучит и ждёт квитирования с причиной",
                                .classId = "{F6E6E0C3-DB2F-488D-80E6-6F51FDA9AEA6}"})
