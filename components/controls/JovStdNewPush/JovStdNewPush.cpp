// Push button without latching: a click sends a pulse, 1 and at once 0. Its face follows the mouse: light while the
// pointer is over it (optionally fading in), the button colour and a dark frame while it is held down.
#include "components/controls/common/button.h"

#include <QPainter>

using namespace jov::controls;
using jov::indicators::DarkenColor;

// A click and a script's press both end in Pulse, which raises the level, sends 1, lowers it and
// sends 0. The level itself lives in state_ and is changed mostly through SetState, which also
// records it; recording and sending are separate steps, so a put of the status sends nothing.
// pressed_ ties the mouse and focus handlers together: OnLeftDown sets it, and either Pulse or
// OnFocus clears it.
class CJovStdNewPushCtrl final : public CJovCaptionButtonCtrl {
public:
    static void Describe(tv::Members<CJovStdNewPushCtrl>& m) {
        using C = CJovStdNewPushCtrl;
        // The pulse level is no setting: the type information leaves it out, so that no project keeps it.
        m.Property(2, "Статус", "Уровень импульса: 1 во время импульса, иначе 0", &C::GetStatus, &C::SetStatus)
            .Unlisted();
        m.Property(4, "Размер текста надписей", "Размер надписи в пунктах", &C::GetTextSize, &C::SetTextSize)
            .Alias("TextSize");
        m.Property(5, "Стиль текста надписей", "Начертание надписи, например FontStyleBold", &C::GetTextStyle,
                   &C::SetTextStyle)
            .Alias("TextStyle");
        m.Property(8, "Доступность", "Кнопка доступна оператору", &C::GetEnable, &C::SetEnable).Alias("Enable");
        m.Method(11, "Нажатие", "Отправить импульс: 1, затем 0", &C::press).Alias("press");
        m.Property(9, "Текст во включенном состоянии", "Надпись на кнопке", &C::GetOnCaption, &C::SetOnCaption)
            .Alias("OnCaption");
        m.Property(10, "BtnColor", "Цвет нажатой кнопки; из него выводятся цвета подсветки и рамки", &C::GetBtnColor,
                   &C::SetBtnColor);
        m.Property(12, "Анимация", "Плавная подсветка при наведении", &C::GetAnimation, &C::SetAnimation)
            .Alias("AnimationEnabled");
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovStdNewPushCtrl() : CJovCaptionButtonCtrl(12) {}

    // A pulse on request: no check of the enabled state, the instance or the run.
    void press() { Pulse(); }

    tv::VBool GetStatus() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(state_)); }
    // Sets the level without a pulse. The raw number is passed on, so True from a script is kept
    // as -1, whereas a pulse uses 1.
    void SetStatus(tv::VBool v) { SetState(v.raw); }
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(enabled_)); }
    void SetEnable(tv::VBool v) {
        // Raw numbers are compared, not their truth. Going from the initial 1 to a script's -1
        // counts as a change and repaints, although the button was enabled before and still is.
        if (v.raw != enabled_) {
            enabled_ = v.raw;
            hover_ = false;
            Repaint();
        }
        SetModifiedFlag();
    }
    QString GetOnCaption() const { return caption_; }
    void SetOnCaption(QString v) {
        caption_ = std::move(v);
        Changed();
    }
    std::int32_t GetBtnColor() const { return static_cast<std::int32_t>(buttonColor_); }
    void SetBtnColor(std::int32_t v) {
        // The same colour again costs no repaint, but the modified flag is set in either case.
        if (static_cast<std::uint32_t>(v) != buttonColor_) {
            buttonColor_ = static_cast<std::uint32_t>(v);
            Repaint();
        }
        SetModifiedFlag();
    }
    tv::VBool GetAnimation() const { return tv::VBool(animation_); }
    void SetAnimation(tv::VBool v) {
        animation_ = v.raw != 0;
        SetModifiedFlag();
    }

    bool TakesFocus() const override { return true; }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        // The light, middle and dark shades are derived from buttonColor_ at each paint, so a
        // change of BtnColor needs no other field to be kept in step.
        const PushState look{.background = Background(),
                             .enabled = enabled_ != 0,
                             .pressed = pressed_,
                             .hover = hover_,
                             .animation = animation_,
                             .faceColor = faceColor_,
                             .buttonColor = buttonColor_,
                             .light = LightenColor(buttonColor_, 60),
                             .middle = DarkenColor(buttonColor_, 40),
                             .dark = DarkenColor(buttonColor_, 60),
                             .animatedColor = animatedColor_,
                             .caption = caption_,
                             .textSize = textSize_,
                             .style = TextStyleCode()};
        DrawFace(painter, bounds, PushFace(look, bounds));
    }

    void OnLeftDown() override {
        // A disabled button does not even note the press, so the release that follows finds
        // pressed_ false and sends no pulse.
        if (enabled_ == 0) return;
        pressed_ = true;
        Repaint();
    }
    void OnLeftUp() override {
        if (enabled_ == 0 || !pressed_) return;
        // Pulse clears pressed_ itself, so the repaint after it shows the button released.
        Pulse();
        Repaint();
    }
    bool Enabled() const override { return enabled_ != 0; }
    bool Animated() const override { return animation_; }
    void StartHoverFade() override {
        animatedColor_ = LightenColor(buttonColor_, 95);  // the first step's shade, at once
        // The first 95 must match the shade set above. The fade ends at 60, which is the same
        // percentage as the light shade in OnDraw, so it settles on the colour given there.
        StartFade(15, 95, 60);
    }

    // The focus lost while the button is held down ends the pulse that never began: 0 goes out alone.
    void OnFocus(bool gained) override {
        if (gained || enabled_ == 0 || !pressed_) return;
        // With pressed_ cleared, a mouse release that comes later is ignored by OnLeftUp and
        // starts no pulse.
        pressed_ = false;
        hover_ = false;
        SetState(0);
        Send(0);
        Repaint();
    }

private:
    void OnCreate() override {
        CreateButton(QStringLiteral("Кнопка без фиксации"), 100, 30, "Импульс", "На выходе управляющий сигнал");
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // A field is exchanged only if both versions know it: at 0x10000 that is the caption
        // alone, and from 0x10001 also the face colour, text size, text style and enabled flag.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) px.Exchange(QStringLiteral("Название"), caption_, QStringLiteral("Кнопка"));
        if (version >= 0x10001) {
            // The colour is exchanged through a signed copy and written back, since the field is
            // unsigned. The default 13816530 is 0xD2D2D2.
            auto face = static_cast<std::int32_t>(faceColor_);
            px.Exchange(QStringLiteral("Цвет Фона во включенном состоянии"), face, 13816530);
            faceColor_ = static_cast<std::uint32_t>(face);
            px.Exchange(QStringLiteral("Размер шрифта"), textSize_, 12);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleRegular"));
            bool enabled = enabled_ != 0;
            px.Exchange(QStringLiteral("Доступность"), enabled, true);
            // Just a change of truth is written back. An enabled_ of -1 loaded as true stays -1,
            // and does not turn into 1.
            if (enabled != (enabled_ != 0)) enabled_ = enabled ? 1 : 0;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // A "setStatus" from the peer only records the level; nothing is sent or repainted.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOutput && in.label == u"setStatus") {
            // Written ahead of SetState, so that SetState finds no difference and goes straight to
            // recording. This way the level is also taken while the button is disabled, when
            // SetState would refuse it.
            state_ = NonZero(in) ? 1 : 0;
            SetState(state_);
        }
        CJovBasicOle::RefreshData(in);
    }

    // The state changes only while enabled; pin 1 records it in any case.
    void SetState(std::int32_t value) {
        // The number is cut to 16 bits before it is compared and stored. On a disabled button with
        // level 0, SetState(1) leaves 0 in place, and 0 is what gets recorded.
        if (enabled_ != 0 && static_cast<std::int16_t>(value) != state_) {
            state_ = static_cast<std::int16_t>(value);
            Repaint();
        }
        Record(state_);
        SetModifiedFlag();
    }

    // On an enabled button each level is recorded before it is sent, so a receiver that reads the
    // status on getting the 1 finds 1. On a disabled one the level does not move, yet 1 and 0
    // still go out.
    void Pulse() {
        SetState(1);
        SetFocus();
        Send(1);
        // Dropped before the level goes back to 0, so that the repaint SetState asks for already
        // shows the released face.
        pressed_ = false;
        SetState(0);
        Send(0);
    }

    // Each step starts again from buttonColor_, so a colour put during the fade is picked up at
    // the next step.
    void OnFadeStep(int percent) override { animatedColor_ = LightenColor(buttonColor_, percent); }

    std::uint32_t faceColor_ = 0;
    QString caption_ = QStringLiteral("Кнопка");
    std::int32_t state_ = 0;
    // Holds the raw number of the put, such as 1 or -1; every test of it is therefore against 0.
    std::int32_t enabled_ = 1;
    std::uint32_t buttonColor_ = 0xE1D646;
    std::uint32_t animatedColor_ = 0xD2D2D2;
    bool animation_ = true;
};

JOV_COMPONENT(CJovStdNewPushCtrl, {.progId = "JOV.StdPush.1",
                                   .name = "Кнопка Windows",
                                   .group = jov::Group::Control,
                                   .icon = "⏺",
                                   .inOperate = true,
                                   .help = "Кнопка без фиксации: при нажатии отправляет импульс 1, затем 0",
                                   .classId = "{729E7615-9A65-4B1D-A6E5-C9B9786CEF3C}"})
