// Size of a text array: the count of elements received.
#include "components/array/common/text_converters.h"

namespace {

// Selects the Size conversion of the shared converter control at compile time; the class adds no
// code, so the behaviour comes from CConverterCtrl and only the caption and the registration texts
// are set here.
constexpr jov::array::ConverterSpec kSpec{jov::array::Converter::Size, "Размер массива (строковый)"};

}  // namespace

class CJOVArrayAnalyzerStrSizeCtrl final : public jov::array::CConverterCtrl<kSpec> {};

JOV_COMPONENT(CJOVArrayAnalyzerStrSizeCtrl, {.progId = "JOV.ArrayAnalyzerStrSize.1",
                                             .name = "Размер массива",
                                             .group = jov::Group::Array,
                                             .icon = "n{a}",
                                             .help = "Посылает число элементов строкового массива"})
