// Text array to text: every element followed by the separator, in one text.
#include "components/array/common/text_converters.h"

namespace {

constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::Joiner, "Конвертер (стр мас - строка)"};

}  // namespace

class CJOVStrArrToStrCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJOVStrArrToStrCtrl,
              {.progId = "JOV.StrArrToStr.1",
               .name = "Конвертер (стр. мас. - строка)",
               .group = jov::Group::Array,
               .icon = "{a}→",
               .help = "Соединяет элементы строкового массива в одну строку, ставя разделитель после каждого"})
