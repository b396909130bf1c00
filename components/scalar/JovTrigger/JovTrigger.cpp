// D flip-flop: latches the last value of its data input, of any kind, and sends it on each synchronisation pulse.
#include "components/scalar/common/carried_value.h"

namespace jov::scalar {

class CJovTriggerCtrl final : public CCarrierCtrl {
public:
    static void Describe(tv::Members<CJovTriggerCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Synchro", "Передать запомненное значение на выход", &CJovTriggerCtrl::Synchro);
    }

    void Synchro() { Forward(kOutput, latched_, Pass::Own); }

private:
    enum Pin { kData = 1, kSync, kOutput };

    void OnCreate() override {
        SetQueOnRun(2);
        SetNumberedCaption(QStringLiteral("D-триггер"));
        AddPin(Input(kData, PinType::IN_ALL, "D", "Информационный вход").At(1.0f / 3).Kind(kind::kFloat).Flags(0, 0));
        AddPin(Input(kSync, PinType::IN_BOOL, "Синхро", "Вход синхронизации").At(2.0f / 3).Kind(kind::kInteger));
        AddPin(Output(kOutput, PinType::OUT_ALL, "Q", "Выход").Kind(kind::kFloat8));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001) {
            bool state = latchedInteger_ != 0;
            px.Exchange(QStringLiteral("Состояние выхода"), state, false);
            latchedInteger_ = state ? 1 : 0;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    static bool Latches(std::int32_t k) { return k == kind::kInteger || (k >= 10 && k <= 12) || kind::IsFloat(k); }

    // The output goes out with the kind of the last scalar data value.
    void Latch(CarriedValue v, const QString& label) {
        Record(kData - 1, v, label);
        if (v.channel == Channel::Value || v.channel == Channel::Double) PinAt(kOutput - 1)->kind = v.kind;
        if (v.channel == Channel::Value && IsIntegerKind(v.kind)) latchedInteger_ = static_cast<std::int32_t>(v.bits);
        latched_ = std::move(v);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kData) {
            if (in.kind == kind::kText) {
                // A text that comes as a label is latched as the text sent at the pulse.
                PinAt(kOutput - 1)->kind = in.kind;
                StorePinTexts(kData - 1, in.label + HelpString(), HelpString());
                latched_ = CarriedValue::Text(in.label, in.label);
            } else if (Latches(in.kind)) {
                Latch(CarriedValue::Of(in), in.label);
            } else {
                // Another kind is only noted: it gives the output its kind, and a pulse then sends nothing.
                PinAt(kOutput - 1)->kind = in.kind;
                latched_ = CarriedValue{};
            }
        } else if (in.pin == kSync && in.kind == kind::kInteger) {
            StorePinInt(kSync - 1, in.AsInt(), in.label);
            if (in.AsInt() == 1) Synchro();
        }
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kData) latched_ = CarriedValue::Of(in);
    }
    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin == kData) Latch(CarriedValue::Of(in), in.label);
        CJovBasicOle::RefreshData5(in);
    }
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kData && in.value != nullptr) {
            if (in.value->kind == kind::kElementRecord) {
                // An element record carries its float in the payload; it leaves as a float.
                const float* f = std::get_if<float>(&in.value->payload);
                Latch(CarriedValue::Float(f != nullptr ? *f : 0.0f), in.label);
            } else {
                latched_ = CarriedValue::Of(in);  // a deep copy: the sender's record lives only during its call
                Record(kData - 1, latched_, in.label);
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t outputPin) override {
        for (std::size_t i : {0u, 1u})
            if (!Pins()[i].hasValue) RequestPinRefresh(i);
        if (!Pins()[0].hasValue || !Pins()[1].hasValue) return;
        const PinRecord& out = Pins()[kOutput - 1];
        if (IsIntegerKind(out.kind) && out.kind != kind::kLabelledText)
            SendValue(outputPin, out.label, out.lastInt, out.kind);
        else if (kind::IsFloat(out.kind))
            SendValue(outputPin, out.label, std::bit_cast<std::int32_t>(out.lastFloat), out.kind);
    }

    // Before any data value the pulse sends a float 0 with the output's declared kind.
    CarriedValue latched_ = CarriedValue::Float(0.0f, kind::kFloat8);
    std::int32_t latchedInteger_ = 0;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovTriggerCtrl,
              {.progId = "JOV.DTrigger.1",
               .name = "D-триггер",
               .group = jov::Group::Scalar,
               .icon = "D",
               .help = "Запоминает входное значение и выдаёт его по импульсу синхронизации"})
