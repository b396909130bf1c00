// Integrator: the running sum of the inputs as they come, reset by a true on its reset pin and at every start and stop.
#include "base/component.h"

// Adds each arriving number to a running sum and sends the new sum straight away. The sum is the
// only state; it is cleared by the reset pin and by each call that sets the run mode. Time plays
// no part: the result depends on which values arrive, not on the gaps between them.
class CJovIntegratorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovIntegratorCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    enum Pin { kInput = 1, kReset, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Интегратор"));
        AddPin(jov::Input(kInput, jov::PinType::IN_SIGNAL, "Вход", "На вход подается значение").At(1.0f / 3));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "Сброс").At(2.0f / 3));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "На выходе результат интегрирования")
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The argument is not tested, so starting and stopping both clear the sum.
        sum_ = 0;
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            // Inputs of 2, 3 and -1 send 2, 5 and 4. A NaN input makes the sum NaN until it is
            // next cleared.
            sum_ += in.AsFloat();
            SendValue(kOutput, HelpString(), sum_);
        } else if (in.pin == kReset && in.bits == 1) {
            // Cleared without a send: receivers keep the old sum until the next input, which then
            // starts from 0.
            sum_ = 0;
        }
        CJovBasicOle::RefreshData(in);
    }

    float sum_ = 0;
};

JOV_COMPONENT(CJovIntegratorCtrl, {.progId = "JOV.Integrator.1",
                                   .name = "Интегратор",
                                   .group = jov::Group::Scalar,
                                   .icon = "∫",
                                   .help = "Накапливает сумму входных значений"})
