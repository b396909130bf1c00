// A control that draws the endless selector's dial: the settings every such control has (the dial's colour, the
// cursor's form, fill and colour, the halo, the ticks, the value per turn and its steps), read and set as the
// property pane shows them. A member declares them under its own ids and adds the form, the value and what else is
// its own.
#pragma once

#include "base/component.h"
#include "components/controls/common/selector_settings.h"
#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::controls {

class CDialCtrl : public CJovBasicOle {
public:
    // Where the members start out differently.
    struct Defaults {
        float valueOnLap;
        float step;
        bool stepMode;
        int tickStyle;
    };

    explicit CDialCtrl(const Defaults& d)
        : valueOnLap_(d.valueOnLap), step_(d.step), stepMode_(d.stepMode), tickStyle_(d.tickStyle) {}

    std::int32_t GetDialColor() const { return dialColor_; }
    void SetDialColor(std::int32_t v) {
        if (v != dialColor_) {
            dialColor_ = v;
            Invalidate();
        }
        SetModifiedFlag();
    }
    QString GetCursorForm() const { return CursorFormText(cursorForm_); }
    void SetCursorForm(QString v) {
        ReadCursorForm(v, cursorForm_);
        Repaint();
    }
    // The cursor's and the ticks' colours show at the next repaint.
    std::int32_t GetCursorColor() const { return cursorColor_; }
    void SetCursorColor(std::int32_t v) {
        cursorColor_ = v;
        SetModifiedFlag();
    }
    QString GetCursorStyle() const { return CursorStyleText(cursorStyle_); }
    void SetCursorStyle(QString v) {
        ReadCursorStyle(v, cursorStyle_);
        Repaint();
    }
    void SetShade(QString v) {
        ReadShade(v, shade_, static_cast<std::int32_t>(BaseBackColor()));
        Repaint();
    }
    tv::VBool GetLinearVisible() const { return ticksVisible_; }
    void SetLinearVisible(tv::VBool v) {
        ticksVisible_ = v;
        Repaint();
    }
    QString GetLinearStyle() const { return TickStyleText(tickStyle_); }
    void SetLinearStyle(QString v) {
        ReadTickStyle(v, tickStyle_);
        Repaint();
    }
    std::int32_t GetLinearColor() const { return tickColor_; }
    void SetLinearColor(std::int32_t v) {
        tickColor_ = v;
        SetModifiedFlag();
    }
    float GetValueOnLap() const { return valueOnLap_; }
    void SetValueOnLap(float v) {
        if (tv::BeyondTolerance(valueOnLap_, v)) valueOnLap_ = v;
        SetModifiedFlag();
    }
    tv::VBool GetStepMove() const { return stepMode_; }
    void SetStepMove(tv::VBool v) {
        if (v != stepMode_) {
            stepMode_ = v;
            accumulator_ = value_;
        }
        SetModifiedFlag();
    }
    float GetValueInStep() const { return step_; }
    void SetValueInStep(float v) {
        if (tv::BeyondTolerance(step_, v)) step_ = std::min(v, valueOnLap_ * 0.125f);
        SetModifiedFlag();
    }

protected:
    void Repaint() {
        Invalidate();
        SetModifiedFlag();
    }

    std::int32_t dialColor_ = 0x373737, cursorColor_ = 0xFF5E00, tickColor_ = 0xA4A0A0;
    std::int32_t shade_ = kDarkShade;
    int cursorForm_ = kCircleCursor, cursorStyle_ = kGradientCursor;
    float valueOnLap_, step_;
    float value_ = 0, accumulator_ = 0;
    tv::VBool stepMode_;
    tv::VBool ticksVisible_{true};
    int tickStyle_;
};

}  // namespace jov::controls
