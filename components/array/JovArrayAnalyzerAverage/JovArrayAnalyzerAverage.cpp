// Average: the arithmetic mean of an array.
#include "components/array/common/statistics.h"

namespace {

// Sets up the shared statistic component to give the arithmetic mean of an array. The class below
// adds no code, so a change in behaviour belongs either in this spec or in CStatisticCtrl.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Average, "Среднее арифметическое значение",
                                          "Входной массив", jov::array::CountRule::Raised, 1};

}  // namespace

// The spec is a template argument, so it must stay a constant expression.
class CJovArrayAnalyzerAverageCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerAverageCtrl, {.progId = "JOV.ArrayAnalyzerCtrlAverage.1",
                                             .name = "Среднеарифметическое значение массива",
                                             .group = jov::Group::Array,
                                             .icon = "x̄",
                                             .help = "Среднее арифметическое элементов массива"})
