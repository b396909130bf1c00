// Vertical process indicator: a number as a vertical bar filled from the bottom.
#include "components/indicators/common/bar_indicator.h"

namespace {

// Sets up the vertical variant of the bar indicator; like its horizontal twin, the class only
// passes kSpec to CBarIndicatorCtrl. The names here are Russian and number four, with no
// counterpart to the horizontal bar's "Surround", so the two lists are not interchangeable.
constexpr const char* kStyles[] = {"Косые линии", "Раздробленный", "Выпуклый", "Виста"};

// The operator size is the horizontal bar's turned round, 40 by 100 instead of 100 by 40, to suit
// the axis.
const jov::indicators::BarSpec kSpec{.axis = jov::indicators::BarAxis::Vertical,
                                     .caption = "Вертикальный индикатор процесса",
                                     .operatorWidth = 40,
                                     .operatorHeight = 100,
                                     .styleNames = kStyles};

}  // namespace

class CJOVVertProcessIndCtrl final : public jov::indicators::CBarIndicatorCtrl {
public:
    CJOVVertProcessIndCtrl() : CBarIndicatorCtrl(kSpec) {}
};

JOV_COMPONENT(CJOVVertProcessIndCtrl, {.progId = "JOV.VertProcessInCtrl.1",
                                       .name = "Вертикальный индикатор процесса",
                                       .group = jov::Group::Indicator,
                                       .icon = "▮",
                                       .inOperate = true,
                                       .help = "Показывает число вертикальной полосой с процентом заполнения",
                                       .classId = "{7BC57A87-141A-4057-BE05-63A680AB7AFC}"})
