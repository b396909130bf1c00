// StdDev: the standard deviation of an array, with divisor n - 1.
#include "components/array/common/statistics.h"

namespace {

// CStatisticCtrl does the whole job from this spec, which names the statistic, its texts and the
// AsReceived count rule; the class itself is empty and gives JOV_COMPONENT a distinct type to
// register.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::StdDev, "Среднеквадратическое отклонение",
                                          "Входнй массив", jov::array::CountRule::AsReceived, 2};

}  // namespace

class CJovArrayAnalyzerStdDevCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerStdDevCtrl, {.progId = "JOV.ArrayAnalyzerCtrlStdDev.1",
                                            .name = "Среднеквадратическое отклонение",
                                            .group = jov::Group::Array,
                                            .icon = "σ",
                                            .help = "Среднеквадратическое отклонение элементов массива"})
