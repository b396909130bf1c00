// Sum: the sum of the elements of an array, the model of the array statistics.
#include "components/array/common/statistics.h"

namespace {

constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Sum, "Сумма элементов массива", "Входной массив",
                                          jov::array::CountRule::Raised, 1};

}  // namespace

class CJovArrayAnalyzerSumCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerSumCtrl, {.progId = "JOV.ArrayAnalyzerCtrlSum.1",
                                         .name = "Сумма элементов массива",
                                         .group = jov::Group::Array,
                                         .icon = "Σ",
                                         .help = "Сумма элементов входного массива"})
