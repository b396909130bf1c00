// Text splitter: cuts a text at every delimiter character into the tokens of a text array.
#include "components/array/common/text_converters.h"

namespace {

constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::Splitter, "Формировщик массивов (деление строки)"};

}  // namespace

class CJovTextSplitterCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJovTextSplitterCtrl,
              {.progId = "JOV.TextSplitter.1",
               .name = "Разделитель строки на подстроки",
               .group = jov::Group::Array,
               .icon = "a;b",
               .help = "Делит строку на подстроки по разделителям и посылает их строковым массивом"})
