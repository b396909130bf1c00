// Sine: the sine of an angle in degrees or radians.
#include "components/scalar/common/angle_function.h"

namespace jov::scalar {

// Supplies the sine to the shared angle control through its template argument. The spec names the
// pins and the function; inverse is false because the angle is the input here, not the result.
// std::sin takes radians, so degrees have to be converted before the function is called.
struct Sinus {
    static const AngleFunctionSpec& Spec() {
        static const AngleFunctionSpec spec{
            .pins = {.caption = "Синус",
                     .input = Input(1, PinType::IN_SIGNAL, "Угол", "Значение угла"),
                     .output = Output(2, PinType::OUT_SIGNAL, "Выход", "Значение синуса угла")},
            .function = [](double x) { return std::sin(x); },
            .inverse = false,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovSinusCtrl final : public jov::scalar::CAngleFunctionCtrl<jov::scalar::Sinus> {};

JOV_COMPONENT(CJovSinusCtrl, {.progId = "JOV.Sinus.1",
                              .name = "Синус",
                              .group = jov::Group::Scalar,
                              .icon = "sin",
                              .help = "Находит синус угла"})
