// Masking: a number ANDed with a mask, sent as a boolean and as a number.

#include "base/component.h"
#include "platform/files/numbers.h"

namespace jov::scalar {

// Holds a number and a mask as integers and sends their bitwise AND in two forms. An arrival on
// either pin replaces its operand, and the result goes out only if the reaction flag of that same
// pin is on. The properties write the same operands and flags but send nothing. Both arrays use
// index 0 for the number and 1 for the mask.
class CJovMaskingCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovMaskingCtrl>& m) {
        using C = CJovMaskingCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FirstReaction", "Реакция на изменение числа", &C::GetFirstReaction, &C::SetFirstReaction);
        m.Property(2, "SecondReaction", "Реакция на изменение маски", &C::GetSecondReaction, &C::SetSecondReaction);
        m.Property(3, "Value", "Маскируемое число", &C::GetValue, &C::SetValue);
        m.Property(4, "Mask", "Маска", &C::GetMask, &C::SetMask);
    }

    tv::VBool GetFirstReaction() const { return tv::VBool(reaction_[0] != 0); }
    // The raw value is stored unchanged, so a true need not be 1 in the field; that is why the
    // flags are compared with 0 wherever they are read.
    void SetFirstReaction(tv::VBool v) { Store(reaction_[0], v.raw); }
    tv::VBool GetSecondReaction() const { return tv::VBool(reaction_[1] != 0); }
    void SetSecondReaction(tv::VBool v) { Store(reaction_[1], v.raw); }
    std::int32_t GetValue() const { return operand_[0]; }
    void SetValue(std::int32_t v) { Store(operand_[0], v); }
    std::int32_t GetMask() const { return operand_[1]; }
    void SetMask(std::int32_t v) { Store(operand_[1], v); }

private:
    // The two inputs must stay 1 and 2, because RefreshData uses the pin number less one as an
    // array index.
    enum Pin { kValue = 1, kMask, kBool, kNumber };

    // Shared by all four property setters. It neither recomputes nor sends, so a changed operand
    // shows at the outputs only after a later arrival on a pin whose reaction is on.
    void Store(std::int32_t& field, std::int32_t v) {
        field = v;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Наложение маски"));
        AddPin(Input(kValue, PinType::IN_SIGNAL, "Число", "На вход подается маскируемое число").At(1.0f / 3));
        AddPin(Input(kMask, PinType::IN_SIGNAL, "Маска", "На вход подается маска").At(2.0f / 3));
        AddPin(Output(kBool, PinType::OUT_BOOL, "Выход", "На выходе результат маскирования").At(1.0f / 3));
        AddPin(Output(kNumber, PinType::OUT_SIGNAL, "Выход", "На выходе результат маскирования").At(2.0f / 3));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // The operands are exchanged along with the flags, so a mask entered as a property is part
        // of the stored state. For a version below 0x10000 all four fields keep their values.
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Реакция на изменение первого операнда"), reaction_[0], 1);
            px.Exchange(QStringLiteral("Реакция на изменение второго операнда"), reaction_[1], 1);
            px.Exchange(QStringLiteral("Первый операнд"), operand_[0], 0);
            px.Exchange(QStringLiteral("Второй операнд"), operand_[1], 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kValue || in.pin == kMask) {
            const std::size_t i = in.pin - 1;
            // The fraction is dropped before masking, so 6.9 is masked as 6. The operand is stored
            // even when its reaction is off, so that an arrival on the other pin works with the
            // latest value.
            operand_[i] = tv::TruncateToInt32(in.AsFloat());
            const std::int32_t c = operand_[0] & operand_[1];
            if (reaction_[i] != 0) {
                // With 6 and a mask of 3 the common bits are 2: the boolean pin sends 1 and the
                // numeric pin sends 2.
                SendValue(kBool, HelpString(), c != 0 ? 1 : 0, kind::kInteger);
                // A float holds whole numbers exactly only up to 16777216, so a larger result may
                // be rounded: 16777217 goes out as 16777216.
                SendValue(kNumber, HelpString(), static_cast<float>(c));
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    std::int32_t operand_[2] = {0, 0};
    std::int32_t reaction_[2] = {0, 0};
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovMaskingCtrl, {.progId = "JOV.Masking.1",
                                             .name = "Наложение маски",
                                             .group = jov::Group::Scalar,
                                             .icon = "&",
                                             .help = "Накладывает маску на целую часть числа побитовым И"})
