// Random number: on each pulse of 1, a number drawn uniformly from [minimum, maximum).
#include "base/component.h"

#include <cmath>
#include <random>
#include <utility>

class CJOVRandomFloatCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVRandomFloatCtrl>& m) {
        using C = CJOVRandomFloatCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Признак активности (не влияет на работу)", &C::GetActivate, &C::SetActivate);
        m.Property(2, "MinimumOfDistribution", "Нижняя граница интервала", &C::GetMinimum, &C::SetMinimum);
        m.Property(3, "MaximumOfDistribution", "Верхняя граница интервала (не достигается)", &C::GetMaximum,
                   &C::SetMaximum);
    }

    tv::VBool GetActivate() const { return activate_; }
    void SetActivate(tv::VBool v) {
        activate_ = v;
        SetModifiedFlag();
    }
    float GetMinimum() const { return minimum_; }
    void SetMinimum(float v) {
        minimum_ = v;
        SetModifiedFlag();
    }
    float GetMaximum() const { return maximum_; }
    void SetMaximum(float v) {
        maximum_ = v;
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Случайное число"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Импульс для генерации нового числа"));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "На выходе случайное число"));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin != kPulse) return CJovBasicOle::RefreshData(in);
        // Recorded, so that a resend request no longer goes back to the source.
        StorePinInt(0, in.AsInt(), in.label);
        if (in.bits == 1) SendValue(kOutput, HelpString(), Draw());
        CJovBasicOle::RefreshData(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) override {
        if (const jov::PinRecord* pulse = PinAt(0); pulse != nullptr && !pulse->hasValue) RequestPinRefresh(0);
    }

    // Equal bounds give that value, reversed bounds are taken in order, and a span that is not finite gives no
    // number (NaN), so that the rejection below always ends.
    float Draw() {
        float lo = minimum_, hi = maximum_;
        if (lo == hi) return lo;
        if (lo > hi) std::swap(lo, hi);
        // In double, so that the span of two finite floats never overflows.
        const double span = static_cast<double>(hi) - lo;
        if (!std::isfinite(span)) return std::nanf("");
        for (;;) {
            const auto v = static_cast<float>(static_cast<double>(source_()) * 0x1p-32 * span + lo);
            if (v < hi) return v;
        }
    }

    tv::VBool activate_;
    float minimum_ = -1.0f;
    float maximum_ = 1.0f;
    std::random_device source_;  // the system's cryptographic source
};

JOV_COMPONENT(CJOVRandomFloatCtrl, {.progId = "JOV.RandomFloat.1",
                                    .name = "Случайное число",
                                    .group = jov::Group::Scalar,
                                    .icon = "⚄",
                                    .help = "По импульсу посылает случайное число из заданного интервала"})
