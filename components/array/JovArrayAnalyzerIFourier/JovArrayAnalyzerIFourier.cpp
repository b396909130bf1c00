// Inverse Fourier transform: a real array from real and imaginary coefficients, unscaled.
#include "components/array/common/transforms.h"

namespace {

using jov::array::TransformPin;

// Describes an inverse Fourier component entirely as data: pins 1 and 2 take the real and
// imaginary coefficients and pin 3 gives the rebuilt array. CTransformCtrl does all the work from
// this table and the spec below.
constexpr TransformPin kPins[] = {
    {1, true, 1.0f / 3, "Re(F{ Y })", "Действительные коэффициенты преобразования Фурье", false, false},
    {2, true, 2.0f / 3, "Im(F{ Y })", "Мнимые коэффициенты преобразования Фурье", false, false},
    {3, false, 0.5f, "{ Y }", "Выходной массив", true, true},
};
// The version argument differs from the one in the forward transform's spec, so do not copy one
// spec over the other unchecked.
constexpr jov::array::TransformSpec kSpec{jov::array::Transform::Inverse, "Обратное преобразование Фурье", 0x10000,
                                          kPins};

}  // namespace

class CJovArrayAnalyzerIFourierCtrl final : public jov::array::CTransformCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerIFourierCtrl,
              {.progId = "JOV.ArrayAnalyzerIFourier.1",
               .name = "Обратное преобразование Фурье",
               .group = jov::Group::Array,
               .icon = "ℱ⁻¹",
               .help = "Массив, восстановленный по действительным и мнимым коэффициентам преобразования Фурье"})
