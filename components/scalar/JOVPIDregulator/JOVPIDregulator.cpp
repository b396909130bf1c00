// PID regulator: drives the measured value toward the fixed set point `Value`, one step per measured value, from a
// nonzero pulse to a zero one.
#include "components/scalar/common/pid_regulator.h"

// Runs one step of the PID law inherited from the base for each pulse that starts a run and for
// each measured value during it. Arrivals come in through RefreshData, which updates the run flag
// or the measured value and then calls Regulate to compute and send the output. There is no timer
// here, so the pace of the steps is the pace of the arrivals.
class CJOVPIDregulatorCtrl final : public jov::scalar::CPidRegulatorCtrl {
public:
    CJOVPIDregulatorCtrl() : CPidRegulatorCtrl(1e10) {}

    static void Describe(tv::Members<CJOVPIDregulatorCtrl>& m) {
        // Id 4 is unused: stored scripts know IntegrKoef as 5.
        DescribePid(m, {.enabled = 2, .prop = 3, .integr = 5, .diff = 6, .max = 7, .min = 8});
        m.Property(1, "Value", "Заданное значение", &CJOVPIDregulatorCtrl::GetValue, &CJOVPIDregulatorCtrl::SetValue);
    }

    float GetValue() const { return setPoint_; }
    // Nothing is regulated from here: a new set point is used by the next step.
    void SetValue(float v) { SetFloat(setPoint_, v); }

private:
    enum Pin { kPulse = 1, kControl, kOutput, kReset };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("ПИД-регулятор"));
        AddPin(Pulse(kPulse).At(0.25f));
        AddPin(Control(kControl));
        AddPin(Output(kOutput));
        AddPin(Reset(kReset).At(0.75f));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        // While the component is disabled, running_ and measured_ keep their last values, whatever
        // arrives.
        if (enabled_) {
            switch (in.pin) {
                case kPulse:
                    // The flag is the pulse's low 16 bits.
                    running_ = static_cast<std::int16_t>(in.bits) != 0;
                    // Reset before the step below, so that a new run does not go on from the law's
                    // state in the last one. A starting pulse sends an output at once, computed
                    // from the last measured value received.
                    law_.Reset();
                    Regulate();
                    break;
                case kControl:
                    // Stored even when no run is on, so that the next starting pulse has a current
                    // value to work with.
                    measured_ = in.AsFloat();
                    Regulate();
                    break;
                case kReset:
                    // A zero here does nothing. A nonzero value clears the integral part alone,
                    // and the run goes on.
                    if (in.bits != 0) law_.ResetIntegral();
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void Regulate() {
        if (!running_ || !enabled_) {
            law_.Reset();
            return;
        }
        Send(kOutput, law_.Step(setPoint_, measured_, gains_));
    }

    float setPoint_ = 0.0f;
};

JOV_COMPONENT(CJOVPIDregulatorCtrl, {.progId = "JOV.PIDregulatorCtrl.1",
                                     .name = "ПИД регулятор",
                                     .group = jov::Group::Scalar,
                                     .icon = "PID",
                                     .help = "Приводит измеряемое значение к заданному по ПИД-закону"})
