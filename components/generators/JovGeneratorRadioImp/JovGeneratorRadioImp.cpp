// Radio pulse generator: plays bursts of a sine of the fill frequency, a given number of its periods long, repeated
// at the following frequency, on one generator output of a converter device through the generator unit. The cyclic
// flag is kept, saved and handed to the superposition, but the unit is never told it.
#include "components/generators/common/generator_control.h"

namespace gen = jov::generators;

class CJovGeneratorRadioImpCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorRadioImpCtrl>& m) {
        using C = CJovGeneratorRadioImpCtrl;
        DescribeSignal(m,
                       "Задать частоту заполнения, уровень, частоту следования, длительность и цикличность и включить "
                       "сигнал",
                       &C::SetSignal);
        DescribeParameter<kFill>(m, 3, "FillFrequency", "Частота заполнения радиоимпульса, Гц");
        DescribeParameter<kLevel>(m, 4, "Level", "Уровень (амплитуда) заполнения радиоимпульса, В");
        DescribeParameter<kFollow>(m, 5, "FollowFrequency", "Частота следования радиоимпульсов, Гц");
        DescribeParameter<kDuration>(m, 6, "Duration", "Длительность радиоимпульса в периодах заполнения");
        m.Property(7, "Cyclic", "Цикличность радиоимпульсного сигнала", &C::GetCyclic, &C::SetCyclic);
        DescribeActivate(m, 8);
        DescribeDevice(m, 9);
    }

    // Fill, following frequency, level, duration, cyclic.
    CJovGeneratorRadioImpCtrl() : CGeneratorCtrl({100.0f, 1.0f, 1.0f, 1.0f, 1.0f}, kInputs, false) {}

    void SetSignal(float fill, float level, float follow, float duration, tv::VBool cyclic) {
        StartSignal({fill, follow, level, duration, static_cast<float>(cyclic.raw)});
    }

    tv::VBool GetCyclic() const { return gen::StoredFlag(Parameter(kCyclic)); }
    // 1 or 0, on a change only: in remote mode handed on, otherwise kept (the unit has no index for it).
    void SetCyclic(tv::VBool cyclic) { SetFloatParameter(kCyclic, static_cast<bool>(cyclic) ? 1.0f : 0.0f); }

private:
    // In the order the superposition hears them.
    enum Field { kFill, kFollow, kLevel, kDuration, kCyclic };
    enum Pin { kFillPin = 2, kLevelPin, kFollowPin, kDurationPin, kCyclicPin, kOnPin };
    static constexpr InputBinding kInputs[] = {{kFillPin, kFill},         {kLevelPin, kLevel},   {kFollowPin, kFollow},
                                               {kDurationPin, kDuration}, {kCyclicPin, kCyclic}, {kOnPin, kOnFlag}};

    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(gen::kind::kRadioPulse); }

    // The unit hears fill, level, following frequency and duration, in that order; the address flag stays set.
    void WriteAll() override {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.AddressStep();
        b.Write(gen::index::kKind, gen::kind::kRadioPulse);
        for (int p : {kFill, kLevel, kFollow, kDuration})
            WriteParameter(p);
        b.WriteOnOff(OnFlag() != 0);
    }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Радиоимпульсный сигнал"), QStringLiteral("Выход - канал генератора"));
        AddInput(kFillPin, "Ч. заполн.", "Частота заполнения радиоимпульсного сигнала", jov::PinType::IN_SIGNAL);
        AddInput(kLevelPin, "Уровень", "Уровень радиоимпульсного сигнала", jov::PinType::IN_SIGNAL);
        AddInput(kFollowPin, "Ч. след.", "Частота следования радиоимпульсного сигнала", jov::PinType::IN_SIGNAL);
        AddInput(kDurationPin, "Длительн.", "Длительность радиоимпульсного сигнала в периодах",
                 jov::PinType::IN_SIGNAL);
        AddInput(kCyclicPin, "Цикличн.", "Цикличность радиоимпульсного сигнала", jov::PinType::IN_BOOL);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", jov::PinType::IN_BOOL);
        FinishCreate();
    }

    // Inputs at sevenths of the left edge, by pin; the on pin alone has the first flag.
    void AddInput(std::int32_t pin, const char* name, const char* description, jov::PinType type) {
        const bool flag = type == jov::PinType::IN_BOOL;
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(description), 0.0f, static_cast<float>(pin - 1) / 7.0f,
               jov::PinSide::Left, type, flag ? jov::kind::kInteger : jov::kind::kFloat, pin == kOnPin, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            ExchangeOnFlag(px, false);
            px.Exchange(QStringLiteral("Частота заполнения сигнала"), ParameterRef(kFill), 100.0f);
            px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
            px.Exchange(QStringLiteral("Частота следования сигнала"), ParameterRef(kFollow), 1.0f);
            px.Exchange(QStringLiteral("Длительность сигнала в периодах"), ParameterRef(kDuration), 1.0f);
            ExchangeFlag(px, QStringLiteral("Цикличность сигнала"), kCyclic, true);
            px.Exchange(QStringLiteral("Номер генератора"), Block().number, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovGeneratorRadioImpCtrl,
              {.progId = "JOV.GeneratorRadioImp.1",
               .name = "Радиоимпульсный сигнал",
               .group = jov::Group::Unit,
               .icon = "≋",
               .help = "Радиоимпульсы: пачки синусоиды частоты заполнения заданной длительности в периодах, "
                       "повторяемые с частотой следования, на выходе генератора устройства"})
