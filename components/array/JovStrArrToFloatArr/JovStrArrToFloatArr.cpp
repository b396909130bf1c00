// Text array to float array: the number each element begins with, 0 where it begins with none.
#include "components/array/common/text_converters.h"

namespace {

constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::TextsToFloats, "Конвертер (стр мас - числ мас)"};

}  // namespace

class CJovStrArrToFloatArrCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJovStrArrToFloatArrCtrl,
              {.progId = "JOV.StrArrToFloatArr.1",
               .name = "Конвертер (стр. мас. - числ. мас.)",
               .group = jov::Group::Array,
               .icon = "a→1",
               .help = "Читает числа из элементов строкового массива и посылает числовой массив"})
