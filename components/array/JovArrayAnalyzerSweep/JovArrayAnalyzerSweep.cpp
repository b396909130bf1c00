// Sweep: the spread of an array, its greatest element less its least.
#include "components/array/common/statistics.h"

namespace {

// An empty class over CStatisticCtrl: the spec chooses the statistic and, like those of the
// maximum and the minimum, the Raised count rule. The caption here and the registered name are
// separate texts and differ.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Sweep, "Разброс значений массива", "Входнй массив",
                                          jov::array::CountRule::Raised, 1};

}  // namespace

class CJovArrayAnalyzerSweepCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerSweepCtrl, {.progId = "JOV.ArrayAnalyzerCtrlSweep.1",
                                           .name = "Размах значений массива",
                                           .group = jov::Group::Array,
                                           .icon = "↕",
                                           .help = "Разность наибольшего и наименьшего элементов массива"})
