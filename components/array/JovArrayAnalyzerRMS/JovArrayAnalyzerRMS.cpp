// RMS: the root mean square of an array over whole half-periods.
#include "components/array/common/statistics.h"

namespace {

// All behaviour comes from CStatisticCtrl, instantiated with this spec; the class and its
// registration add only identity and texts. Unlike the maximum and the minimum, it takes the count
// by the AsReceived rule and has no property strings.
constexpr jov::array::StatisticSpec kSpec{jov::array::Statistic::Rms, "Среднеквадратичное значение", "Входнй массив",
                                          jov::array::CountRule::AsReceived, 2};

}  // namespace

class CJovArrayAnalyzerRMSCtrl final : public jov::array::CStatisticCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerRMSCtrl, {.progId = "JOV.ArrayAnalyzerCtrlRMS.1",
                                         .name = "Среднеквадратичное значение",
                                         .group = jov::Group::Array,
                                         .icon = "√x²",
                                         .help = "Среднеквадратичное значение массива по целому числу полупериодов"})
