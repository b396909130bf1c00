// Remainder: the remainder of the operands truncated toward zero, with the sign of the first.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

struct Remainder {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Остаток от деления",
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе остаток от деления чисел"),
        };
        return spec;
    }
    // Taken in floating point, so that operands beyond the 32-bit range neither overflow nor fault. A divisor below 1
    // in magnitude (or NaN) truncates to nothing usable and gives 0.
    static float Compute(float a, float b) {
        if (!(std::fabs(b) >= 1.0f)) return 0.0f;
        return std::fmod(std::trunc(a), std::trunc(b));
    }
};

}  // namespace jov::scalar

class CJovDivisionRemCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Remainder> {};

JOV_COMPONENT(CJovDivisionRemCtrl, {.progId = "JOV.DivisionRem.1",
                                    .name = "Остаток от деления",
                                    .group = jov::Group::Scalar,
                                    .icon = "mod",
                                    .help = "Находит остаток от деления целых частей операндов"})
