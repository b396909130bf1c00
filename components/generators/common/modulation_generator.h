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
        using G = CGeneratorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "SetSignal", "Задать частоту несущей, частоту модуляции, уровень и глубину и включить сигнал",
                 &C::SetSignal);
        m.Method(2, "DeleteSignal", "Выключить сигнал", &G::DeleteSignal);
        m.Property(3, "CentralFrequency", "Частота несущего сигнала, Гц", &G::GetParameter<kCarrier>,
                   &G::SetParameter<kCarrier>);
        m.Property(4, "ModFrequency", "Частота модулирующего сигнала, Гц", &G::GetParameter<kModulationFrequency>,
                   &G::SetParameter<kModulationFrequency>);
        m.Property(5, "Level", "Уровень (амплитуда) несущего сигнала, В", &G::GetParameter<kLevel>,
                   &G::SetParameter<kLevel>);
        m.Property(6, "Depth", spec.depthProperty, &G::GetParameter<kDepth>, &G::SetParameter<kDepth>);
        m.Property(7, "Activate", "Включение генератора", &G::GetActivate, &G::SetActivate);
        m.Property(8, "Number", "Номер генератора устройства, от 0", &G::GetNumber, &G::SetNumber);
        m.Property(9, "DeviceType", "Тип устройства с генератором", &G::GetDeviceType, &G::SetDeviceType);
        m.Property(10, "SerialNumber", "Серийный номер устройства с генератором", &G::GetSerialNumber,
                   &G::SetSerialNumber);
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
