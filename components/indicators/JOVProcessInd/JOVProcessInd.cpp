// Horizontal process indicator: a number as a horizontal bar filled from the left.
#include "components/indicators/common/bar_indicator.h"

namespace {

// Sets up the horizontal variant of the bar indicator; the class adds no members and passes kSpec
// to CBarIndicatorCtrl, which does the work. The style names stand before kSpec because its
// initializer refers to them. There are five, one more than the vertical bar has.
constexpr const char* kStyles[] = {"Oblique line", "Fragmented", "Convex", "Vista", "Surround"};

const jov::indicators::BarSpec kSpec{.axis = jov::indicators::BarAxis::Horizontal,
                                     .caption = "Индикатор процесса",
                                     .operatorWidth = 100,
                                     .operatorHeight = 40,
                                     .styleNames = kStyles};

}  // namespace

class CJOVProcessIndCtrl final : public jov::indicators::CBarIndicatorCtrl {
public:
    CJOVProcessIndCtrl() : CBarIndicatorCtrl(kSpec) {}
};

// COM clients find a control by its ProgID or class id, so changing either cuts off those that
// already use it.
JOV_COMPONENT(CJOVProcessIndCtrl, {.progId = "JOV.ProcessIndCtrl.1",
                                   .name = "Индикатор процесса",
                                   .group = jov::Group::Indicator,
                                   .icon = "▬",
                                   .inOperate = true,
                                   .help = "Показывает число горизонтальной полосой с процентом заполнения",
                                   .classId = "{F87724E8-074E-485F-8C5D-22B0EA9F44D1}"})
