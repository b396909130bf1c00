// Logic to number: a logic value as one of two numbers.
#include "base/component.h"
#include "components/scalar/common/repeat_gate.h"

class CJOVBoolToFltConvCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVBoolToFltConvCtrl>& m) {
        using C = CJOVBoolToFltConvCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "TrueConvertion", "Число для Истины", &C::trueValue_);
        m.Property(2, "FalseConvertion", "Число для Лжи", &C::falseValue_);
        m.Property(3, "RepeatData", "Посылать и повторные значения", &C::GetRepeatData, &C::SetRepeatData);
    }

    tv::VBool GetRepeatData() const { return tv::VBool(repeat_); }
    void SetRepeatData(tv::VBool v) {
        repeat_ = static_cast<bool>(v);
        gate_.Forget();
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Конвертер (логика - число)"));
        AddPin(jov::Input(kInput, jov::PinType::IN_BOOL, "Bool", "Истина или ложь").Flags(false, false));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Float", "Соответствующее входному значению число")
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Число, соответствующее Истине"), trueValue_, 1.0f);
            px.Exchange(QStringLiteral("Число, соответствующее Лжи"), falseValue_, 0.0f);
        }
        if (LoadedVersion() > 0x10000) px.Exchange(QStringLiteral("Реакция на повторные данные"), repeat_, true);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput && RunFlag() && gate_.Pass(in.AsInt(), repeat_))
            SendValue(kOutput, HelpString(), in.bits == 1 ? trueValue_ : falseValue_);
        CJovBasicOle::RefreshData(in);
    }

    float trueValue_ = 1.0f;
    float falseValue_ = 0.0f;
    bool repeat_ = true;
    jov::RepeatGate gate_;
};

JOV_COMPONENT(CJOVBoolToFltConvCtrl, {.progId = "JOV.BoolToFltConv.1",
                                      .name = "Конвертер",
                                      .group = jov::Group::Scalar,
                                      .icon = "?1",
                                      .help = "Посылает одно из двух чисел по логическому значению"})
