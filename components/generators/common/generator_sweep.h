// The frequency sweeps, linear and logarithmic: one control on the generator life cycle, with what tells the two
// apart (kind, the duration the unit is told, captions, remote codes, the superposition input, persistence) in a
// table row each.
#pragma once

#include "components/generators/common/generator_control.h"

#include <cmath>

namespace jov::generators {

struct SweepVariant {
    std::int32_t kind;
    const char* caption;            // display name
    const char* createText;         // the caption the block is created with
    const char* levelDescription;   // pin 4
    const char* cyclicDescription;  // pin 6
    bool clearsAddressFlag;         // after the full write
    bool persistsNumberAndSerial;   // from version 0x10001
    // The duration written at index 7, in single precision, as computed: it may be infinite or not a number.
    float (*duration)(float start, float end, float rate);
};

inline float LinearSweepDuration(float start, float end, float rate) {
    return (end - start) / rate;
}
inline float LogSweepDuration(float start, float end, float rate) {
    return std::log10(end / start) / std::log10(2.0f) / rate * 60.0f;
}

inline constexpr SweepVariant kLinearSweep{kind::kLinearSweep,
                                           "Линейная ЧМ",
                                           "Линейная частотная модуляция",
                                           "Уровень сигнала ЛинЧМ",
                                           "Цикличность сигнала ЛинЧМ",
                                           false,
                                           true,
                                           LinearSweepDuration};
inline constexpr SweepVariant kLogSweep{kind::kLogSweep,
                                        "Логарифмическая ЧМ",
                                        "Логарифмическая частотная модуляция",
                                        "Уровень сигнала ЛогЧМ",
                                        "Цикличность сигнала ЛогЧМ",
                                        true,
                                        false,
                                        LogSweepDuration};

// The unit index of the sweep's duration.
inline constexpr std::int32_t kSweepDurationIndex = 7;

class CSweepCtrl : public CGeneratorCtrl {
public:
    template <class C>
    static void DescribeSweep(tv::Members<C>& m) {
        using S = CSweepCtrl;
        DescribeSignal(m, "Задать начальную и конечную частоту, уровень, скорость и цикличность и включить сигнал",
                       &S::SetSignal);
        DescribeParameter<kStart>(m, 3, "StartFrequency", "Начальная частота развёртки, Гц");
        DescribeParameter<kEnd>(m, 4, "EndFrequency", "Конечная частота развёртки, Гц");
        DescribeParameter<kLevel>(m, 5, "Level", "Уровень (амплитуда) сигнала, В");
        DescribeParameter<kRate>(m, 6, "Speed", RateDescription(C::kVariant));
        DescribeActivate(m, 7);
        m.Property(8, "Cyclic", "Цикличность развёртки: повторять её с начальной частоты", &S::GetCyclic,
                   &S::SetCyclic);
        DescribeDevice(m, 9);
    }

    void SetSignal(float start, float end, float level, float rate, tv::VBool cyclic);

    tv::VBool GetCyclic() const { return StoredFlag(Parameter(kCyclic)); }
    void SetCyclic(tv::VBool cyclic);

protected:
    explicit CSweepCtrl(const SweepVariant& variant);

private:
    // In the order the superposition hears them.
    enum Field { kStart, kEnd, kLevel, kRate, kCyclic };
    enum Pin { kStartPin = 2, kEndPin, kLevelPin, kRatePin, kCyclicPin, kOnPin };
    static constexpr InputBinding kInputs[] = {{kStartPin, kStart}, {kEndPin, kEnd},       {kLevelPin, kLevel},
                                               {kRatePin, kRate},   {kCyclicPin, kCyclic}, {kOnPin, kOnFlag}};

    static const char* RateDescription(const SweepVariant& v) {
        return v.kind == kind::kLinearSweep ? "Скорость изменения частоты, Гц/с"
                                            : "Скорость изменения частоты, октав в минуту";
    }

    const GeneratorKind& Kind() const override { return *FindKind(variant_.kind); }
    void WriteAll() override;
    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;

    const SweepVariant& variant_;
};

}  // namespace jov::generators
