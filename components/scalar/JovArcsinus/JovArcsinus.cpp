// Arcsine: the angle, in degrees or radians, whose sine is the input.
#include "components/scalar/common/angle_function.h"

namespace jov::scalar {

// Supplies the arcsine to the shared angle control, which takes its pins and its function from
// Spec(). The function works in radians: std::asin gives -pi/2 to pi/2, so 0.5 yields about 0.524,
// which is 30 degrees, and an argument outside -1..1 yields NaN.
struct Arcsinus {
    static const AngleFunctionSpec& Spec() {
        // One instance serves all callers; it is built on the first call and the returned
        // reference stays valid afterwards.
        static const AngleFunctionSpec spec{
            .pins = {.caption = "Арксинус",
                     .input = Input(1, PinType::IN_SIGNAL, "Значение", "Значение арксинуса"),
                     .output = Output(2, PinType::OUT_SIGNAL, "Угол", "Угол для соответсвующего значения синуса")},
            .function = [](double x) { return std::asin(x); },
            .inverse = true,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovArcsinusCtrl final : public jov::scalar::CAngleFunctionCtrl<jov::scalar::Arcsinus> {};

JOV_COMPONENT(CJovArcsinusCtrl, {.progId = "JOV.Arcsinus.1",
                                 .name = "Арксинус",
                                 .group = jov::Group::Scalar,
                                 .icon = "asin",
                                 .help = "Находит угол по значению синуса"})
