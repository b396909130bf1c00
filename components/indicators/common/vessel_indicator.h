// The vessel indicators, thermometer and flask: one number as a liquid level beside a graduated scale. A new value
// either sets the level at once or moves it there in 200 steps of 5 ms, paced by a window timer that stops when the
// level arrives (or the window closes).
#pragma once

#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/indicators/common/vessel_face.h"
#include "platform/files/numbers.h"
#include "platform/window/clock.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace jov::indicators {

struct VesselSpec {
    Vessel vessel;
    const char* caption;
    int operatorWidth, operatorHeight;
    std::uint32_t liquidUp, liquidDown;  // COLORREF defaults
};

class CVesselIndicatorCtrl : public CJovBasicOle {
public:
    // The members both vessels have; each adds its animation flag (and the thermometer its unit text) as 16 and 17.
    // Six members answer at the dispatch interface to Russian names; the type information and so the project file
    // name them by their second names.
    template <class T>
    static void Describe(tv::Members<T>& m) {
        using C = CVesselIndicatorCtrl;
        m.Property(1, "Размер текста надписей", "Размер текста надписей, пт (не меньше 5)", &C::GetTextSize,
                   &C::SetTextSize)
            .Alias("TextSize");
        m.Property(2, "Стиль текста надписей", "Стиль текста надписей", &C::GetTextStyle, &C::SetTextStyle)
            .Alias("TextStyle");
        m.Property(3, "TextColor", "Цвет текста надписей", &C::GetTextColor, &C::SetTextColor);
        m.Property(4, "Текущее значение", "Текущее значение", &C::GetValue, &C::SetValue).Alias("CurrentValue");
        m.Property(5, "Начальное значение", "Значение внизу шкалы", &C::GetFrom, &C::SetFrom).Alias("DigitFrom");
        m.Property(6, "Конечное значение", "Значение вверху шкалы", &C::GetTo, &C::SetTo).Alias("DigitTo");
        m.Property(7, "Точность", "Точность надписей: 1, 0.1 ... 0.000001", &C::GetAccuracy, &C::SetAccuracy)
            .Alias("Accuracy");
        m.Property(8, "LinearsUnderline", "Линия вдоль шкалы", &C::GetUnderline, &C::SetUnderline);
        m.Property(9, "LinearVisible", "Показывать шкалу", &C::GetScaleVisible, &C::SetScaleVisible);
        m.Property(10, "LinearOrientation", "Сторона шкалы: left или right", &C::GetOrientation, &C::SetOrientation);
        m.Property(11, "BackColorUp", "Первый цвет стекла", &C::GetGlassUp, &C::SetGlassUp);
        m.Property(12, "BackColorDown", "Второй цвет стекла", &C::GetGlassDown, &C::SetGlassDown);
        m.Property(13, "LiquidUpColor", "Первый цвет жидкости", &C::GetLiquidUp, &C::SetLiquidUp);
        m.Property(14, "LiquidDownColor", "Второй цвет жидкости", &C::GetLiquidDown, &C::SetLiquidDown);
        m.Property(15, "Enabled", "Активность индикатора", &C::GetEnabled, &C::SetEnabled);
    }

    std::int16_t GetTextSize() const { return static_cast<std::int16_t>(look_.textSize); }
    void SetTextSize(std::int16_t v) { Repaint(look_.textSize, std::max<std::int32_t>(v, 5)); }
    QString GetTextStyle() const { return look_.textStyle; }
    void SetTextStyle(QString v) { Repaint(look_.textStyle, std::move(v)); }
    std::int32_t GetTextColor() const { return ColorOf(look_.textColor); }
    void SetTextColor(std::int32_t v) { Repaint(look_.textColor, ArgbOf(v)); }
    std::int32_t GetGlassUp() const { return ColorOf(look_.glassUp); }
    void SetGlassUp(std::int32_t v) { Repaint(look_.glassUp, ArgbOf(v)); }
    std::int32_t GetGlassDown() const { return ColorOf(look_.glassDown); }
    void SetGlassDown(std::int32_t v) { Repaint(look_.glassDown, ArgbOf(v)); }
    std::int32_t GetLiquidUp() const { return ColorOf(look_.liquidUp); }
    void SetLiquidUp(std::int32_t v) { StoreOnly(look_.liquidUp, ArgbOf(v)); }
    std::int32_t GetLiquidDown() const { return ColorOf(look_.liquidDown); }
    void SetLiquidDown(std::int32_t v) { StoreOnly(look_.liquidDown, ArgbOf(v)); }
    tv::VBool GetUnderline() const { return tv::VBool(look_.underline); }
    void SetUnderline(tv::VBool v) {
        look_.underline = v.raw != 0;
        Invalidate();
        SetModifiedFlag();
    }
    tv::VBool GetScaleVisible() const { return tv::VBool(look_.scaleVisible); }
    void SetScaleVisible(tv::VBool v) { Repaint(look_.scaleVisible, v.raw != 0); }
    tv::VBool GetEnabled() const { return tv::VBool(look_.enabled); }
    void SetEnabled(tv::VBool v) { Repaint(look_.enabled, v.raw != 0); }
    QString GetOrientation() const { return look_.scaleLeft ? QStringLiteral("left") : QStringLiteral("right"); }
    void SetOrientation(QString v) {
        look_.scaleLeft = v == u"left";
        Invalidate();
        SetModifiedFlag();
    }
    QString GetAccuracy() const { return kAccuracies[static_cast<std::size_t>(std::clamp(look_.precision, 0, 6))]; }
    void SetAccuracy(QString v) {
        const auto* found = std::find(kAccuracies.begin(), kAccuracies.end(), v);
        if (found != kAccuracies.end()) look_.precision = static_cast<std::int32_t>(found - kAccuracies.begin());
        Invalidate();
        SetModifiedFlag();
    }

    float GetValue() const { return animation_ ? target_ : shown_; }
    void SetValue(float v) {
        // A NaN has no level: nothing changes.
        if (!std::isnan(v)) {
            v = Clamped(v);
            if (spec_.vessel == Vessel::Flask) {
                SetAtOnce(v);
            } else if (!tv::WithinTolerance<double>(shown_, v)) {
                if (animation_ && !firstSet_) {
                    target_ = v;
                    StartAnimation();
                } else {
                    SetAtOnce(v);
                    firstSet_ = false;
                }
            }
        }
        SetModifiedFlag();
    }
    float GetFrom() const { return look_.from; }
    void SetFrom(float v) { SetEnd(look_.from, v); }
    float GetTo() const { return look_.to; }
    void SetTo(float v) { SetEnd(look_.to, v); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        VesselLook look = look_;
        look.background = ArgbFromColorRef(BaseBackColor());
        face_.Paint(painter, bounds, look, shown_);
    }

protected:
    explicit CVesselIndicatorCtrl(const VesselSpec& spec) : spec_(spec) {
        look_.vessel = spec.vessel;
        look_.textStyle = QStringLiteral("FontStyleItalic");
        look_.glassUp = ArgbFromColorRef(0x000000);
        look_.glassDown = ArgbFromColorRef(0x808080);
        look_.liquidUp = ArgbFromColorRef(spec.liquidUp);
        look_.liquidDown = ArgbFromColorRef(spec.liquidDown);
        look_.textColor = ArgbFromColorRef(0x000000);
        look_.unit = spec.vessel == Vessel::Thermometer ? QStringLiteral("°C") : QString();
    }

    // The animation flag (16 on the flask, 17 on the thermometer) and the thermometer's unit text (16).
    tv::VBool GetAnimation() const { return tv::VBool(animation_); }
    void SetAnimation(tv::VBool v) {
        animation_ = v.raw != 0;
        SetModifiedFlag();
    }
    QString GetUnit() const { return look_.unit; }
    void SetUnit(QString v) { StoreOnly(look_.unit, std::move(v)); }

private:
    enum Pin { kInput = 1 };
    static constexpr std::uint32_t kAnimationTimer = 1;
    static constexpr tv::Clock::Ms kStepMs = 5;
    static constexpr int kSteps = 200;
    static constexpr int kJumpRows = 10;  // the thermometer jumps over at most this many rows
    static inline const std::array<QString, 7> kAccuracies{
        QStringLiteral("1"),      QStringLiteral("0.1"),     QStringLiteral("0.01"),    QStringLiteral("0.001"),
        QStringLiteral("0.0001"), QStringLiteral("0.00001"), QStringLiteral("0.000001")};

    void OnCreate() override {
        SetNumberedCaption(QString::fromUtf8(spec_.caption));
        ApplyStandardSize(115, 45, spec_.operatorWidth, spec_.operatorHeight, true);
        AddPin(Input(kInput, PinType::IN_SIGNAL, "Вкл\\Выкл", "На выходе управляющий сигнал")
                   .Kind(kind::kFloat)
                   .Flags(true, true));
        AddPropertyManagerPin();
    }

    // Only the base properties: the host keeps the others in the project by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Whatever the kind, the bits are a float; a NaN is ignored.
        if (in.pin == kInput && look_.enabled && !std::isnan(in.AsFloat())) {
            target_ = Clamped(in.AsFloat());
            if (animation_)
                StartAnimation();
            else
                SetValue(target_);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnClose() override {
        KillTimer(kAnimationTimer);
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kAnimationTimer) return CJovBasicOle::OnTimer(id);
        // The step follows the clock, so a late timer does not stretch the move.
        step_ = std::max(step_ + 1, static_cast<int>((tv::Clock::Now() - moveStart_) / kStepMs));
        const double f = static_cast<double>(std::min(step_, kSteps) * kStepMs) / 1000.0;
        const int row = step_ >= kSteps ? toRow_ : static_cast<int>(std::floor(fromRow_ + f * (toRow_ - fromRow_)));
        shown_ = static_cast<float>(layout_.ValueAt(row));
        Invalidate();
        if (row == toRow_) KillTimer(kAnimationTimer);
    }

    void StartAnimation() {
        const tv::Rect r = WindowRect();
        layout_ = LayOutVessel(look_, r.Width(), r.Height());
        toRow_ = layout_.Row(target_);
        fromRow_ = layout_.Row(shown_);
        if (spec_.vessel == Vessel::Thermometer && std::abs(fromRow_ - toRow_) <= kJumpRows) {
            KillTimer(kAnimationTimer);
            shown_ = static_cast<float>(layout_.ValueAt(toRow_));
            Invalidate();
            return;
        }
        // Only the operator instance is seen; the scheme instance's level goes straight to the row.
        if (!IsOperatorInstance()) {
            shown_ = static_cast<float>(layout_.ValueAt(toRow_));
            return;
        }
        step_ = 0;
        moveStart_ = tv::Clock::Now();
        SetTimer(kAnimationTimer, kStepMs);
    }

    void SetAtOnce(float v) {
        KillTimer(kAnimationTimer);
        shown_ = target_ = v;
        Invalidate();
    }

    void SetEnd(float& end, float v) {
        // An end must be a number: the scale maps every value through both.
        if (std::isfinite(v) && !(spec_.vessel == Vessel::Thermometer && tv::WithinTolerance<double>(end, v))) {
            end = v;
            SetValue(shown_);
            Invalidate();
        }
        SetModifiedFlag();
    }

    float Clamped(float v) const {
        return std::clamp(v, std::min(look_.from, look_.to), std::max(look_.from, look_.to));
    }

    static std::int32_t ColorOf(QRgb argb) { return static_cast<std::int32_t>(ColorRefFromArgb(argb)); }
    static QRgb ArgbOf(std::int32_t colorRef) { return ArgbFromColorRef(static_cast<std::uint32_t>(colorRef)); }

    template <class T>
    void Repaint(T& field, T value) {
        if (!(field == value)) {
            field = std::move(value);
            Invalidate();
        }
        SetModifiedFlag();
    }
    template <class T>
    void StoreOnly(T& field, T value) {
        field = std::move(value);
        SetModifiedFlag();
    }

    const VesselSpec& spec_;
    VesselFace face_;
    VesselLook look_;
    float target_ = 5.0f;
    float shown_ = 5.0f;
    bool firstSet_ = true;  // the thermometer shows its first CurrentValue at once
    bool animation_ = true;
    // The move under way, in rows of the layout it started on.
    VesselLayout layout_;
    int fromRow_ = 0, toRow_ = 0;
    int step_ = 0;
    tv::Clock::Ms moveStart_ = 0;
};

}  // namespace jov::indicators
