// Date array maker: appends the current time, in whole seconds since 1970, to an array on every pulse, growing or in
// a window of fixed size, and sends the array after each.
#include "components/array/common/array_maker.h"

namespace {

constexpr jov::array::MakerSpec kSpec{jov::array::MakerElement::Time, "Формировщик массивов (дата-массив)"};

}  // namespace

class CJOVArrayMakerDateCtrl final : public jov::array::CMakerCtrl<kSpec> {};

JOV_COMPONENT(CJOVArrayMakerDateCtrl, {.progId = "JOV.ArrayMakerDate.1",
                                       .name = "Формировщик массивов (дата)",
                                       .group = jov::Group::Array,
                                       .icon = "→{t}",
                                       .help = "По каждому импульсу добавляет в массив текущее время и посылает его"})
