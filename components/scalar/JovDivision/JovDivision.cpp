// Division: the first operand divided by the second, 0 for a zero divisor.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

struct Division {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Деление",
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе частное чисел"),
        };
        return spec;
    }
    // A divisor equal to 0 by the tolerance rule is exactly 0; a NaN divisor gives 0 as well.
    static float Compute(float a, float b) { return std::fabs(b) > 0.0f ? a / b : 0.0f; }
};

}  // namespace jov::scalar

class CJovDivisionCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Division> {};

JOV_COMPONENT(CJovDivisionCtrl, {.progId = "JOV.Division.1",
                                 .name = "Деление",
                                 .group = jov::Group::Scalar,
                                 .icon = "÷",
                                 .help = "Делит первый операнд на второй"})
