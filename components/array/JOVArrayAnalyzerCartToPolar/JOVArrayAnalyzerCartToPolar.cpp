// Cartesian to polar: magnitudes and phases of complex numbers given by their real and imaginary parts.
#include "components/array/common/transforms.h"

namespace {

using jov::array::TransformPin;

// Configures the shared transform control by constants alone: kPins describes two inputs and two
// outputs, kSpec joins them to the transform, and CTransformCtrl<kSpec> supplies the behaviour.
// The class adds no code of its own, so a change to the arithmetic belongs in the shared template.
constexpr TransformPin kPins[] = {
    {1, true, 1.0f / 3, "Re(F{ Y })", "Действительные части массива комплексных чисел", false, false},
    {2, true, 2.0f / 3, "Im(F{ Y })", "Мнимые части массива комплексных чисел", false, false},
    {3, false, 1.0f / 3, "Ampl{ Y }", "Выходной массив модулей массива комплексных чисел", true, true},
    {4, false, 2.0f / 3, "Phase{ Y }", "Выходной массив фаз массива комплексных чисел", true, true},
};
// Must stay constexpr, since it is a template argument, and must follow kPins, which it takes in.
constexpr jov::array::TransformSpec kSpec{jov::array::Transform::CartesianToPolar, "Преобр. координат в полярные",
                                          0x10000, kPins};

}  // namespace

class CJOVArrayAnalyzerCartToPolarCtrl final : public jov::array::CTransformCtrl<kSpec> {};

JOV_COMPONENT(CJOVArrayAnalyzerCartToPolarCtrl,
              {.progId = "JOV.ArrayAnalyzerCartToPolar.1",
               .name = "Преобразование координат в полярные",
               .group = jov::Group::Array,
               .icon = "r∠φ",
               .help = "Модули и фазы комплексных чисел по их действительным и мнимым частям"})
