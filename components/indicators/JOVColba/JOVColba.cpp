// Flask: a number as the liquid level in a cylinder seen slightly from above, beside a scale.
#include "components/indicators/common/vessel_indicator.h"

namespace {

// Sets up the flask variant of the vessel indicator, leaving its behaviour to
// CVesselIndicatorCtrl. The constructor hands the base kSpec, which picks the vessel, caption,
// operator size and the two liquid colours, and Describe adds the animation switch to the shared
// members.
const jov::indicators::VesselSpec kSpec{.vessel = jov::indicators::Vessel::Flask,
                                        .caption = "Колба",
                                        .operatorWidth = 150,
                                        .operatorHeight = 250,
                                        .liquidUp = 0xFFF400,
                                        .liquidDown = 0xFF7F00};

}  // namespace

class CJOVColbaCtrl final : public jov::indicators::CVesselIndicatorCtrl {
public:
    CJOVColbaCtrl() : CVesselIndicatorCtrl(kSpec) {}

    static void Describe(tv::Members<CJOVColbaCtrl>& m) {
        using C = CJOVColbaCtrl;
        // This Describe hides the base's, so the shared members are listed only because of this
        // call.
        CVesselIndicatorCtrl::Describe(m);
        // Id 16 is the animation switch here but the unit text in the thermometer, so ids do not
        // carry over between the two.
        m.Property(16, "AnimationEnabled", "Плавное движение к новому значению", &C::GetAnimation, &C::SetAnimation);
    }
};

JOV_COMPONENT(CJOVColbaCtrl, {.progId = "JOV.ColbaCtrl.1",
                              .name = "Колба",
                              .group = jov::Group::Indicator,
                              .icon = "⊔",
                              .inOperate = true,
                              .help = "Показывает число уровнем жидкости в колбе со шкалой",
                              .classId = "{7D02A612-573F-4AA4-A5F2-0ED0A48D8FFD}"})
