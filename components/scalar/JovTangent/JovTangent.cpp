// Tangent: the tangent of an angle in degrees or radians.
#include "components/scalar/common/angle_function.h"

namespace jov::scalar {

// Supplies the tangent to the shared angle control through its template argument, with the angle
// as input and so inverse false. std::tan takes radians; since no double equals pi/2 exactly, an
// angle of 90 degrees gives a huge finite number in double, not infinity.
struct Tangent {
    static const AngleFunctionSpec& Spec() {
        static const AngleFunctionSpec spec{
            .pins = {.caption = "Тангенс",
                     .input = Input(1, PinType::IN_SIGNAL, "Угол", "Значение угла"),
                     .output = Output(2, PinType::OUT_SIGNAL, "Выход", "Значение тангенса угла")},
            .function = [](double x) { return std::tan(x); },
            .inverse = false,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovTangentCtrl final : public jov::scalar::CAngleFunctionCtrl<jov::scalar::Tangent> {};

JOV_COMPONENT(CJovTangentCtrl, {.progId = "JOV.Tangent.1",
                                .name = "Тангенс",
                                .group = jov::Group::Scalar,
                                .icon = "tg",
                                .help = "Находит тангенс угла"})
