// Subtraction: the first operand minus the second.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

// Supplies the difference to the shared two-operand control through its template argument. The
// order of the operands matters in Compute: 5 and 3 give 2, but 3 and 5 give -2. Options that the
// spec does not name keep the defaults of TwoOperandSpec.
struct Subtraction {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Вычитание",
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе разность чисел"),
            .resend = Resend::KeptResult,
        };
        return spec;
    }
    static float Compute(float a, float b) { return a - b; }
};

}  // namespace jov::scalar

class CJovSubtractionCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Subtraction> {};

JOV_COMPONENT(CJovSubtractionCtrl, {.progId = "JOV.Subtraction.1",
                                    .name = "Вычитание",
                                    .group = jov::Group::Scalar,
                                    .icon = "−",
                                    .help = "Вычитает второй операнд из первого"})
