// Absolute value of the input.
#include "components/scalar/common/one_input.h"

namespace {

// Sends the absolute value of each input. The constant description goes to the base class through
// the constructor; OnInput records the operand, computes the result, records that too and sends
// it.
const jov::scalar::OneInputSpec kSpec{
    .caption = "Модуль",
    .input = jov::Input(1, jov::PinType::IN_SIGNAL, "Вход", "На вход подается операнд"),
    .output = jov::Output(2, jov::PinType::OUT_SIGNAL, "Выход", "На выходе модуль числа"),
};

}  // namespace

class CJovModuleCtrl final : public jov::scalar::COneInputCtrl {
public:
    CJovModuleCtrl() : COneInputCtrl(kSpec) {}

    static void Describe(tv::Members<CJovModuleCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    void OnInput(const tv::Arrival& in) override {
        // The operand is recorded under the sender's label, the result below under this control's
        // own help string.
        StorePinFloat(0, in.label, in.AsFloat());
        // Going through double loses nothing: every float converts exactly, and its absolute value
        // fits a float again. NaN stays NaN.
        const auto result = static_cast<float>(std::fabs(double{in.AsFloat()}));
        StorePinFloat(1, HelpString(), result);
        SendResult(result);
    }
};

JOV_COMPONENT(CJovModuleCtrl, {.progId = "JOV.Module.1",
                               .name = "Модуль",
                               .group = jov::Group::Scalar,
                               .icon = "|x|",
                               .help = "Находит модуль числа"})
