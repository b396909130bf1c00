// Multiplication: the product of two operands.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

// Supplies the product to the shared two-operand control: Spec gives the caption, output pin 3 and
// the options, while Compute does the arithmetic. The template argument of CTwoOperandCtrl ties
// both to the control class, which therefore needs no members of its own. The spec is a
// function-local static, built on the first call and then returned by reference to every caller.
struct Multiplication {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Умножение",
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе произведение чисел"),
            .recording = Recording::OwnLabel,
            .resend = Resend::Recompute,
            .setter = Setter::Record,
            .operandDefault = 0.0f,
            // Scripts and stored projects know the second flag by this name.
            .secondReactionName = "SecondRection",
        };
        return spec;
    }
    static float Compute(float a, float b) { return a * b; }
};

}  // namespace jov::scalar

class CJovMultiplicationCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Multiplication> {};

JOV_COMPONENT(CJovMultiplicationCtrl, {.progId = "JOV.Multiplication.1",
                                       .name = "Умножение",
                                       .group = jov::Group::Scalar,
                                       .icon = "×",
                                       .help = "Перемножает два операнда"})
