// Size: the count of an array as it arrives.
#include "components/array/common/statistics.h"

namespace {

// The class is CStatisticCtrl instantiated with this spec and nothing more; the AsReceived rule
// sets how the count is taken, where the maximum and the minimum use Raised.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Size, "Размер массива (числовой)", "Входнй массив",
                                          jov::array::CountRule::AsReceived, 0};

}  // namespace

class CJovArrayAnalyzerSizeCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerSizeCtrl, {.progId = "JOV.ArrayAnalyzerCtrlSize.1",
                                          .name = "Размер массива",
                                          .group = jov::Group::Array,
                                          .icon = "#",
                                          .help = "Число элементов входного массива"})
