// Max: the greatest element of an array, or the index of its first occurrence.
#include "components/array/common/statistics.h"

namespace {

// The class adds no code of its own: CExtremeCtrl does all the work, steered by this spec and the
// two strings below, and JOV_COMPONENT describes the finished class under its ProgID. A change of
// behaviour here is a change of a template argument.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Max, "Максимальное значение массива",
                                          "Входной массив для поиска максимума", jov::array::CountRule::Raised, 1};
// A named array is needed because a string literal cannot itself be a template argument.
constexpr char kProperty[] = "MaxType";
constexpr char kStored[] = "Тип значения при вычислении максимума";

}  // namespace

class CJovArrayAnalyzerMaxCtrl final : public jov::array::CExtremeCtrl<kSpec, kProperty, kStored> {};

JOV_COMPONENT(CJovArrayAnalyzerMaxCtrl, {.progId = "JOV.ArrayAnalyzerCtrlMax.1",
                                         .name = "Максимальное значение массива",
                                         .group = jov::Group::Array,
                                         .icon = "max",
                                         .help = "Наибольший элемент массива или его индекс"})
