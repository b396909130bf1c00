// What the two sliders share in behaviour: their settings, the layout along and across the track, the thumb dragged
// by the mouse, the arrow buttons' pressed state and the one output pin. The horizontal and the vertical slider add
// their own steps and repeats; the operator twin draws and takes the mouse.
#pragma once

#include "base/component.h"
#include "components/controls/common/slider_face.h"

#include <limits>

namespace jov::controls {

class CJovSliderCtrl : public CJovBasicOle {
public:
    enum class Orientation { Horizontal, Vertical };

    // What the two sliders' tables say differently.
    struct Texts {
        const char* currentValue;
        const char* from;
        const char* to;
        const char* quantum;
        const char* thumbLength;
        const char* buttonLength;
        const char* trackEdge;  // the names of the track's colours
        const char* trackMiddle;
        const char* orientation;
    };
    // The properties, ids 1 to 25: the first seven under their Russian names with the type library's English ones
    // as second names; the value text (13) and the scale (25) where the slider has them.
    template <class T>
    static void DescribeSlider(tv::Members<T>& m, const Texts& t);

    // The properties both sliders have; the components bind them under their own names.
    std::int16_t GetTextSize() const { return textSize_; }
    void SetTextSize(std::int16_t v);
    QString GetTextStyle() const { return textStyle_; }
    void SetTextStyle(QString v);
    float GetCurrentValue() const { return value_; }
    virtual void SetCurrentValue(float v);
    float GetDigitFrom() const { return from_; }
    virtual void SetDigitFrom(float v);
    float GetDigitTo() const { return to_; }
    virtual void SetDigitTo(float v);
    float GetScrollStep() const { return quantum_; }
    virtual void SetScrollStep(float v);
    QString GetAccuracy() const;
    void SetAccuracy(QString v);
    std::int16_t GetLinearGap() const { return gap_; }
    void SetLinearGap(std::int16_t v) { Changed(gap_ = v); }
    std::int16_t GetLinearsHeight() const { return markLength_; }
    void SetLinearsHeight(std::int16_t v) { Changed(markLength_ = v); }
    tv::VBool GetLinearsUnderline() const { return tv::VBool(underline_); }
    void SetLinearsUnderline(tv::VBool v) { Changed(underline_ = v.raw != 0); }
    std::int16_t GetScrollerWidth() const { return thumbLength_; }
    void SetScrollerWidth(std::int16_t v) { Changed(thumbLength_ = v); }
    std::int16_t GetWidthSideRects() const { return buttonLength_; }
    void SetWidthSideRects(std::int16_t v) { Changed(buttonLength_ = v); }
    std::int32_t GetTextColor() const { return static_cast<std::int32_t>(textColor_); }
    void SetTextColor(std::int32_t v) { Changed(textColor_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetBackColorUp() const { return static_cast<std::int32_t>(trackEdge_); }
    void SetBackColorUp(std::int32_t v) { Changed(trackEdge_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetBackColorDown() const { return static_cast<std::int32_t>(trackMiddle_); }
    void SetBackColorDown(std::int32_t v) { Changed(trackMiddle_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetSideRectsUpColor() const { return static_cast<std::int32_t>(buttonMiddle_); }
    void SetSideRectsUpColor(std::int32_t v) { Changed(buttonMiddle_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetSideRectsDownColor() const { return static_cast<std::int32_t>(buttonEdge_); }
    void SetSideRectsDownColor(std::int32_t v) { Changed(buttonEdge_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetCursorUpColor() const { return static_cast<std::int32_t>(thumbMiddle_); }
    void SetCursorUpColor(std::int32_t v) { Changed(thumbMiddle_ = static_cast<std::uint32_t>(v)); }
    std::int32_t GetCursorDownColor() const { return static_cast<std::int32_t>(thumbEdge_); }
    void SetCursorDownColor(std::int32_t v) { Changed(thumbEdge_ = static_cast<std::uint32_t>(v)); }
    QString GetCursorForm() const;
    void SetCursorForm(QString v);
    tv::VBool GetLinearVisible() const { return tv::VBool(scaleVisible_); }
    void SetLinearVisible(tv::VBool v) { Changed(scaleVisible_ = v.raw != 0); }
    QString GetLinearOrientation() const;
    void SetLinearOrientation(QString v);
    tv::VBool GetEnabled() const { return tv::VBool(enabled_); }
    void SetEnabled(tv::VBool v) { Changed(enabled_ = v.raw != 0); }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    bool TakesFocus() const override { return true; }
    Qt::CursorShape Cursor() const override { return hand_ ? Qt::PointingHandCursor : Qt::ArrowCursor; }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override;
    bool OnMouse(const tv::MouseInput& in) override;
    void OnFocus(bool gained) override;

protected:
    enum Pin { kOutput = 1 };
    enum class Part { Thumb, FirstButton, SecondButton, Track };

    explicit CJovSliderCtrl(Orientation orientation);

    // Pin 1 and the property manager's; the standard sizes are the component's.
    void AddSliderPins();
    void DoPropExchange(tv::PropExchange& px) override;
    void OnClose() override;
    void OnTimer(std::uint32_t id) override;

    // What the two sliders do differently.
    virtual void OnFirstButton() = 0;   // pressed on the left or upper arrow button
    virtual void OnSecondButton() = 0;  // pressed on the right or lower one
    virtual void OnTrackPress() {}
    virtual void OnDoubleClick(int /*along*/, int /*across*/) {}
    virtual void OnWheel(int /*delta*/) {}
    virtual void OnRepeat(std::uint32_t /*timer*/) {}
    virtual void StopRepeats() {}
    // The pressed button came back under the pointer: a paused repeat goes on.
    virtual void OnButtonRegained() {}
    virtual bool Hovering() const { return true; }
    virtual void SetHover(bool) {}
    virtual std::optional<QString> ValueText() const { return std::nullopt; }
    // The track's thickness across, before it is held to at least 5.
    virtual int TrackThickness() const = 0;

    // Layout, along and across the track.
    SliderGeometry Geometry() const;
    SliderAxis Axis() const;
    int ThumbLead() const;  // the thumb's near edge along the track, from the value
    // The part under a point; the thumb lies over the buttons unless `thumbFirst` is false.
    Part PartAt(int along, int across, bool thumbFirst = true) const;
    double Low() const { return std::min(from_, to_); }
    double High() const { return std::max(from_, to_); }
    float Clamped(double v) const;
    // Stores a value, held within the bounds, and sends it on pin 1.
    void SetAndSend(double v);
    // A put value that the bounds of the time held in: a project sets its value before its bounds, so a bound put
    // soon after takes the value as it was put. Any other change of the value forgets it.
    void PutValue(float v);
    void BoundsChanged();
    void Changed() {
        Invalidate();
        SetModifiedFlag();
    }
    template <class T>
    void Changed(const T&) {
        Changed();
    }
    std::uint8_t& AlphaOf(bool first) { return first ? firstAlpha_ : secondAlpha_; }
    void ReleaseButtons();

    const Orientation orientation_;
    std::int16_t textSize_ = 8;
    QString textStyle_ = QStringLiteral("FontStyleItalic");
    float value_ = 0, from_ = 0, to_ = 10, quantum_ = 0;
    std::int32_t accuracy_ = 1;
    std::int16_t gap_ = 4, markLength_ = 7;
    bool underline_ = true;
    std::int16_t thumbLength_ = 20, buttonLength_ = 25;
    std::uint32_t textColor_ = 0, trackEdge_ = 0, trackMiddle_ = 0x808080;
    std::uint32_t buttonMiddle_ = 0xF4, buttonEdge_ = 0x7F, thumbMiddle_ = 0xFFF400, thumbEdge_ = 0xFF7F00;
    ThumbForm form_ = ThumbForm::Arrow;
    bool scaleVisible_ = true;
    bool scaleNear_ = true;  // "Up" or "left"
    bool enabled_ = true;
    bool logarithmic_ = false;

    // The mouse.
    bool held_ = false;
    bool dragging_ = false;
    bool firstPressed_ = false, secondPressed_ = false;
    std::uint8_t firstAlpha_ = 255, secondAlpha_ = 255;
    int pointer_ = 0;  // the pointer's last position along the track
    float put_ = std::numeric_limits<float>::quiet_NaN();
    bool hand_ = false;

private:
    void OnMove(int along, int across);
    void Drag(int along);
    void OnPress(int along, int across);

    SliderFace face_;
};

template <class T>
void CJovSliderCtrl::DescribeSlider(tv::Members<T>& m, const Texts& t) {
    using C = CJovSliderCtrl;
    m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    m.Property(1, "Размер текста надписей", "Размер шрифта подписей шкалы, не меньше 5", &C::GetTextSize,
               &C::SetTextSize)
        .Alias("TextSize");
    m.Property(2, "Стиль текста надписей", "Начертание подписей: FontStyleRegular, FontStyleBold ...", &C::GetTextStyle,
               &C::SetTextStyle)
        .Alias("TextStyle");
    m.Property(3, "Текущее значение", t.currentValue, &C::GetCurrentValue, &C::SetCurrentValue).Alias("CurrentValue");
    m.Property(4, "Начальное значение", t.from, &C::GetDigitFrom, &C::SetDigitFrom).Alias("DigitFrom");
    m.Property(5, "Конечное значение", t.to, &C::GetDigitTo, &C::SetDigitTo).Alias("DigitTo");
    m.Property(6, "Шаг курсора", t.quantum, &C::GetScrollStep, &C::SetScrollStep).Alias("ScrollStep");
    m.Property(7, "Точность", "Точность подписей: 1, 0.1 ... 0.000001", &C::GetAccuracy, &C::SetAccuracy)
        .Alias("Accuracy");
    m.Property(8, "LinearGap", "Зазор между полосой и шкалой, пикселей", &C::GetLinearGap, &C::SetLinearGap);
    m.Property(9, "LinearsHeight", "Длина крупной метки шкалы, пикселей", &C::GetLinearsHeight, &C::SetLinearsHeight);
    m.Property(10, "LinearsUnderline", "Линия основания шкалы", &C::GetLinearsUnderline, &C::SetLinearsUnderline);
    m.Property(11, "ScrollerWidth", t.thumbLength, &C::GetScrollerWidth, &C::SetScrollerWidth);
    m.Property(12, "WidthSideRects", t.buttonLength, &C::GetWidthSideRects, &C::SetWidthSideRects);
    if constexpr (requires { &T::GetCurrentValVisible; })
        m.Property(13, "CurrentValVisible", "Показывать текущее значение текстом", &T::GetCurrentValVisible,
                   &T::SetCurrentValVisible);
    m.Property(14, "TextColor", "Цвет подписей", &C::GetTextColor, &C::SetTextColor);
    m.Property(15, t.trackEdge, "Цвет краёв полосы", &C::GetBackColorUp, &C::SetBackColorUp);
    m.Property(16, t.trackMiddle, "Цвет середины полосы", &C::GetBackColorDown, &C::SetBackColorDown);
    m.Property(17, "SideRectsUpColor", "Цвет середины кнопок со стрелками", &C::GetSideRectsUpColor,
               &C::SetSideRectsUpColor);
    m.Property(18, "SideRectsDownColor", "Цвет краёв кнопок со стрелками", &C::GetSideRectsDownColor,
               &C::SetSideRectsDownColor);
    m.Property(19, "CursorUpColor", "Цвет середины движка", &C::GetCursorUpColor, &C::SetCursorUpColor);
    m.Property(20, "CursorDownColor", "Цвет краёв движка", &C::GetCursorDownColor, &C::SetCursorDownColor);
    m.Property(21, "CursorForm", "Форма движка: Стрелка, Эллипс, Прямоугольник, Треугольник", &C::GetCursorForm,
               &C::SetCursorForm);
    m.Property(22, "LinearVisible", "Показывать шкалу", &C::GetLinearVisible, &C::SetLinearVisible);
    m.Property(23, "LinearOrientation", t.orientation, &C::GetLinearOrientation, &C::SetLinearOrientation);
    m.Property(24, "Enabled", "Доступность: выключенная прокрутка серая и не отвечает мыши", &C::GetEnabled,
               &C::SetEnabled);
    if constexpr (requires { &T::GetScale; })
        m.Property(25, "Scale", "Шкала: Линейный или Логарифмический", &T::GetScale, &T::SetScale);
}

// Alphas of an arrow button: drawn full, or see-through while it is pressed under the pointer.
inline constexpr std::uint8_t kButtonUp = 255, kButtonDown = 100;

}  // namespace jov::controls
