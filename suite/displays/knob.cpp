// The knob: a round knob turned over a 270-degree scale from its minimum to its maximum in whole positions, by a
// vertical drag, the wheel or the arrow keys; it shows the position times its multiplier with the unit, and tells
// each new position with event 1.
#include "platform/automation/library.h"
#include "platform/drawing/drawing.h"
#include "suite/displays/display_look.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace tv::displays;

// Draws the knob from its position and range, and changes the position through two separate paths.
// The host's setters go through Change, which stores the value as given, redraws and marks the
// control modified without an event. The operator's mouse and keys go through Pick, which limits
// the value to the range, and redraws and fires the event only on a real change. Angles grow
// clockwise because y runs downwards, so 135 degrees plus half the sweep is 270, straight up.
constexpr float kStartAngle = 135, kSweep = 270;  // clockwise degrees, from the lower left round to the lower right
constexpr int kPixelsPerStep = 4;                 // of a vertical drag
constexpr int kMostTicks = 50;

class Knob final : public tv::Control {
public:
    static void Describe(tv::Members<Knob>& m) {
        m.Property(1, "Min", "Наименьшее положение", &Knob::GetMin, &Knob::SetMin);
        m.Property(2, "Max", "Наибольшее положение", &Knob::GetMax, &Knob::SetMax);
        m.Property(3, "Position", "Положение", &Knob::GetPosition, &Knob::SetPosition);
        m.Property(4, "Unit", "Единица измерения", &Knob::GetUnit, &Knob::SetUnit);
        m.Property(5, "Multiplier", "Множитель показания", &Knob::GetMultiplier, &Knob::SetMultiplier);
        m.Property(6, "BackColor", "Цвет фона", &Knob::GetColor, &Knob::SetColor);
    }

    std::int16_t GetMin() const { return min_; }
    // The position is not pulled into a changed range here; the operator's next step does that in
    // Pick.
    void SetMin(std::int16_t v) { Change(min_, v); }
    std::int16_t GetMax() const { return max_; }
    void SetMax(std::int16_t v) { Change(max_, v); }
    std::int16_t GetPosition() const { return position_; }
    void SetPosition(std::int16_t v) { Change(position_, v); }
    QString GetUnit() const { return unit_; }
    void SetUnit(QString v) { Change(unit_, std::move(v)); }
    float GetMultiplier() const { return multiplier_; }
    void SetMultiplier(float v) { Change(multiplier_, v); }
    std::uint32_t GetColor() const { return color_; }
    void SetColor(std::uint32_t v) { Change(color_, v); }

    bool HasAppearance() const override { return true; }
    bool TakesFocus() const override { return true; }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        const double w = bounds.Width(), h = bounds.Height();
        const QColor back = FromColorRef(color_);
        p.fillRect(QRectF(0, 0, w, h), back);
        const double side = std::min(w, h);
        // The background is already filled, so a tiny control shows plain colour instead of a
        // scale whose radii would shrink to nothing.
        if (side < 8) return;
        const QPointF c(w / 2, h / 2);
        // Everything is sized from the shorter side. At 100 by 100 the scale has a radius of 48
        // and the dome one of about 30.
        const double outer = side / 2 - 2, body = outer * 0.62;
        const Range range = Range::Of(min_, max_);
        const int steps = static_cast<int>(range.Span());

        // Scale: ticks round the sweep, the reached part of the arc in the accent colour.
        const QColor ink = back.lightness() > 128 ? QColor(40, 40, 40) : QColor(230, 230, 230);
        // There is one gap for each position up to 50; beyond that the ticks are only an even
        // division, so a range of 200 gets one tick for every four positions. An empty range still
        // counts as one gap, which avoids a division by zero and draws both end ticks.
        const int ticks = steps > 0 ? std::min(steps, kMostTicks) : 1;
        for (int i = 0; i <= ticks; ++i) {
            const double a = (kStartAngle + kSweep * i / ticks) * M_PI / 180;
            const double r0 = outer - (i == 0 || i == ticks ? side * 0.1 : side * 0.06);
            tv::draw::DrawLine(p, QPen(ink, std::max(1.0, side / 70)), c + QPointF(r0 * std::cos(a), r0 * std::sin(a)),
                               c + QPointF(outer * std::cos(a), outer * std::sin(a)));
        }
        const double fraction = range.Fraction(position_);
        const QRectF arcRect(c.x() - outer + side * 0.12, c.y() - outer + side * 0.12, 2 * (outer - side * 0.12),
                             2 * (outer - side * 0.12));
        p.strokePath(tv::draw::Arc(arcRect, kStartAngle, static_cast<float>(kSweep * fraction)),
                     QPen(QColor(0xFF, 0x8C, 0x1A), std::max(1.5, side / 30), Qt::SolidLine, Qt::FlatCap));

        // The knob: a lit dome with a darker rim, and its mark.
        const QRectF dome(c.x() - body, c.y() - body, 2 * body, 2 * body);
        QRadialGradient shine(c - QPointF(body * 0.35, body * 0.35), body * 1.6);
        shine.setColorAt(0, QColor(250, 250, 250));
        shine.setColorAt(0.5, QColor(150, 152, 156));
        shine.setColorAt(1, QColor(60, 62, 66));
        p.setPen(QPen(QColor(40, 40, 44), 1));
        p.setBrush(shine);
        p.drawEllipse(dome);
        // The same angle formula as for the ticks, so the mark points at the end of the coloured
        // arc.
        const double a = (kStartAngle + kSweep * fraction) * M_PI / 180;
        tv::draw::DrawLine(p, QPen(QColor(30, 30, 30), std::max(1.5, side / 25)),
                           c + QPointF(body * 0.35 * std::cos(a), body * 0.35 * std::sin(a)),
                           c + QPointF(body * 0.9 * std::cos(a), body * 0.9 * std::sin(a)), tv::draw::Cap::Round,
                           tv::draw::Cap::Round);

        // The reading under the knob.
        const QString reading = ScaleLabel(position_ * static_cast<double>(multiplier_), 3) +
                                (unit_.isEmpty() ? QString() : QStringLiteral(" ") + unit_);
        QFont font = p.font();
        font.setPixelSize(std::max(6, static_cast<int>(side * 0.15)));
        p.setFont(font);
        p.setPen(ink);
        // In the gap of the scale, under the knob.
        p.drawText(QRectF(0, c.y() + body, w, std::max(0.0, h - c.y() - body)), Qt::AlignCenter, reading);
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        switch (in.type) {
            case Type::Press:
                // Remembers where the drag began and the position at that moment. Moves are
                // measured from this pair and not from the previous move, so the remainders of a
                // slow drag are not lost.
                dragFrom_ = in.y;
                dragStart_ = position_;
                return true;
            case Type::Move:
                if ((in.buttons & tv::button::kLeft) == 0) return false;
                // Upward movement raises the position because y grows downwards. Dragging 10
                // pixels up gives 10 / 4 = 2 steps, and the first 3 pixels either way give none.
                // After an overshoot the pointer has to come back the same distance before the
                // position leaves its limit.
                Pick(dragStart_ + (dragFrom_ - in.y) / kPixelsPerStep);
                return true;
            case Type::Wheel:
                // Each wheel message counts as one step, however far the wheel was turned.
                Pick(position_ + (in.wheel > 0 ? 1 : -1));
                return true;
            default:
                return in.type == Type::Release;
        }
    }

    bool OnKey(const tv::KeyInput& in) override {
        if (in.type != tv::KeyInput::Type::Press) return false;
        if (in.key == tv::key::kUp || in.key == tv::key::kRight)
            Pick(position_ + 1);
        else if (in.key == tv::key::kDown || in.key == tv::key::kLeft)
            Pick(position_ - 1);
        else
            return false;
        return true;
    }

private:
    // V is a type of its own so that a string can be moved into its field while the numbers are
    // simply assigned.
    template <class T, class V>
    void Change(T& field, V&& v) {
        field = std::forward<V>(v);
        Invalidate();
        SetModifiedFlag();
    }

    void Pick(int wanted) {
        // min and max put the limits in order, since clamp needs the lower one first and the host
        // may set Min above Max. The sum arrives as an int and is limited before the cast, so a
        // step up from 32767 cannot wrap round.
        const auto next =
            static_cast<std::int16_t>(std::clamp(wanted, std::min<int>(min_, max_), std::max<int>(min_, max_)));
        // Pushing on at a limit, or dragging within one step, sends no event.
        if (next == position_) return;
        position_ = next;
        Invalidate();
        // The field is set before the event, so a handler that reads Position gets the new value.
        tv::Fire(*this, kPicked, position_);
    }

    std::int16_t min_ = 0, max_ = 10, position_ = 0;
    QString unit_;
    float multiplier_ = 1;
    std::uint32_t color_ = 0xF0F0F0;
    // Both are written by a press and read only by the moves that follow it.
    int dragFrom_ = 0;
    int dragStart_ = 0;
};

}  // namespace

TV_CONTROL_LIBRARY(Knob, {.progId = "Suite.Knob.1", .classId = "{8352EDFE-28C3-4012-90BC-43B0AF7B7E57}"})
