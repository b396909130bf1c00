// Forward Fourier transform: the lower half of the unscaled spectrum of a real array, zero-padded to a power of two.
#include "components/array/common/transforms.h"

namespace {

using jov::array::TransformPin;

constexpr TransformPin kPins[] = {
    {1, true, 0.5f, "{ Y }", "Входной массив", false, false},
    {2, false, 1.0f / 3, "Re(F{ Y })", "Действительные коэффициенты преобразования Фурье", true, true},
    {3, false, 2.0f / 3, "Im(F{ Y })", "Мнимые коэффициенты преобразования Фурье", true, true},
};
constexpr jov::array::TransformSpec kSpec{jov::array::Transform::Forward, "Преобразование Фурье", 0x30000, kPins};

}  // namespace

class CJovArrayAnalyzerFourierCtrl final : public jov::array::CTransformCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerFourierCtrl,
              {.progId = "JOV.ArrayAnalyzerFourier.1",
               .name = "Преобразование Фурье",
               .group = jov::Group::Array,
               .icon = "ℱ",
               .help = "Действительные и мнимые коэффициенты преобразования Фурье входного массива"})
