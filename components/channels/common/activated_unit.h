// The part that the recording and playback components share: one unit control of their own (control id 1001, made
// directly, without the unit client), the flags `Infinite` and `UnitVisible`, and the wish to run the unit, `Activate`.
// The wish acts only while the project runs and only when it changes; while stopped it is only stored. A run start with
// the wish set starts the unit again, a run stop stops it and keeps the wish.
#pragma once

#include "base/component.h"
#include "suite/clients/unit.h"

namespace jov::channels {

class CActivatedUnitCtrl : public CJovBasicOle {
public:
    // The unit parameter that takes the infinite flag as 0.0 or 1.0.
    explicit CActivatedUnitCtrl(std::int32_t infiniteParam) : infiniteParam_(infiniteParam) {}

    tv::VBool GetInfinite() const { return tv::VBool(infinite_); }
    void SetInfinite(tv::VBool on) {
        infinite_ = static_cast<bool>(on);
        if (UnitActive()) unit_.SetParam(infiniteParam_, infinite_ ? 1.0 : 0.0);
        SetModifiedFlag();
    }
    tv::VBool GetUnitVisible() const { return tv::VBool(unitVisible_); }
    void SetUnitVisible(tv::VBool on) {
        unitVisible_ = static_cast<bool>(on);
        if (UnitActive()) ShowUnit();
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    void SetActivate(tv::VBool on) {
        const bool wanted = static_cast<bool>(on);
        if (wanted != activate_) {
            activate_ = wanted;
            if (RunFlag()) activate_ ? StartUnit() : StopUnit();
        }
        SetModifiedFlag();
    }

protected:
    static constexpr int kUnitControlId = 1001;

    virtual void StartUnit() = 0;
    virtual void StopUnit() = 0;

    bool Activated() const { return activate_; }
    bool Infinite() const { return infinite_; }
    void ShowUnit() { unit_.ShowUnitWindow(unitVisible_ ? 1 : 0); }
    void WriteInfinite() { unit_.SetParam(infiniteParam_, infinite_ ? 1.0 : 0.0); }
    // Running with the wish set: what the settings' setters write through to the unit.
    bool UnitActive() const { return RunFlag() && activate_; }
    void CreateUnit() { unit_.Create(this, this, kUnitControlId, {}, false); }
    bool IsUnit(const tv::Control& child) const { return child.ControlId() == kUnitControlId; }

    // An on/off pin: while running it switches, while stopped it only stores the wish.
    void SwitchFromPin(const tv::Arrival& in) {
        if (RunFlag())
            SetActivate(tv::VBool(in.bits != 0));
        else
            activate_ = in.bits != 0;
    }
    // Off and on again, a full restart of the unit.
    void Restart() {
        SetActivate(tv::VBool(false));
        SetActivate(tv::VBool(true));
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!activate_) return;
        if (run) {
            activate_ = false;
            SetActivate(tv::VBool(true));
        } else {
            StopUnit();
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            unit_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    tv::CDUnit unit_;

private:
    const std::int32_t infiniteParam_;
    bool activate_ = false, infinite_ = false, unitVisible_ = false;
};

}  // namespace jov::channels
