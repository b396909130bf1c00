// Min: the least element of an array, or the index of its first occurrence.
#include "components/array/common/statistics.h"

namespace {

// Built like the maximum component: CExtremeCtrl holds all the behaviour, and this file only picks
// the statistic, the texts and the count rule that it is instantiated with.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Min, "Минимальное значение массива", "Входной массив",
                                          jov::array::CountRule::Raised, 1};
// The array has static storage, so it can be a template argument; the literal alone could not.
constexpr char kProperty[] = "MinType";
constexpr char kStored[] = "Тип значения при вычислении минимума";

}  // namespace

class CJovArrayAnalyzerMinCtrl final : public jov::array::CExtremeCtrl<kSpec, kProperty, kStored> {};

JOV_COMPONENT(CJovArrayAnalyzerMinCtrl, {.progId = "JOV.ArrayAnalyzerCtrlMin.1",
                                         .name = "Минимальное значение массива",
                                         .group = jov::Group::Array,
                                         .icon = "min",
                                         .help = "Наименьший элемент массива или его индекс"})
