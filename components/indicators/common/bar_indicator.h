// The bar indicators: one number as a filled bar with an optional percent text, horizontal or vertical. A new value
// either repaints at once or slides the bar from its drawn length to the new one in 200 steps of 5 ms, paced by a
// window timer that stops when the bar arrives (or the window closes).
#pragma once

#include "base/component.h"
#include "components/indicators/common/bar_face.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"
#include "platform/window/clock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <span>

namespace jov::indicators {

// Turns incoming numbers into a bar length and moves the bar there. A value from the pin or the
// property is limited to the maximum, converted to a percentage by UpdatePercent and passed to
// Show, which either asks for a repaint or starts a slide. The timer then moves drawn_ towards the
// target, and OnDraw hands that length to BarFace together with a look assembled from the
// properties. The percentage has to be brought up to date before Show, which computes its target
// from it. The spec supplies what differs between the horizontal and the vertical control.
struct BarSpec {
    BarAxis axis;
    const char* caption;
    int operatorWidth, operatorHeight;
    std::span<const char* const> styleNames;  // by style index
};

class CBarIndicatorCtrl : public CJovBasicOle {
public:
    // The project stores these values by property name, so the spelling of a name is part of the
    // saved data and has to stay as it is.
    template <class T>
    static void Describe(tv::Members<T>& m) {
        using C = CBarIndicatorCtrl;
        m.Property(1, "maxValue", "Максимальное значение шкалы (не меньше 1)", &C::GetMax, &C::SetMax);
        m.Property(2, "currValue", "Текущее значение", &C::GetValue, &C::SetValue);
        m.Property(3, "fillColorUp", "Первый цвет заполнения", &C::GetFillUp, &C::SetFillUp);
        m.Property(4, "fillColorDown", "Второй цвет заполнения", &C::GetFillDown, &C::SetFillDown);
        m.Property(5, "backColorUp", "Первый цвет желоба", &C::GetTroughUp, &C::SetTroughUp);
        m.Property(6, "backColorDown", "Второй цвет желоба", &C::GetTroughDown, &C::SetTroughDown);
        m.Property(7, "FrameVisible", "Показывать рамку", &C::GetFrame, &C::SetFrame);
        m.Property(8, "ProcentVisible", "Показывать процент заполнения", &C::GetPercentVisible, &C::SetPercentVisible);
        m.Property(9, "Style", "Стиль заполнения", &C::GetStyle, &C::SetStyle);
        m.Property(10, "AnimationEnable", "Плавное движение к новому значению", &C::GetAnimation, &C::SetAnimation);
        m.Property(11, "Enable", "Активность индикатора", &C::GetEnable, &C::SetEnable);
        m.Property(12, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
    }

    float GetMax() const { return max_; }
    void SetMax(float v) {
        if (!std::isnan(v)) {
            // A maximum of at least 1 keeps the division in UpdatePercent away from zero. NaN
            // leaves the old maximum in place.
            max_ = v <= 1.0f ? 1.0f : v;
            UpdatePercent();
            Invalidate();
        }
        SetModifiedFlag();
    }
    float GetValue() const { return value_; }
    void SetValue(float v) {
        if (!std::isnan(v)) {
            // Only the upper end is limited. A negative value is kept: the bar is then drawn at
            // its shortest and the text shows the negative percentage.
            value_ = std::min(v, max_);
            // Pins are added in OnCreate, and the property can be set while there are none.
            if (!Pins().empty()) StoreFirstPinFloat(HelpString(), value_);
            UpdatePercent();
            Show();
        }
        SetModifiedFlag();
    }
    std::int32_t GetFillUp() const { return ColorOf(look_.fillUp); }
    void SetFillUp(std::int32_t v) { SetColor(look_.fillUp, v); }
    std::int32_t GetFillDown() const { return ColorOf(look_.fillDown); }
    void SetFillDown(std::int32_t v) { SetColor(look_.fillDown, v); }
    std::int32_t GetTroughUp() const { return ColorOf(look_.troughUp); }
    void SetTroughUp(std::int32_t v) { SetColor(look_.troughUp, v); }
    std::int32_t GetTroughDown() const { return ColorOf(look_.troughDown); }
    void SetTroughDown(std::int32_t v) { SetColor(look_.troughDown, v); }
    std::int32_t GetBackColor() const { return ColorOf(look_.background); }
    void SetBackColor(std::int32_t v) { SetColor(look_.background, v); }
    tv::VBool GetFrame() const { return tv::VBool::FromRaw(frame_); }
    void SetFrame(tv::VBool v) { SetFlag(frame_, v); }
    tv::VBool GetPercentVisible() const { return tv::VBool::FromRaw(percentVisible_); }
    void SetPercentVisible(tv::VBool v) { SetFlag(percentVisible_, v); }
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(enable_); }
    void SetEnable(tv::VBool v) { SetFlag(enable_, v); }
    tv::VBool GetAnimation() const { return tv::VBool::FromRaw(animation_); }
    void SetAnimation(tv::VBool v) {
        // No repaint is needed, because the flag is next read when a value arrives or the bar is
        // painted.
        animation_ = v.raw;
        SetModifiedFlag();
    }

    QString GetStyle() const {
        const auto names = spec_.styleNames;
        // An index outside the list falls back to the convex style, so a spec needs at least three
        // style names, listed in the order of the bar_style numbers.
        const auto index = static_cast<std::size_t>(
            style_ >= 0 && style_ < static_cast<int>(names.size()) ? style_ : bar_style::kConvex);
        return QString::fromUtf8(names[index]);
    }
    void SetStyle(QString v) {
        if (v == styleText_) return SetModifiedFlag();
        styleText_ = std::move(v);
        const auto names = spec_.styleNames;
        // A text that matches no name leaves the style as it was, though the text itself is
        // remembered. GetStyle reports the style in use, not that text.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (styleText_ == QString::fromUtf8(names[i])) style_ = static_cast<std::int32_t>(i);
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const float full = FullLength();
        // Without animation the length is worked out afresh at each paint. With it, drawn_ belongs
        // to the timer, except for the first paint after a change of size.
        if (animation_ == 0 || resized_) {
            drawn_ = full * percent_ / 100;
            resized_ = false;
        }
        const float shortest = BarMinimumLength(style_);
        // The raised length is stored, so a slide that starts later sets out from what is on the
        // screen.
        const bool atMinimum = !(drawn_ >= shortest);  // NaN counts as the minimum too
        if (atMinimum) drawn_ = shortest;

        std::optional<QString> text;
        if (percentVisible_ != 0) {
            // While sliding, the text follows the bar: 98 of 196 pixels reads 50.0 %. At the
            // minimum length the pixels would mislead, so the real percentage is shown. A value of
            // 3 out of 100 on that bar is 5.88 pixels, drawn as 10, and reads 3.0 % rather than
            // 5.1 %.
            const double shown = atMinimum || full <= 0 ? percent_ : drawn_ * 100.0 / full;
            text = tv::FormatFixed(shown, 1) + QStringLiteral(" %");
        }
        BarLook look = look_;
        look.axis = spec_.axis;
        look.style = std::clamp(style_, 0, static_cast<int>(spec_.styleNames.size()) - 1);
        look.frame = frame_ != 0;
        look.enabled = enable_ != 0;
        face_.Paint(painter, bounds, look, drawn_, text);
    }

protected:
    // The spec is kept by reference, so the deriving class must pass one that outlives the
    // control.
    explicit CBarIndicatorCtrl(const BarSpec& spec) : spec_(spec) {}

private:
    enum Pin { kInput = 1 };
    static constexpr std::uint32_t kAnimationTimer = 1;
    // 200 steps of 5 ms make a slide of one second. OnTimer divides by 1000 on that basis, so it
    // must change together with these two constants.
    static constexpr tv::Clock::Ms kStepMs = 5;
    static constexpr int kSteps = 200;

    void OnCreate() override {
        SetQueOnRun(3);
        SetNumberedCaption(QString::fromUtf8(spec_.caption));
        ApplyStandardSize(115, 45, spec_.operatorWidth, spec_.operatorHeight, true);
        AddPin(Input(kInput, PinType::IN_SIGNAL, "Число", "Данные для отображения")
                   .Kind(kind::kFloat)
                   .Flags(false, false));
        AddPropertyManagerPin();
    }

    // Only the base properties: the host keeps the others in the project by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // A NaN has no place on the bar and is ignored.
        if (in.pin == kInput && in.kind == kind::kFloat && enable_ != 0 && !std::isnan(in.AsFloat())) {
            value_ = in.AsFloat();
            // The pin receives the number as it arrived, before it is limited to the maximum.
            // SetValue stores the limited one.
            StoreFirstPinFloat(in.label, value_);
            value_ = std::min(value_, max_);
            UpdatePercent();
            Show();
        }
        // The base class sees every arrival, including those the bar ignores because it is
        // disabled or the data does not fit.
        CJovBasicOle::RefreshData(in);
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        if (!IsOperatorInstance()) return;
        // A slide under way aims at a length of the old size; the next paint shows the exact length instead.
        KillTimer(kAnimationTimer);
        resized_ = true;
        Invalidate();
    }

    void OnClose() override {
        // Stopped before the base class closes, so that no further step is asked for during the
        // closing.
        KillTimer(kAnimationTimer);
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kAnimationTimer) return CJovBasicOle::OnTimer(id);
        // The step follows the clock, so a late timer does not stretch the slide.
        step_ = std::max(step_ + 1, static_cast<int>((tv::Clock::Now() - slideStart_) / kStepMs));
        const float f = static_cast<float>(std::min(step_, kSteps) * kStepMs) / 1000.0f;
        // Computed from the two end points and not added to drawn_, so a length that OnDraw has
        // raised to the minimum does not disturb the slide. Step 50 gives f = 0.25, a quarter of
        // the way.
        drawn_ = from_ + f * (target_ - from_);
        Invalidate();
        if (step_ >= kSteps || tv::WithinTolerance(drawn_, target_)) KillTimer(kAnimationTimer);
    }

    // A new value: slid to, or painted at once.
    void Show() {
        // An instance that is not on the operator's screen paints no bar, so it needs no timer.
        if (animation_ == 0 || !IsOperatorInstance()) return Invalidate();
        // A value that arrives during a slide starts a new one from the length reached so far, so
        // the bar does not jump. The step and the start time are reset together because OnTimer
        // derives its position from both.
        from_ = drawn_;
        target_ = FullLength() * percent_ / 100;
        step_ = 0;
        slideStart_ = tv::Clock::Now();
        SetTimer(kAnimationTimer, kStepMs);
    }

    float FullLength() const {
        // Uses the window's size because Show needs the length outside a paint, where there are no
        // bounds to go by.
        const tv::Rect r = WindowRect();
        return static_cast<float>(BarFullLength(spec_.axis, style_, r.Width(), r.Height()));
    }

    // Must follow each change of value_ or max_. A value of 0.5 with a maximum of 2 gives 25.
    void UpdatePercent() { percent_ = value_ * 100 / max_; }

    static std::int32_t ColorOf(QRgb argb) { return static_cast<std::int32_t>(ColorRefFromArgb(argb)); }

    void SetColor(QRgb& field, std::int32_t colorRef) {
        const QRgb argb = ArgbFromColorRef(static_cast<std::uint32_t>(colorRef));
        // The modified flag is set even for an unchanged colour; only the repaint is saved.
        if (argb != field) {
            field = argb;
            Invalidate();
        }
        SetModifiedFlag();
    }

    void SetFlag(std::int16_t& field, tv::VBool v) {
        if (v.raw != field) {
            field = v.raw;
            Invalidate();
        }
        SetModifiedFlag();
    }

    const BarSpec& spec_;
    BarFace face_;
    // Only the colours live here. OnDraw fills in the axis, style, frame and enabled state on a
    // copy, from the spec and the fields below.
    BarLook look_{.fillUp = ArgbFromColorRef(0xE8A200),
                  .fillDown = ArgbFromColorRef(0xFFFFFF),
                  .troughUp = ArgbFromColorRef(0x000000),
                  .troughDown = ArgbFromColorRef(0xC0C0C0),
                  .background = ArgbFromColorRef(0xFFFFFF)};
    float value_ = 0;
    float max_ = 1.0f;
    float percent_ = 0;
    std::int16_t frame_ = 0;
    std::int16_t percentVisible_ = 0;
    std::int32_t style_ = bar_style::kConvex;
    QString styleText_;
    // The flags hold raw 16-bit automation booleans, where true is -1. The code compares them with
    // 0, so any other value counts as true.
    std::int16_t animation_ = -1;
    std::int16_t enable_ = -1;
    float drawn_ = 0;       // the bar's length in pixels as last painted or slid to
    bool resized_ = false;  // the next paint takes the exact length
    // The slide under way.
    float from_ = 0, target_ = 0;
    int step_ = 0;
    tv::Clock::Ms slideStart_ = 0;
};

}  // namespace jov::indicators
