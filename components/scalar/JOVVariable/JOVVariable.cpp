// Variable: holds the last number that arrived or was set, integer, float or double, and passes each one on.
#include "components/scalar/common/carried_value.h"

namespace jov::scalar {

// Four typed fields hold the last value of each type, and every change to one goes through Keep,
// whether it comes from a property setter or from the input pin. Keep stores the value in last_,
// records it against the input, forwards it and marks the component modified. The fields are
// independent: setting ValueLong to 7 leaves ValueFloat as it was. A request for data is answered
// from last_, so it gets the most recent value whichever field that went to.
class CJOVVariableCtrl final : public CCarrierCtrl {
public:
    static void Describe(tv::Members<CJOVVariableCtrl>& m) {
        using C = CJOVVariableCtrl;
        m.Property(1, "ValueFloat", "Значение с плавающей точкой", &C::GetValueFloat, &C::SetValueFloat);
        m.Property(2, "ValueBool", "Логическое значение", &C::GetValueBool, &C::SetValueBool);
        m.Property(3, "ValueLong", "Целое значение", &C::GetValueLong, &C::SetValueLong);
        m.Property(4, "ValueDouble", "Значение двойной точности", &C::GetValueDouble, &C::SetValueDouble);
    }

    float GetValueFloat() const { return valueFloat_; }
    void SetValueFloat(float v) {
        valueFloat_ = v;
        Keep(CarriedValue::Float(v), HelpString());
    }
    tv::VBool GetValueBool() const { return tv::VBool::FromRaw(valueBool_); }
    void SetValueBool(tv::VBool v) {
        valueBool_ = v.raw;
        // Any nonzero raw value goes out as integer 1, while valueBool_ keeps the raw form: a raw
        // -1 reads back as -1 but is forwarded as 1.
        Keep(CarriedValue::Integer(v.raw != 0 ? 1 : 0), HelpString());
    }
    std::int32_t GetValueLong() const { return valueLong_; }
    void SetValueLong(std::int32_t v) {
        valueLong_ = v;
        Keep(CarriedValue::Integer(v), HelpString());
    }
    double GetValueDouble() const { return valueDouble_; }
    void SetValueDouble(double v) {
        valueDouble_ = v;
        Keep(CarriedValue::Double(v), HelpString());
    }

private:
    enum Pin { kInput = 1, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Переменная"));
        AddPin(Input(kInput, PinType::IN_ALL, "Знач. {Yn}", "Вход").Kind(kind::kFloat));
        AddPin(Output(kOutput, PinType::OUT_ALL, "Знач. {Yn}", "Выход").Kind(kind::kFloat8));
        AddPropertyManagerPin();
    }

    // Records the value on the input and sends it on the output, in the kind it has.
    void Keep(CarriedValue v, const QString& recordLabel) {
        // last_ must be replaced before the next two calls, since both read it and
        // GetUncertainData later repeats it. Record takes a zero-based pin index, Forward a pin
        // number.
        last_ = std::move(v);
        Record(kInput - 1, last_, recordLabel);
        Forward(kOutput, last_, Pass::Own);
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            // A kind that is neither listed here nor a float changes no field and forwards
            // nothing; the base class still receives the arrival. No arrival touches valueBool_,
            // which changes only through its setter.
            if (in.kind == kind::kInteger || in.kind == 10 || in.kind == 11) {
                valueLong_ = in.AsInt();
                Keep(CarriedValue::Of(in), in.label);
            } else if (kind::IsFloat(in.kind)) {
                valueFloat_ = in.AsFloat();
                Keep(CarriedValue::Of(in), in.label);
            }
        }
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin == kInput && IsDoubleKind(in.kind)) {
            valueDouble_ = in.value;
            Keep(CarriedValue::Of(in), in.label);
        }
    }

    // The answer is the last value in its own kind, not a float made of it.
    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) override {
        // Until the input pin holds a value, the request is passed on to that pin, so the initial
        // zero in last_ is not sent as if it had arrived.
        if (Pins()[kInput - 1].hasValue)
            Forward(kOutput, last_, Pass::Own);
        else
            RequestPinRefresh(kInput - 1);
    }

    std::int16_t valueBool_ = 0;
    std::int32_t valueLong_ = 0;
    float valueFloat_ = 0;
    double valueDouble_ = 0;
    CarriedValue last_ = CarriedValue::Float(0.0f);
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJOVVariableCtrl, {.progId = "JOV.VariableCtrl.1",
                                              .name = "Переменная",
                                              .group = jov::Group::Scalar,
                                              .icon = "x=",
                                              .help = "Хранит последнее полученное число и передаёт его дальше"})
