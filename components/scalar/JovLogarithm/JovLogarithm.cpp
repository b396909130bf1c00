// Logarithm: the logarithm of the second operand to the base of the first.
#include "components/scalar/common/two_operand.h"
#include "platform/files/numbers.h"

namespace jov::scalar {

struct Logarithm {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Логарифм",
            .output =
                Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе логарифм второго операнда по основанию первого"),
        };
        return spec;
    }
    // 0 outside the domain: a non-positive argument or base, or a base equal to 1 by the tolerance rule.
    static float Compute(float a, float b) {
        if (!(a > 0.0f && b > 0.0f) || tv::WithinTolerance(a, 1.0f)) return 0.0f;
        return static_cast<float>(std::log10(double{b})) / static_cast<float>(std::log10(double{a}));
    }
};

}  // namespace jov::scalar

class CJovLogarithmCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Logarithm> {};

JOV_COMPONENT(CJovLogarithmCtrl, {.progId = "JOV.Logarithm.1",
                                  .name = "Логарифм",
                                  .group = jov::Group::Scalar,
                                  .icon = "log",
                                  .help = "Находит логарифм второго операнда по основанию первого"})
