// Float array to text array: each element as a number in fixed point, or as the character of its code.
#include "components/array/common/text_converters.h"

namespace {

constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::FloatsToTexts, "Конвертер (числ мас - стр мас)"};

}  // namespace

class CJovFloatArrToStrArrCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJovFloatArrToStrArrCtrl,
              {.progId = "JOV.FloatArrToStrArr.1",
               .name = "Конвертер (числ. мас. - стр. мас.)",
               .group = jov::Group::Array,
               .icon = "1→a",
               .help = "Превращает числовой массив в строковый: числа текстом или символы по кодам"})
