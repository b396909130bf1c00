// The scales' front-end: starts the scales' unit and sends every weight it reads.
#include "components/generators/common/device_front.h"

#include <array>

class CJovBP05MCCtrl final : public jov::generators::CDeviceFrontCtrl {
public:
    static void Describe(tv::Members<CJovBP05MCCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // The unit's window goes three seconds after the start, once the scales have answered.
    CJovBP05MCCtrl()
        : CDeviceFrontCtrl(
              {.caption = "Весы BP05mc", .unitName = "Scales", .outputs = {kWeightPin, 0}, .hideDelayMs = 3000}) {}

private:
    enum Pin { kWeightPin = 1 };

    jov::channels::CUnit& Unit() override { return unit_; }
    std::span<float> ResultArea() override { return result_; }

    void AddPins() override {
        AddPin(jov::Output(kWeightPin, jov::PinType::OUT_SIGNAL, "Вес", "Выходные значения весов")
                   .At(1, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, true));
        AddPropertyManagerPin();
        Setqueue(10);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    jov::channels::CUnit unit_;
    std::array<float, 1> result_{};
};

JOV_COMPONENT(CJovBP05MCCtrl, {.progId = "JOV.BP05MC.1",
                               .name = "Весы BP05mc",
                               .group = jov::Group::Unit,
                               .icon = "кг",
                               .help = "Передаёт вес, измеренный весами",
                               .classId = "{3456889B-1A2C-4018-B2AB-D37F8964602C}"})
