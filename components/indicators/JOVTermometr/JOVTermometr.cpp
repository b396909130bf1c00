// Thermometer: a number as the liquid in a tube with a bulb, beside a scale, with a unit text above the tube.
#include "components/indicators/common/vessel_indicator.h"

namespace {

// Sets up the thermometer variant of the vessel indicator, leaving its behaviour to
// CVesselIndicatorCtrl. The constructor hands the base kSpec, with the vessel, caption, tall
// narrow operator size and two liquid colours, and Describe adds the unit text and the animation
// switch to the shared members.
const jov::indicators::VesselSpec kSpec{.vessel = jov::indicators::Vessel::Thermometer,
                                        .caption = "Термометр",
                                        .operatorWidth = 90,
                                        .operatorHeight = 500,
                                        .liquidUp = 0x0000F4,
                                        .liquidDown = 0x00007F};

}  // namespace

class CJOVTermometrCtrl final : public jov::indicators::CVesselIndicatorCtrl {
public:
    CJOVTermometrCtrl() : CVesselIndicatorCtrl(kSpec) {}

    static void Describe(tv::Members<CJOVTermometrCtrl>& m) {
        using C = CJOVTermometrCtrl;
        // The shared members come first, then this control's own from id 16 on.
        CVesselIndicatorCtrl::Describe(m);
        m.Property(16, "Measuring", "Единица измерения над трубкой", &C::GetUnit, &C::SetUnit);
        // The name is AnimationEnable here and AnimationEnabled in the flask, and the id differs
        // too, though both use GetAnimation and SetAnimation. A script written for one does not
        // fit the other.
        m.Property(17, "AnimationEnable", "Плавное движение к новому значению", &C::GetAnimation, &C::SetAnimation);
    }
};

JOV_COMPONENT(CJOVTermometrCtrl, {.progId = "JOV.TermometrCtrl.1",
                                  .name = "Термометр",
                                  .group = jov::Group::Indicator,
                                  .icon = "°C",
                                  .inOperate = true,
                                  .help = "Показывает число столбиком жидкости в термометре со шкалой",
                                  .classId = "{220E283C-9DD2-4A97-BA7D-635D8C3B1BB9}"})
