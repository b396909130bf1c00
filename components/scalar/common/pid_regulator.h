// The PID regulators: the law, its memory and the properties both regulators share (gains, output limits, Enabled,
// ResetIntegr). Each regulator is a subclass that says where its set point comes from and when it regulates.
#pragma once

#include "base/component.h"
#include "platform/files/numbers.h"

#include <cmath>
#include <cstdint>

namespace jov::scalar {

// Gains and output limits; both limits 0 leave the output unlimited.
struct PidGains {
    float prop = 1.0f;
    float integr = 0.0f;
    float diff = 0.0f;
    float max = 0.0f;
    float min = 0.0f;
};

// The output limits: applied only when either limit is nonzero, and then both are, the lower one last.
inline float ClampOutput(float out, const PidGains& g) {
    if (g.min == 0.0f && g.max == 0.0f) return out;
    if (out > g.max) out = g.max;
    if (g.min > out) out = g.min;
    return out;
}

// One step per measured value, with no time step: the integral is a plain sum of errors and the derivative a plain
// difference of successive errors. Stored projects are tuned to this law.
class PidLaw {
public:
    explicit PidLaw(double integralLimit) : limit_(integralLimit) {}

    float Step(float setPoint, float measured, const PidGains& g) {
        const float e = setPoint - measured;
        // Only the upper bound is tested: at it the integral starts again from 0.
        integral_ = integral_ < limit_ ? integral_ + e : 0.0;
        const float out =
            static_cast<float>(static_cast<double>(g.integr) * integral_) + g.prop * e + (e - previousError_) * g.diff;
        previousError_ = e;
        return ClampOutput(out, g);
    }
    void Reset() {
        previousError_ = 0.0f;
        integral_ = 0.0;
    }
    void ResetIntegral() { integral_ = 0.0; }

private:
    double limit_;
    float previousError_ = 0.0f;
    double integral_ = 0.0;
};

// The dispatch ids of the shared members, which differ between the two regulators.
struct PidIds {
    tv::DispId enabled, prop, integr, diff, max, min;
};

class CPidRegulatorCtrl : public CJovBasicOle {
public:
    static constexpr tv::DispId kResetIntegrId = 240;

    template <class T>
    static void DescribePid(tv::Members<T>& m, const PidIds& ids) {
        using C = CPidRegulatorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(ids.enabled, "Enabled", "Регулятор включён", &C::GetEnabled, &C::SetEnabled);
        m.Property(ids.prop, "PropKoef", "Пропорциональный коэффициент", &C::GetPropKoef, &C::SetPropKoef);
        m.Property(ids.integr, "IntegrKoef", "Интегральный коэффициент", &C::GetIntegrKoef, &C::SetIntegrKoef);
        m.Property(ids.diff, "DiffKoef", "Дифференциальный коэффициент", &C::GetDiffKoef, &C::SetDiffKoef);
        m.Property(ids.max, "MaxCurrentValue", "Верхняя граница выхода (0 и 0 - без границ)", &C::GetMax, &C::SetMax);
        m.Property(ids.min, "MinCurrentValue", "Нижняя граница выхода (0 и 0 - без границ)", &C::GetMin, &C::SetMin);
        m.Method(kResetIntegrId, "ResetIntegr", "С аргументом 1 обнуляет интегральную составляющую", &C::ResetIntegr);
    }

    tv::VBool GetEnabled() const { return tv::VBool(enabled_); }
    void SetEnabled(tv::VBool v) {
        enabled_ = static_cast<bool>(v);
        OnEnabledChanged();
        Invalidate();
        SetModifiedFlag();
    }
    float GetPropKoef() const { return gains_.prop; }
    void SetPropKoef(float v) { SetFloat(gains_.prop, v); }
    float GetIntegrKoef() const { return gains_.integr; }
    void SetIntegrKoef(float v) { SetFloat(gains_.integr, v); }
    float GetDiffKoef() const { return gains_.diff; }
    void SetDiffKoef(float v) { SetFloat(gains_.diff, v); }
    float GetMax() const { return gains_.max; }
    void SetMax(float v) { SetFloat(gains_.max, v); }
    float GetMin() const { return gains_.min; }
    void SetMin(float v) { SetFloat(gains_.min, v); }
    void ResetIntegr(std::int32_t v) {
        if (v == 1) law_.ResetIntegral();
    }

protected:
    explicit CPidRegulatorCtrl(double integralLimit) : law_(integralLimit) {}

    // The table regulator's view starts again from its bare panel.
    virtual void OnEnabledChanged() {}

    // A float setter of the system: stores only a value that differs beyond the tolerance.
    void SetFloat(float& field, float v) {
        if (tv::BeyondTolerance(field, v)) field = v;
        SetModifiedFlag();
    }

    void Send(std::int32_t pin, float out) { SendValue(pin, HelpString(), out); }

    static PinSpec Pulse(std::int32_t number) {
        return Input(number, PinType::IN_BOOL, "Импульс", "На вход подается импульс");
    }
    static PinSpec Control(std::int32_t number) {
        return Input(number, PinType::IN_SIGNAL, "Контроль", "Контроль значения");
    }
    static PinSpec Output(std::int32_t number) {
        return jov::Output(number, PinType::OUT_SIGNAL, "ПИД сигнал", "На выходе отрегулированное значение");
    }
    static PinSpec Reset(std::int32_t number) {
        return Input(number, PinType::IN_BOOL, "Сброс", "Сброс интегральной составляющей");
    }

    PidGains gains_;
    PidLaw law_;
    bool enabled_ = true;
    bool running_ = false;
    float measured_ = 0.0f;
};

}  // namespace jov::scalar
