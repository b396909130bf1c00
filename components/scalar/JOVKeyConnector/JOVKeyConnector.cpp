// Key: passes whatever arrives on its input to its output, as it came, while it is switched on.
#include "components/scalar/common/carried_value.h"

namespace jov::scalar {

// Gates values between the input pin and the output pin by a single flag, on_. The flag is set
// from two places, the Status property and integer arrivals on the switch pin, and the later write
// wins. Each kind of arrival has its own handler, and each handler reads on_ at the moment of
// arrival. This class keeps no copy of a value that arrives while the key is off, so a later
// switch-on has nothing here to send.
class CJOVKeyConnectorCtrl final : public CCarrierCtrl {
public:
    static void Describe(tv::Members<CJOVKeyConnectorCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Status", "Ключ включён", &CJOVKeyConnectorCtrl::GetStatus, &CJOVKeyConnectorCtrl::SetStatus);
    }

    tv::VBool GetStatus() const { return tv::VBool(on_); }
    void SetStatus(tv::VBool v) {
        // Any nonzero raw value switches the key on, so 1 and -1 mean the same.
        on_ = v.raw != 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kSwitch, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Ключ"));
        AddPin(Input(kInput, PinType::IN_ALL, "Вход", "Входные или выходные данные")
                   .At(1.0f / 3)
                   .Kind(kind::kInteger)
                   .Flags(0, 0));
        AddPin(Input(kSwitch, PinType::IN_BOOL, "Вкл.\\Выкл", "Управление потоком данных").At(2.0f / 3).Flags(0, 0));
        AddPin(Output(kOutput, PinType::OUT_ALL, "Выход", "Входные или выходные данные").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput && on_) Forward(kOutput, CarriedValue::Of(in), Pass::AsReceived);
        // Only an integer arrival works the switch; one of another kind leaves the key as it was.
        // Turning the key on sends nothing from this line, so the next input arrival is the first
        // to pass.
        if (in.pin == kSwitch && in.kind == kind::kInteger) on_ = in.bits != 0;
        CJovBasicOle::RefreshData(in);
    }
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput && on_) Forward(kOutput, CarriedValue::Of(in), Pass::AsReceived);
    }
    // Doubles stop at the key, as projects have always had it: RefreshData5 stays the base's.
    void RefreshDataU(const tv::TypedArrival& in) override {
        // The null test must come before the reads of kind and Text(). A typed value that is not
        // text is not forwarded, even with the key on.
        if (in.pin == kInput && on_ && in.value != nullptr && in.value->kind == kind::kText && in.value->Text())
            Forward(kOutput, CarriedValue::Text(*in.value->Text(), in.label), Pass::AsReceived);
        CJovBasicOle::RefreshDataU(in);
    }

    bool on_ = false;  // not persisted: a key starts off after every creation and loading
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJOVKeyConnectorCtrl, {.progId = "JOV.KeyConnectorCtrl.1",
                                                  .name = "Ключ",
                                                  .group = jov::Group::Scalar,
                                                  .icon = "⏻",
                                                  .help = "Пропускает входные данные на выход, пока ключ включён"})
