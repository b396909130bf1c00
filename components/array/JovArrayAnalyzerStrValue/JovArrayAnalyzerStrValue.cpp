// Element of a text array: the text at the chosen index.
#include "components/array/common/text_converters.h"

namespace {

// The behaviour is that of CConverterCtrl, and Converter::ElementValue in this spec selects which
// conversion it performs. The class body is empty, so any change to how the element is chosen
// belongs in the shared template.
constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::ElementValue, "Значение элемента массива (строковый)"};

}  // namespace

class CJovArrayAnalyzerStrValueCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerStrValueCtrl, {.progId = "JOV.ArrayAnalyzerStrValue.1",
                                              .name = "Значение элемента массива",
                                              .group = jov::Group::Array,
                                              .icon = "a[i]",
                                              .help = "Посылает элемент строкового массива с заданным индексом"})
