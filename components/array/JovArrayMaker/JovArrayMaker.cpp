// Number to array: collects the numbers of its input into an array that grows up to a top limit and then slides, or
// into a window of fixed size, and sends the array after every number.
#include "components/array/common/array_maker.h"

namespace {

constexpr jov::array::MakerSpec kSpec{jov::array::MakerElement::Number, "Формировщик массивов (число-массив)"};

}  // namespace

class CJovArrayMakerCtrl final : public jov::array::CMakerCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayMakerCtrl, {.progId = "JOV.ArrayMaker.1",
                                   .name = "Формировщик массивов",
                                   .group = jov::Group::Array,
                                   .icon = "→{ }",
                                   .help = "Собирает приходящие числа в массив и посылает его после каждого числа"})
