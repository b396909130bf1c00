// Arccosine: the angle, in degrees or radians, whose cosine is the input.
#include "components/scalar/common/angle_function.h"

namespace jov::scalar {

// Supplies the arccosine to the shared angle control, which takes its pins and its function from
// Spec(). The function works in radians: std::acos gives 0 to pi, so 0.5 yields about 1.047, which
// is 60 degrees, and an argument outside -1..1 yields NaN.
struct Arccosinus {
    static const AngleFunctionSpec& Spec() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid for every caller.
        static const AngleFunctionSpec spec{
            .pins = {.caption = "Арккосинус",
                     .input = Input(1, PinType::IN_SIGNAL, "Значение", "Значение арккосинуса"),
                     .output = Output(2, PinType::OUT_SIGNAL, "Угол", "Угол для соответсвующего значения косинуса")},
            .function = [](double x) { return std::acos(x); },
            .inverse = true,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovArccosinusCtrl final : public jov::scalar::CAngleFunctionCtrl<jov::scalar::Arccosinus> {};

JOV_COMPONENT(CJovArccosinusCtrl, {.progId = "JOV.Arccosinus.1",
                                   .name = "Арккосинус",
                                   .group = jov::Group::Scalar,
                                   .icon = "acos",
                                   .help = "Находит угол по значению косинуса"})
