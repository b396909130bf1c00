// Scaling: maps Min to -1 and Max to 1 linearly.
#include "components/scalar/common/one_input.h"

namespace {

// Computes a linear mapping of each input number and sends the result at once. The constant
// describes the two pins to the base class, which the control's constructor hands it to. Changing
// a bound only stores it, so the output follows at the next input.
const jov::scalar::OneInputSpec kSpec{
    .caption = "Масштабирование",
    .input = jov::Input(1, jov::PinType::IN_SIGNAL, "Вход", "На вход подается число для масштабирования"),
    .output = jov::Output(2, jov::PinType::OUT_SIGNAL, "Выход", "На выходе результат масштабирования"),
};

}  // namespace

class CJOVScalingCtrl final : public jov::scalar::COneInputCtrl {
public:
    CJOVScalingCtrl() : COneInputCtrl(kSpec) {}

    static void Describe(tv::Members<CJOVScalingCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Min", "Значение, переходящее в -1", &CJOVScalingCtrl::GetMin, &CJOVScalingCtrl::SetMin);
        m.Property(2, "Max", "Значение, переходящее в 1", &CJOVScalingCtrl::GetMax, &CJOVScalingCtrl::SetMax);
    }

    float GetMin() const { return min_; }
    void SetMin(float v) {
        min_ = v;
        SetModifiedFlag();
    }
    float GetMax() const { return max_; }
    void SetMax(float v) {
        max_ = v;
        SetModifiedFlag();
    }

private:
    // Equal bounds (both 0 in a new component) give infinities or NaN, as computed.
    void OnInput(const tv::Arrival& in) override {
        const float x = in.AsFloat();
        StorePinFloat(0, in.label, x);
        // With Min 0 and Max 10 the first term is 10 / -10 = -1, and an input of 5 adds 10 / 10 =
        // 1, which gives 0. Nothing is clamped, so 15 gives 2. Min may be the larger bound: the
        // slope is then negative. An input that is not finite gives NaN, which is still stored and
        // sent.
        const float result = std::isfinite(x) ? (min_ + max_) / (min_ - max_) + x * 2.0f / (max_ - min_) : NAN;
        // Slot 0 holds the input under its sender's label, and slot 1 holds the result under this
        // component's own help string.
        StorePinFloat(1, HelpString(), result);
        SendResult(result);
    }

    float min_ = 0;
    float max_ = 0;
};

JOV_COMPONENT(CJOVScalingCtrl, {.progId = "JOV.Scaling.1",
                                .name = "Масштабирование",
                                .group = jov::Group::Scalar,
                                .icon = "±1",
                                .help = "Линейно переводит диапазон от Min до Max в диапазон от -1 до 1"})
