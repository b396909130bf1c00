// Power: a number raised to a power, computed in double precision.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

// Gives the shared two-operand control its pins, caption and formula; pin 1 is the base and pin 2
// the exponent, so swapping the two changes the result.
struct Power {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Степень",
            .first = Input(1, PinType::IN_SIGNAL, "Число", "На вход подается число, возводимое в степень").At(1.0f / 3),
            .second =
                Input(2, PinType::IN_SIGNAL, "Степень", "На вход подается степень, в которую будет возводиться число")
                    .At(2.0f / 3),
            .output = Output(3, PinType::OUT_SIGNAL, "Выход", "На выходе первый операнд в степени второго"),
        };
        return spec;
    }
    // 2 and 10 give 1024, and 0 to the power 0 gives 1. A negative base with a fractional exponent
    // gives NaN. A result can fit a double and still exceed a float, as 10 to the power 39 does.
    static float Compute(float a, float b) { return static_cast<float>(std::pow(double{a}, double{b})); }
};

}  // namespace jov::scalar

class CJovDegreeCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Power> {};

JOV_COMPONENT(CJovDegreeCtrl, {.progId = "JOV.Degree.1",
                               .name = "Степень",
                               .group = jov::Group::Scalar,
                               .icon = "xʸ",
                               .help = "Возводит первый операнд в степень второго"})
