// Text array maker: appends each text that arrives to a text array, growing or in a window of fixed size, and sends
// the array after every text.
#include "components/array/common/array_maker.h"

namespace {

constexpr jov::array::MakerSpec kSpec{jov::array::MakerElement::Text, "Формировщик массивов (текст-массив)"};

}  // namespace

class CJovArrayMakerStrCtrl final : public jov::array::CMakerCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayMakerStrCtrl, {.progId = "JOV.ArrayMakerStr.1",
                                      .name = "Формировщик массивов (текст)",
                                      .group = jov::Group::Array,
                                      .icon = "→{a}",
                                      .help = "Собирает приходящие строки в строковый массив и посылает его"})
