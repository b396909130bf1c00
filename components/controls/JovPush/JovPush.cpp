// Latching button: each click switches it between off (0) and on (1) and sends the new state; the state stays until
// the next click, a script, a "setStatus" from the linked peer or the loss of the focus. An optional fade lightens
// the face when the mouse comes over it and after each click.
#include "components/controls/common/button.h"

#include <QPainter>

using namespace jov::controls;

// State changes come together in Press: a click through OnLeftUp, a script through Press or
// SetStatus, and a peer's "setStatus" through RefreshData and SetStatus. Press records the state
// and, when its conditions hold, repaints, sends and tells the host. OnFocus is the exception, as
// it clears state_ and records it without Press. The fade runs beside this: StartHoverFade fixes
// the base colour, OnFadeStep computes each shade, and OnDraw hands everything to the face as one
// snapshot.
class CJovPushCtrl final : public CJovCaptionButtonCtrl {
public:
    static void Describe(tv::Members<CJovPushCtrl>& m) {
        using C = CJovPushCtrl;
        // The members with Russian names also carry a Latin alias, so scripts can use either.
        // AnimationEnable and AboutBox have Latin names already and need none.
        m.Method(1, "Нажатие", "Переключить кнопку в состояние 1 или 0 и отправить его", &C::Press).Alias("Press");
        m.Property(2, "Статус", "Состояние кнопки: включена или выключена", &C::GetStatus, &C::SetStatus)
            .Alias("status");
        m.Property(3, "Размер текста надписей", "Размер надписей в пунктах", &C::GetTextSize, &C::SetTextSize)
            .Alias("TextSize");
        m.Property(4, "Стиль текста надписей", "Начертание надписей, например FontStyleBold", &C::GetTextStyle,
                   &C::SetTextStyle)
            .Alias("TextStyle");
        m.Property(5, "Цвет во включенном состоянии", "Цвет кнопки во включенном состоянии", &C::GetOnBackColor,
                   &C::SetOnBackColor)
            .Alias("OnBackColor");
        m.Property(6, "Цвет в выключенном состоянии", "Цвет кнопки в выключенном состоянии", &C::GetOffBackColor,
                   &C::SetOffBackColor)
            .Alias("OffBackColor");
        m.Property(7, "Доступность", "Кнопка доступна оператору", &C::GetEnable, &C::SetEnable).Alias("Enable");
        m.Property(8, "Текст во включенном состоянии", "Надпись во включенном состоянии", &C::GetOnCaption,
                   &C::SetOnCaption)
            .Alias("OnCaption");
        m.Property(9, "Текст в выключенном состоянии", "Надпись в выключенном состоянии", &C::GetOffCaption,
                   &C::SetOffCaption)
            .Alias("OffCaption");
        m.Property(10, "AnimationEnable", "Плавная смена цвета при наведении и нажатии", &C::GetAnimationEnable,
                   &C::SetAnimationEnable);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovPushCtrl() : CJovCaptionButtonCtrl(0) {}

    // The one place that sends: the state is taken as given; an enabled operator twin of a running project sends
    // it (as 1 or 0) and tells the host.
    void Press(std::int32_t value) {
        // The number is kept as it comes, and 1 alone counts as on when sending and drawing.
        // Press(2) stores and records 2, but sends 0 and is drawn as off.
        state_ = value;
        Record(state_);
        // The state is recorded before this check, so a disabled button, or one outside a run,
        // still keeps the new state; just the repaint, the sending and the message are left out.
        if (!enabled_ || !IsOperatorInstance() || !RunFlag()) return;
        Repaint();
        Send(value == 1 ? 1 : 0);
        // The host gets tab-separated fields: the caption, the words method, Press and long, and
        // the value. It is the value as given, not the 1 or 0 that was sent.
        FireMessageFromComponent(QStringLiteral("%1\tmethod\tPress\tlong\t%2").arg(CaptionText()).arg(value),
                                 static_cast<std::int32_t>(Handle()));
    }

    // On reads back as raw 1, not as the -1 of VARIANT_TRUE, so callers do better to test for
    // non-zero than to compare with -1.
    tv::VBool GetStatus() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(state_)); }
    void SetStatus(tv::VBool v) {
        // The flag has to become exactly 1 here. A script's True arrives as raw -1, and Press
        // would send 0 for it, since it compares with 1.
        state_ = v.raw != 0 ? 1 : 0;
        if (enabled_) Press(state_);
        Repaint();
        // This matters for a disabled button, where Press was not called and nothing has recorded
        // the state yet. After Press it just repeats the same record.
        Record(state_);
        SetModifiedFlag();
    }
    std::int32_t GetOnBackColor() const { return static_cast<std::int32_t>(onColor_); }
    void SetOnBackColor(std::int32_t v) {
        // Colours travel through the properties as signed 32-bit numbers and are held unsigned;
        // the casts both ways keep the bits.
        onColor_ = static_cast<std::uint32_t>(v);
        Changed();
    }
    std::int32_t GetOffBackColor() const { return static_cast<std::int32_t>(offColor_); }
    void SetOffBackColor(std::int32_t v) {
        offColor_ = static_cast<std::uint32_t>(v);
        Changed();
    }
    tv::VBool GetEnable() const { return tv::VBool(enabled_); }
    void SetEnable(tv::VBool v) {
        enabled_ = v.raw != 0;
        // The hover is dropped with the change, so that a button enabled again is not drawn as lit
        // from a pointer that may have left long ago.
        hover_ = false;
        Changed();
    }
    QString GetOnCaption() const { return onCaption_; }
    void SetOnCaption(QString v) {
        onCaption_ = std::move(v);
        Changed();
    }
    QString GetOffCaption() const { return offCaption_; }
    void SetOffCaption(QString v) {
        offCaption_ = std::move(v);
        Changed();
    }
    tv::VBool GetAnimationEnable() const { return tv::VBool(animation_); }
    void SetAnimationEnable(tv::VBool v) {
        animation_ = v.raw != 0;
        SetModifiedFlag();
    }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        // Nothing is painted in any instance other than the operator's.
        if (!IsOperatorInstance()) return;
        const LatchingState look{.background = Background(),
                                 .enabled = enabled_,
                                 .on = state_ == 1,
                                 .pressed = pressed_,
                                 .hover = hover_,
                                 .animation = animation_,
                                 .onColor = onColor_,
                                 .offColor = offColor_,
                                 .animatedColor = animatedColor_,
                                 .onCaption = onCaption_,
                                 .offCaption = offCaption_,
                                 .textSize = textSize_,
                                 .style = TextStyleCode()};
        DrawFace(painter, bounds, LatchingFace(look, bounds, faceRect_));
    }

    void OnLeftDown() override {
        // The press is noted on a disabled button too, which lets OnLeftUp pass its first check
        // there; it then skips Press but still starts the fade.
        pressed_ = true;
        if (enabled_) Repaint();
    }
    // The fade starts also on a disabled button, where it shows nothing.
    void OnLeftUp() override {
        // A release counts only after a press seen here. One that follows a loss of focus is
        // ignored, because OnFocus has cleared pressed_.
        if (!pressed_) return;
        // Cleared ahead of Press, so that the repaint Press asks for shows the button released.
        pressed_ = false;
        // From 0 the click goes to 1, and from any other number, including one a script passed to
        // Press, back to 0.
        if (enabled_) Press(state_ == 0 ? 1 : 0);
        // The fade must come after Press, since it takes its colour from state_. A click that
        // switches the button on therefore fades down to onColor_, not to offColor_.
        animation_ ? StartHoverFade() : Repaint();
        Repaint();
    }
    bool Enabled() const override { return enabled_; }
    bool Animated() const override { return animation_; }

    // Losing the focus switches the button off without telling anyone: peers keep the last state they were sent,
    // as stored screens expect.
    void OnFocus(bool gained) override {
        if (gained) return;
        pressed_ = false;
        hover_ = false;
        Repaint();
        state_ = 0;
        Record(state_);
    }

private:
    void OnCreate() override {
        CreateButton(QStringLiteral("Кнопка с фиксацией"), 100, 30, "Вкл\\Выкл", "На выходе управляющий сигнал");
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The lower of the two versions decides which fields are exchanged. With 0x10001 the two
        // captions are, while text size, text style and the enabled flag keep their current
        // values, as they need 0x10002.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) {
            px.Exchange(QStringLiteral("Текст во включенном состоянии"), onCaption_, QStringLiteral("Вкл"));
            px.Exchange(QStringLiteral("Текст в выключенном состоянии"), offCaption_, QStringLiteral("Выкл"));
        }
        if (version >= 0x10002) {
            px.Exchange(QStringLiteral("Размер шрифта"), textSize_, 12);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleRegular"));
            px.Exchange(QStringLiteral("Доступность"), enabled_, true);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // The peer's order counts during a run and takes the same way as a script's put, so an
        // enabled button sends the state out again. The base class gets the arrival in every case.
        if (in.pin == kOutput && RunFlag() && in.label == u"setStatus") SetStatus(tv::VBool(NonZero(in)));
        CJovBasicOle::RefreshData(in);
    }

    // The fade from 30 per cent lighter down to the plain colour of the state the button is in as it starts.
    void StartHoverFade() override {
        fadeFrom_ = state_ != 0 ? onColor_ : offColor_;
        animatedColor_ = LightenColor(fadeFrom_, 30);  // what the first step shows, also to a paint before it
        // The start of 30 must stay equal to the percentage used for animatedColor_ above, or the
        // first paint and the first step would show different shades.
        StartFade(20, 30, 0);
    }
    // Each shade is computed from the fixed base colour and not from the last shade, so rounding
    // does not add up, and a state change in mid-fade does not switch the colour.
    void OnFadeStep(int percent) override { animatedColor_ = LightenColor(fadeFrom_, percent); }

    QString offCaption_ = QStringLiteral("Выкл");
    QString onCaption_ = QStringLiteral("Вкл");
    std::uint32_t onColor_ = 0x00FF00;
    std::uint32_t offColor_ = 0x0000FF;
    // Holds 0 or 1 after a click, a SetStatus or a loss of focus, but any number after a direct
    // Press.
    std::int32_t state_ = 0;
    bool enabled_ = true;
    std::uint32_t animatedColor_ = 0;
    // Set by StartHoverFade and read by OnFadeStep; the 0 here has no meaning until a fade has
    // begun.
    std::uint32_t fadeFrom_ = 0;
    bool animation_ = false;
    QRect faceRect_;
};

JOV_COMPONENT(CJovPushCtrl, {.progId = "JOV.Push.1",
                             .name = "Кнопка с фиксацией",
                             .group = jov::Group::Control,
                             .icon = "⏻",
                             .inOperate = true,
                             .help = "Кнопка, которая при каждом нажатии переключается между 0 и 1 и отправляет "
                                     "новое состояние",
                             .classId = "{DAFACB6C-C9D6-48AA-90B6-B93706864266}",
                             .compInfoProgId = "JOV.JovPush.1"})
