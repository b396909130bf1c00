// Sum: the sum of two operands, the model of the scalar components.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

// Supplies the sum to the shared two-operand control, which takes its description from Spec and
// its arithmetic from Compute. The addition is in single precision, so a small operand can vanish
// beside a large one: 16777216 + 1 stays 16777216.
struct Sum {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Сложение",
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе сумма чисел"),
            .recording = Recording::OwnLabel,
            .resend = Resend::Recompute,
            .setter = Setter::Record,
        };
        return spec;
    }
    static float Compute(float a, float b) { return a + b; }
};

}  // namespace jov::scalar

class CJovSumCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Sum> {};

JOV_COMPONENT(CJovSumCtrl, {.progId = "JOV.Sum.1",
                            .name = "Сложение",
                            .group = jov::Group::Scalar,
                            .icon = "+",
                            .help = "Складывает два операнда"})
