// Increment: a counter advanced by a step on each pulse, set from its input and cleared by its reset pin.
#include "base/component.h"

// Keeps one running value on which three input pins act: one replaces it, one adds the step and
// one zeroes it. Only the pulse and the reset send the value; a replacement stays silent until the
// next of these. The value and the step can also be set as properties, which sends nothing either.
// Every arrival is passed on to the base after it has been handled.
class CJovIncrementCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovIncrementCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Value", "Текущее значение", &CJovIncrementCtrl::GetValue, &CJovIncrementCtrl::SetValue);
        m.Property(2, "Step", "Шаг инкрементирования", &CJovIncrementCtrl::GetStep, &CJovIncrementCtrl::SetStep);
    }

    float GetValue() const { return value_; }
    void SetValue(float v) {
        value_ = v;
        SetModifiedFlag();
    }
    float GetStep() const { return step_; }
    void SetStep(float v) {
        step_ = v;
        SetModifiedFlag();
    }

private:
    // The reset pin came last, after the output; stored links know it as pin 4.
    enum Pin { kInput = 1, kPulse, kOutput, kReset };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Инкрементирование"));
        // Pins are added in the order of their numbers, which is why the reset comes after the
        // output although its position places it next to the pulse.
        AddPin(jov::Input(kInput, jov::PinType::IN_SIGNAL, "Вход", "На вход подается значение").At(0.25f));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Импульс").At(0.5f));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "На выходе результат инкрементирования")
                   .Flags(true, false));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "Сброс").At(0.75f));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // Only the step is exchanged, with a default of 1; the running value is not, so a newly
        // constructed control counts from 0.
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Шаг инкрементирования"), step_, 1.0f);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            // Stored without a send. After an input of 10 with a step of 2, the next pulse sends
            // 12.
            value_ = in.AsFloat();
        } else if (in.pin == kPulse && in.bits == 1) {
            // Only a true advances the counter, so the false that ends a pulse changes nothing.
            // Float precision bounds the count: with a step of 1 it stays at 16777216 once it gets
            // there.
            value_ = step_ + value_;
            SendValue(kOutput, HelpString(), value_);
        } else if (in.pin == kReset && in.bits == 1) {
            value_ = 0;
            // The reset is sent at once, so receivers see the 0 without waiting for a pulse.
            SendValue(kOutput, HelpString(), value_);
        }
        CJovBasicOle::RefreshData(in);
    }

    float value_ = 0;
    float step_ = 1;
};

JOV_COMPONENT(CJovIncrementCtrl, {.progId = "JOV.Increment.1",
                                  .name = "Инкрементирование",
                                  .group = jov::Group::Scalar,
                                  .icon = "++",
                                  .help = "Увеличивает значение на шаг по каждому импульсу"})
