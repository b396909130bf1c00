// Polar to cartesian: real and imaginary parts of complex numbers given by their magnitudes and phases.
#include "components/array/common/transforms.h"

namespace {

using jov::array::TransformPin;

// Describes a component wholly by constants: kPins lists magnitude and phase as inputs 1 and 2 and
// the real and imaginary parts as outputs 3 and 4, and kSpec hands that table with the transform
// choice to CTransformCtrl. The class body is empty, so pins and caption change here and the
// computation in the template.
constexpr TransformPin kPins[] = {
    {1, true, 1.0f / 3, "Ampl{ Y })", "Массив модулей массива комплексных чисел", false, false},
    {2, true, 2.0f / 3, "Phase{ Y }", "Массив фаз массива комплексных чисел", false, false},
    {3, false, 1.0f / 3, "Re(F{ Y }", "Действительные части массива комплексных чисел", true, true},
    {4, false, 2.0f / 3, "Im(F{ Y })", "Мнимые части массива комплексных чисел", true, true},
};
// Declared after kPins because it takes the table in.
constexpr jov::array::TransformSpec kSpec{jov::array::Transform::PolarToCartesian, "Преобр. координат в декартовы",
                                          0x10000, kPins};

}  // namespace

class CJOVArrayAnalyzerPolarToCartCtrl final : public jov::array::CTransformCtrl<kSpec> {};

JOV_COMPONENT(CJOVArrayAnalyzerPolarToCartCtrl,
              {.progId = "JOV.ArrayAnalyzerPolarToCart.1",
               .name = "Преобразование координат в декартовы",
               .group = jov::Group::Array,
               .icon = "x+iy",
               .help = "Действительные и мнимые части комплексных чисел по их модулям и фазам"})
