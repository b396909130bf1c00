// Multiplication: the product of two operands.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

struct Multiplication {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Умножение",
            .first = Input(1, PinType::IN_SIGNAL, "Вход 1", "На вход подается первый операнд").At(1.0f / 3),
            .second = Input(2, PinType::IN_SIGNAL, "Вход 2", "На вход подается второй операнд").At(2.0f / 3),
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
