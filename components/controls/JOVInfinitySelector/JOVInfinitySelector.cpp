// Endless selector: a round dial whose cursor the operator drags around the centre without end stops; each movement
// changes a value by a fixed amount per full turn (clockwise up), optionally in fixed steps, and sends it.
#include "components/controls/common/dial_control.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"

#include <QPainter>

#include <cmath>

namespace {

using namespace jov::controls;
using jov::indicators::ArgbFromColorRef;

// In radians, about minus a quarter of the 6.28 that Drag counts as a full turn. angle_ starts
// here, so the cursor stands here until the first drag.
constexpr float kTopAngle = -1.57f;

}  // namespace

// Value and cursor are loosely coupled: a drag turns the change of angle_ into a change of value_,
// while a put of the value leaves angle_ alone. The value, the step accumulator and most settings
// are inherited from CDialCtrl.
class CJOVInfinitySelectorCtrl final : public CDialCtrl {
public:
    // The project file stores these settings under the names given here, so renaming one detaches
    // it from the values in saved projects.
    static void Describe(tv::Members<CJOVInfinitySelectorCtrl>& m) {
        using C = CJOVInfinitySelectorCtrl;
        m.Property(1, "GradientBackColor", "Цвет шкалы селектора", &C::GetDialColor, &C::SetDialColor);
        m.Property(2, "SelectorForm", "Форма селектора: Окружность, Цилиндр или Сфера", &C::GetSelectorForm,
                   &C::SetSelectorForm);
        m.Property(3, "CursorForm", "Форма курсора: Окружность или Треугольник", &C::GetCursorForm, &C::SetCursorForm);
        m.Property(4, "CursorColor", "Цвет курсора", &C::GetCursorColor, &C::SetCursorColor);
        m.Property(5, "CursorStyle", "Заливка курсора: Градиент или С заливкой", &C::GetCursorStyle,
                   &C::SetCursorStyle);
        m.Property(6, "Shade", "Ореол вокруг селектора: Темная, Светлая или Нет", &C::GetShade, &C::SetShade);
        m.Property(7, "LinearVisible", "Показывать риски шкалы", &C::GetLinearVisible, &C::SetLinearVisible);
        m.Property(8, "LinearStyle", "Риски шкалы: Одной длины или Разной длины", &C::GetLinearStyle,
                   &C::SetLinearStyle);
        m.Property(9, "LinearColor", "Цвет рисок шкалы", &C::GetLinearColor, &C::SetLinearColor);
        m.Property(10, "ValueOnLap", "Изменение значения за полный оборот", &C::GetValueOnLap, &C::SetValueOnLap);
        m.Property(11, "CurrentValue", "Текущее значение", &C::GetCurrentValue, &C::SetCurrentValue);
        m.Property(12, "StepMove", "Изменять значение шагами", &C::GetStepMove, &C::SetStepMove);
        m.Property(13, "ValueInStep", "Величина шага (не больше восьмой части оборота)", &C::GetValueInStep,
                   &C::SetValueInStep);
    }

    // With 10 per turn, a step of 0.5 is a twentieth of a turn, 18 degrees of cursor travel; it
    // counts only once StepMove is on.
    CJOVInfinitySelectorCtrl()
        : CDialCtrl({.valueOnLap = 10.0f, .step = 0.5f, .stepMode = false, .tickStyle = kNoTicks}) {}

    QString GetSelectorForm() const {
        if (form_ == kCircleDial) return QStringLiteral("Окружность");
        if (form_ == kSphereDial) return QStringLiteral("Сфера");
        return QStringLiteral("Цилиндр");
    }
    // A name that matches none of the three leaves the form as it was.
    void SetSelectorForm(QString v) {
        if (v == u"Цилиндр") form_ = kCylinderDial;
        if (v == u"Окружность") form_ = kCircleDial;
        if (v == u"Сфера") form_ = kSphereDial;
        Repaint();
    }
    // "Нет" follows the page's colour: the halo then fades into the page.
    QString GetShade() const {
        // shade_ holds a colour, and a value other than the two named ones reads as "Нет"; OnDraw
        // makes the same choice for the halo.
        if (shade_ == kDarkShade) return QStringLiteral("Темная");
        if (shade_ == kLightShade) return QStringLiteral("Светлая");
        return QStringLiteral("Нет");
    }
    // Neither sends nor repaints: the dial shows no value.
    float GetCurrentValue() const { return value_; }
    void SetCurrentValue(float v) {
        // A difference within the tolerance keeps the old value, yet the control is marked
        // modified either way.
        if (tv::BeyondTolerance(value_, v)) value_ = v;
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const bool followsPage = shade_ != kDarkShade && shade_ != kLightShade;
        face_.Paint(painter, bounds,
                    {.background = ArgbFromColorRef(BaseBackColor()),
                     .dial = ArgbFromColorRef(static_cast<std::uint32_t>(dialColor_)),
                     .halo = ArgbFromColorRef(followsPage ? BaseBackColor() : static_cast<std::uint32_t>(shade_)),
                     .cursor = ArgbFromColorRef(static_cast<std::uint32_t>(cursorColor_)),
                     .ticks = ArgbFromColorRef(static_cast<std::uint32_t>(tickColor_)),
                     .form = form_,
                     .cursorForm = cursorForm_,
                     .cursorStyle = cursorStyle_,
                     .ticksVisible = static_cast<bool>(ticksVisible_),
                     .tickStyle = tickStyle_},
                    Geometry());
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Press && in.button == tv::button::kLeft) {
            // Only a press on the cursor itself starts a drag; the right and bottom edges count as
            // outside. A left press elsewhere is still reported as handled.
            const tv::Rect r = Geometry().cursorRect;
            // The pointer stays with the widget while the button is held, as a confined cursor would.
            dragging_ = in.x >= r.left && in.x < r.right && in.y >= r.top && in.y < r.bottom;
            return true;
        }
        // The button is not checked, so letting go of any button ends the drag.
        if (in.type == Type::Release) {
            dragging_ = false;
            return true;
        }
        if (in.type == Type::Move && dragging_) {
            Drag(in.x, in.y);
            return true;
        }
        return false;
    }

private:
    enum Pin { kValue = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Селектор №4"));
        ApplyStandardSize(115, 45, 150, 150, true);
        AddPin(jov::Output(kValue, jov::PinType::OUT_SIGNAL, "Значение", "На выходе управляющий сигнал")
                   .Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    // None of the selector's own settings is in the stream: the host keeps them in its project file by name.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    // Worked out afresh from the size, the cursor's look and angle_ at each call, so drawing, the
    // hit test and the drag centre agree without a cached copy to refresh.
    SelectorGeometry Geometry() const { return GeometryOf(width_, height_, cursorForm_, cursorStyle_, angle_); }

    void Drag(int x, int y) {
        const double c = Geometry().Center();
        // At the centre the pointer has no direction, so the last angle is kept and the next
        // movement is measured from it.
        if (tv::WithinTolerance<double>(x, c) && tv::WithinTolerance<double>(y, c)) return;
        const float previous = angle_;
        angle_ = MouseAngle(x, y, c);
        // The turn since the last movement, the short way round: crossing the dial's bottom, where the angle jumps
        // by a whole turn, continues the count.
        float turn = previous - angle_;
        // A raw turn of 6.20 becomes -0.08, so h is about 0.013 and at 10 per turn the value rises
        // by about 0.13 instead of falling by nearly 10. This relies on less than half a turn
        // between two movements.
        if (turn > 3.14f) turn -= 6.28f;
        if (turn < -3.14f) turn += 6.28f;
        // The sign is turned back, so a growing angle raises the value: from -1.57 to 0, turn is
        // -1.57, h is 0.25 and at 10 per turn the change is 2.5.
        const float h = -turn / 6.28f;
        const float change = valueOnLap_ * h;
        if (!stepMode_) {
            value_ += change;
        } else {
            // Small movements gather here until they are a step away from value_; the value then
            // moves by one step and the rest is dropped. With a step of 0.5, three changes of 0.2
            // give one step and the last 0.1 is lost.
            accumulator_ += change;
            // Until then nothing is sent and no redraw is requested, though angle_ has already
            // moved on. The negated comparison also returns when the difference is not a number.
            if (!(std::fabs(accumulator_ - value_) >= step_)) return;
            if (h > 0) value_ += step_;
            if (h < 0) value_ -= step_;
            accumulator_ = value_;
        }
        if (std::isnan(value_)) return;
        SendValue(kValue, HelpString(), value_);
        Invalidate();
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        Invalidate();
    }

    int form_ = kCircleDial;
    bool dragging_ = false;
    float angle_ = kTopAngle;
    SelectorFace face_;
};

JOV_COMPONENT(CJOVInfinitySelectorCtrl, {.progId = "JOV.InfinitySelectorCtrl.1",
                                         .name = "Селектор",
                                         .group = jov::Group::Control,
                                         .icon = "⟳",
                                         .inOperate = true,
                                         .help = "Бесконечный поворотный селектор: оборот курсора по часовой стрелке "
                                                 "увеличивает значение, против часовой — уменьшает",
                                         .classId = "{47C5BCE5-F441-4F9B-97A4-158C55BD6A7B}"})
