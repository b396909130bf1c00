// Trapezoid integration of an array with a fixed time step, optionally less the integral's mean.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Integrates an array by the trapezoid rule with a settable step between elements, and can
// subtract the mean from the result. The setters only store values; ComputeFrom passes them to
// Integrate, which fills the output buffer.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Интегрирование массива", .outputY = 1.0f / 3};

}  // namespace

class CJovArrayAnalyzerIntegCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerIntegCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerIntegCtrl>& m) {
        DescribeAbout(m);
        m.Property(1, "dTime", "Шаг по времени между элементами", &CJovArrayAnalyzerIntegCtrl::GetdTime,
                   &CJovArrayAnalyzerIntegCtrl::SetdTime);
        m.Property(2, "MeanSubstruction", "Вычитать среднее из результата",
                   &CJovArrayAnalyzerIntegCtrl::GetMeanSubstruction, &CJovArrayAnalyzerIntegCtrl::SetMeanSubstruction);
    }

    float GetdTime() const { return dt_; }
    // A step must be positive; anything else becomes the least step.
    void SetdTime(float dt) {
        // The comparison is also false for NaN, so zero, negative numbers and NaN all store 2e-6.
        dt_ = dt > 0.0f ? dt : 2e-6f;
        // No computation is requested here; the new step counts from the next ComputeFrom.
        SetModifiedFlag();
    }
    // Returns 1 for on, whatever nonzero value the client had set, because only a bool is kept.
    tv::VBool GetMeanSubstruction() const { return tv::VBool::FromRaw(subtractMean_ ? 1 : 0); }
    void SetMeanSubstruction(tv::VBool on) {
        subtractMean_ = static_cast<bool>(on);
        SetModifiedFlag();
    }

private:
    void ComputeFrom(std::span<const float> x) override {
        // With a step of 0.5, the elements 2 and 4 add an area of 0.5 · (2 + 4) / 2 = 1.5.
        SendOut(jov::array::Integrate(x, Out(), dt_, subtractMean_));
    }

    float dt_ = 1.0f;
    bool subtractMean_ = false;
};

JOV_COMPONENT(CJovArrayAnalyzerIntegCtrl, {.progId = "JOV.ArrayAnalyzerInteg.1",
                                           .name = "Интегрирование массива",
                                           .group = jov::Group::Array,
                                           .icon = "∫",
                                           .help = "Интеграл массива по методу трапеций"})
