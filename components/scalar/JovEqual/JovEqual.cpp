// Equality: 1 when the operands are equal by the tolerance rule, else 0.
#include "components/scalar/common/two_operand.h"
#include "platform/files/numbers.h"

namespace jov::scalar {

// Serves as the policy type for CTwoOperandCtrl, pairing the caption, output pin and send rule
// with the comparison itself. Both members are static, so no state is kept between comparisons.
struct Equality {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Сравнение",
            .output = ComparisonOutput(),
            .setter = Setter::SendWhileRunning,
            .integerResult = true,
        };
        return spec;
    }
    // The test is WithinTolerance, not ==, so operands that differ by a tiny rounding error still
    // give 1. The result is an integer, in step with integerResult in the spec.
    static std::int32_t Compute(float a, float b) { return tv::WithinTolerance(a, b) ? 1 : 0; }
};

}  // namespace jov::scalar

class CJovEqualCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Equality> {};

JOV_COMPONENT(CJovEqualCtrl, {.progId = "JOV.Equal.1",
                              .name = "Сравнение",
                              .group = jov::Group::Scalar,
                              .icon = "=",
                              .help = "Проверяет равенство двух операндов с допуском"})
