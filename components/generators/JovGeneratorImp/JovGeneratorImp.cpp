// Pulse generator: plays rectangular pulses of given frequency, level, shift and porosity (the period over the pulse
// length) on one generator output of a converter device through the generator unit.
#include "components/generators/common/generator_control.h"

namespace gen = jov::generators;

class CJovGeneratorImpCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorImpCtrl>& m) {
        using C = CJovGeneratorImpCtrl;
        DescribeSignal(m, "Задать частоту, уровень, смещение и скважность и включить сигнал", &C::SetSignal);
        DescribeParameter<kFrequency>(m, 3, "Frequency", "Частота следования импульсов, Гц");
        DescribeParameter<kLevel>(m, 4, "Level", "Уровень (высота) импульсов над смещением, В");
        DescribeParameter<kShift>(m, 5, "Shift", "Смещение импульсного сигнала (уровень между импульсами), В");
        DescribeParameter<kPorosity>(m, 6, "Porosity", "Скважность: отношение периода к длительности импульса");
        DescribeActivate(m, 7);
        DescribeDevice(m, 8);
    }

    // Frequency, level, shift, porosity.
    CJovGeneratorImpCtrl() : CGeneratorCtrl({100.0f, 1.0f, 0.0f, 0.5f}, kInputs, false) {}

    void SetSignal(float frequency, float level, float shift, float porosity) {
        StartSignal({frequency, level, shift, porosity});
    }

private:
    enum Field { kFrequency, kLevel, kShift, kPorosity };
    enum Pin { kFrequencyPin = 2, kLevelPin, kShiftPin, kPorosityPin, kOnPin };
    static constexpr InputBinding kInputs[] = {{kFrequencyPin, kFrequency},
                                               {kLevelPin, kLevel},
                                               {kShiftPin, kShift},
                                               {kPorosityPin, kPorosity},
                                               {kOnPin, kOnFlag}};

    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(gen::kind::kPulse); }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Импульсный сигнал"), QStringLiteral("Выход - канал генератора"));
        AddInput(kFrequencyPin, "Частота", "Частота импульсного сигнала", 1, jov::PinType::IN_SIGNAL);
        AddInput(kLevelPin, "Уровень", "Уровень импульсного сигнала", 2, jov::PinType::IN_SIGNAL);
        AddInput(kShiftPin, "Смещен.", "Смещение импульсного сигнала", 3, jov::PinType::IN_SIGNAL);
        AddInput(kPorosityPin, "Скважн.", "Скважность импульсного сигнала", 4, jov::PinType::IN_SIGNAL);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 5, jov::PinType::IN_BOOL);
        FinishCreate();
    }

    // Inputs at sixths of the left edge; the on pin alone has the first flag.
    void AddInput(std::int32_t pin, const char* name, const char* description, int sixth, jov::PinType type) {
        const bool on = type == jov::PinType::IN_BOOL;
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(description), 0.0f, static_cast<float>(sixth) / 6.0f,
               jov::PinSide::Left, type, on ? jov::kind::kInteger : jov::kind::kFloat, on, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            ExchangeOnFlag(px, false);
            px.Exchange(QStringLiteral("Частота сигнала"), ParameterRef(kFrequency), 100.0f);
            px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
            px.Exchange(QStringLiteral("Смещение сигнала"), ParameterRef(kShift), 0.0f);
            px.Exchange(QStringLiteral("Скважность сигнала"), ParameterRef(kPorosity), 0.5f);
            px.Exchange(QStringLiteral("Номер генератора"), Block().number, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovGeneratorImpCtrl, {.progId = "JOV.GeneratorImp.1",
                                     .name = "Импульсный сигнал",
                                     .group = jov::Group::Unit,
                                     .icon = "⊓",
                                     .help = "Прямоугольные импульсы заданной частоты, уровня, смещения и скважности "
                                             "на выходе генератора устройства"})
