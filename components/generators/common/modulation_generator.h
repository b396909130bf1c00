// The two modulated generators: a sine carrier whose amplitude (AM) or frequency (FM) a second, slower sine moves.
// They are twins that differ in their kind row, caption and pin descriptions, which a spec gives.
#pragma once

#include "components/generators/common/generator_control.h"

namespace jov::generators {

struct ModulationSpec {
    std::int32_t kind;
    const char* caption;  // also the display name
    const char* modulationFrequencyPin;
    const char* levelPin;
    const char* depthPin;
    const char* depthProperty;  // the description of `Depth`
};

class CModulationCtrl : public CGeneratorCtrl {
public:
    explicit CModulationCtrl(const ModulationSpec& spec);

    void SetSignal(float carrier, float modulationFrequency, float level, float depth);

protected:
    template <class T>
    static void DescribeMembers(tv::Members<T>& m, const ModulationSpec& spec) {
        using C = CModulationCtrl;
        DescribeSignal(m, "Задать частоту несущей, частоту модуляции, уровень и глубину и включить сигнал",
                       &C::SetSignal);
        DescribeParameter<kCarrier>(m, 3, "CentralFrequency", "Частота несущего сигнала, Гц");
        DescribeParameter<kModulationFrequency>(m, 4, "ModFrequency", "Частота модулирующего сигнала, Гц");
        DescribeParameter<kLevel>(m, 5, "Level", "Уровень (амплитуда) несущего сигнала, В");
        DescribeParameter<kDepth>(m, 6, "Depth", spec.depthProperty);
        DescribeActivate(m, 7);
        DescribeDevice(m, 8);
    }

private:
    // The order of the kind row.
    enum Field { kCarrier, kModulationFrequency, kLevel, kDepth };
    enum Pin { kCarrierPin = 2, kModulationFrequencyPin, kLevelPin, kDepthPin, kOnPin };
    static constexpr InputBinding kInputs[] = {{kCarrierPin, kCarrier},
                                               {kModulationFrequencyPin, kModulationFrequency},
                                               {kLevelPin, kLevel},
                                               {kDepthPin, kDepth},
                                               {kOnPin, kOnFlag}};

    const GeneratorKind& Kind() const override { return kind_; }
    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;

    const ModulationSpec& spec_;
    const GeneratorKind& kind_;
};

// A library's control: the members described with its spec.
template <const ModulationSpec& Spec>
class CModulationGenerator : public CModulationCtrl {
public:
    CModulationGenerator() : CModulationCtrl(Spec) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        DescribeMembers(m, Spec);
    }
};

}  // namespace jov::generators
