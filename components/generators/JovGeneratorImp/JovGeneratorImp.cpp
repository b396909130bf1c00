// Pulse generator: plays rectangular pulses of given frequency, level, shift and porosity (the period over the pulse
// length) on one generator output of a converter device through the generator unit.
#include "components/generators/common/generator_control.h"

namespace gen = jov::generators;

class CJovGeneratorImpCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorImpCtrl>& m) {
        using C = CJovGeneratorImpCtrl;
        using G = gen::CGeneratorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "SetSignal", "Задать частоту, уровень, смещение и скважность и включить сигнал", &C::SetSignal);
        m.Method(2, "DeleteSignal", "Выключить сигнал", &C::DeleteSignal);
        m.Property(3, "Frequency", "Частота следования импульсов, Гц", &C::GetParameter<kFrequency>,
                   &C::SetParameter<kFrequency>);
        m.Property(4, "Level", "Уровень (высота) импульсов над смещением, В", &C::GetParameter<kLevel>,
                   &C::SetParameter<kLevel>);
        m.Property(5, "Shift", "Смещение импульсного сигнала (уровень между импульсами), В", &C::GetParameter<kShift>,
                   &C::SetParameter<kShift>);
        m.Property(6, "Porosity", "Скважность: отношение периода к длительности импульса", &C::GetParameter<kPorosity>,
                   &C::SetParameter<kPorosity>);
        m.Property(7, "Activate", "Включение генератора", &G::GetActivate, &G::SetActivate);
        m.Property(8, "Number", "Номер генератора устройства, от 0", &G::GetNumber, &G::SetNumber);
        m.Property(9, "DeviceType", "Тип устройства с генератором", &G::GetDeviceType, &G::SetDeviceType);
        m.Property(10, "SerialNumber", "Серийный номер устройства с генератором", &G::GetSerialNumber,
                   &G::SetSerialNumber);
    }

    CJovGeneratorImpCtrl() : CGeneratorCtrl(4, kInputs, false) {
        ParameterRef(kFrequency) = 100.0f;
        ParameterRef(kLevel) = 1.0f;
        ParameterRef(kShift) = 0.0f;
        ParameterRef(kPorosity) = 0.5f;
    }

    void SetSignal(float frequency, float level, float shift, float porosity) {
        if (!CanDriveUnit()) return;
        ParameterRef(kFrequency) = frequency;
        ParameterRef(kLevel) = level;
        ParameterRef(kShift) = shift;
        ParameterRef(kPorosity) = porosity;
        StartSignal();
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
            bool on = OnFlag() != 0;
            px.Exchange(QStringLiteral("Включен ли сигнал"), on, false);
            OnFlag() = on ? 1 : 0;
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
