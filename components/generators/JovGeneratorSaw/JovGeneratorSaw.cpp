// Saw generator: a rising, falling or triangular saw of given frequency, level and shift, played once or cyclically on
// one generator output of a converter device through the generator unit.
#include "components/generators/common/generator_control.h"

#include <cmath>

namespace gen = jov::generators;

class CJovGeneratorSawCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorSawCtrl>& m) {
        using C = CJovGeneratorSawCtrl;
        DescribeSignal(m, "Задать частоту, уровень, смещение, цикличность и тип пилы и включить сигнал", &C::SetSignal);
        DescribeParameter<kFrequency>(m, 3, "Frequency", "Частота пилообразного сигнала, Гц");
        DescribeParameter<kLevel>(m, 4, "Level", "Уровень (амплитуда) пилообразного сигнала, В");
        DescribeParameter<kShift>(m, 5, "Shift", "Смещение пилообразного сигнала, В");
        DescribeActivate(m, 6);
        m.Property(7, "Cyclic", "Цикличность: повторять период или выдать его один раз", &C::GetCyclic, &C::SetCyclic);
        m.Property(8, "PilaType", "Тип пилы: \"Нарастающий\", \"Ниспадающий\" или \"Треугольный\"", &C::GetPilaType,
                   &C::SetPilaType);
        DescribeDevice(m, 9);
    }

    // Frequency, level, shift, cyclic, type.
    CJovGeneratorSawCtrl() : CGeneratorCtrl({100.0f, 1.0f, 0.0f, 1.0f, 0.0f}, kInputs, false) {}

    // The boolean is kept as it comes, and so written.
    void SetSignal(float frequency, float level, float shift, tv::VBool cyclic, std::int32_t type) {
        StartSignal({frequency, level, shift, static_cast<float>(cyclic.raw), static_cast<float>(type)});
    }

    tv::VBool GetCyclic() const { return gen::StoredFlag(Parameter(kCyclic)); }
    void SetCyclic(tv::VBool cyclic) {
        const float flag = static_cast<bool>(cyclic) ? 1.0f : 0.0f;
        if (flag != Parameter(kCyclic)) SetIntParameter(kCyclic, flag);
        SetModifiedFlag();
    }

    QString GetPilaType() const { return TypeName(StoredType()); }
    void SetPilaType(QString name) {
        const float type = static_cast<float>(TypeOf(name));
        if (type != Parameter(kType)) SetIntParameter(kType, type);
        SetModifiedFlag();
    }

private:
    // The order of the kind row.
    enum Field { kFrequency, kLevel, kShift, kCyclic, kType };
    enum Pin { kFrequencyPin = 2, kLevelPin, kShiftPin, kCyclicPin, kTypePin, kOnPin };
    static constexpr InputBinding kInputs[] = {
        {kFrequencyPin, kFrequency}, {kLevelPin, kLevel}, {kShiftPin, kShift}, {kOnPin, kOnFlag}};

    static constexpr const char16_t* kTypeNames[] = {u"Нарастающий", u"Ниспадающий", u"Треугольный"};
    static QString TypeName(std::int32_t type) {
        return QString::fromUtf16(type == 0 || type == 1 ? kTypeNames[type] : kTypeNames[2]);
    }
    static std::int32_t TypeOf(const QString& name) {
        if (name == QString::fromUtf16(kTypeNames[0])) return 0;
        if (name == QString::fromUtf16(kTypeNames[1])) return 1;
        return 2;
    }

    // The type as an integer; SetSignal's largest integers round to 2^31 as a float, which is read as the
    // triangular saw that any other code plays.
    std::int32_t StoredType() const {
        const float type = Parameter(kType);
        return std::fabs(type) < 2147483648.0f ? static_cast<std::int32_t>(type) : 2;
    }

    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(gen::kind::kSaw); }

    // Stores an integer parameter, then sends it to the superposition (a flag as 1.0 or 0.0) or writes it.
    void SetIntParameter(int parameter, float value) {
        ParameterRef(parameter) = value;
        if (Remote()) {
            const gen::KindParameter& p = Kind().parameters[static_cast<std::size_t>(parameter)];
            const bool flag = p.type == gen::ParameterType::Bool;
            SendRemote(p.code, flag ? (value != 0 ? 1.0f : 0.0f) : value);
        } else {
            WriteParameter(parameter);
        }
    }

    // The cyclic flag comes as a raw integer, the type as a float truncated toward zero.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kCyclicPin) {
            SetIntParameter(kCyclic, static_cast<float>(in.AsInt()));
        } else if (in.pin == kTypePin) {
            const float type = std::trunc(in.AsFloat());
            // A value that is no integer type keeps the stored one, which is sent again.
            SetIntParameter(kType, std::fabs(type) < 2147483648.0f ? type : Parameter(kType));
        }
        CGeneratorCtrl::RefreshData(in);
    }

    // The type goes before the cyclic flag.
    void WriteAll() override {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.AddressStep();
        b.Write(gen::index::kKind, gen::kind::kSaw);
        for (int p : {kFrequency, kLevel, kShift, kType, kCyclic})
            WriteParameter(p);
        b.WriteOnOff(OnFlag() != 0);
    }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Пилообразный сигнал"), QStringLiteral("Выход - канал генератора"),
                    jov::kind::kInteger);
        AddInput(kFrequencyPin, "Частота", "Частота пилообразного сигнала", 1 / 7.0f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kLevelPin, "Уровень", "Уровень пилообразного сигнала", 2 / 7.0f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kShiftPin, "Смещен.", "Смещение пилообразного сигнала", 3 / 7.0f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kCyclicPin, "Цикличн.", "Цикличность пилообразного сигнала", 4 / 7.0f, jov::PinType::IN_BOOL,
                 jov::kind::kInteger);
        AddInput(kTypePin, "Тип пилы", "Тип пилообразного сигнала", 5 / 7.0f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 6 / 7.0f, jov::PinType::IN_BOOL, jov::kind::kInteger);
        FinishCreate();
    }

    // Without defaults: a value missing from the stream keeps what the constructor gave.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            ExchangeOnFlag(px, OnFlag() != 0);
            px.Exchange(QStringLiteral("Частота сигнала"), ParameterRef(kFrequency));
            px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel));
            px.Exchange(QStringLiteral("Смещение сигнала"), ParameterRef(kShift));
            std::int32_t type = StoredType();
            px.Exchange(QStringLiteral("Тип пилы"), type);
            ParameterRef(kType) = static_cast<float>(type);
            ExchangeFlag(px, QStringLiteral("Цикличность"), kCyclic, Parameter(kCyclic) != 0);
        }
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001) {
            ExchangeNumberAndSerial(px);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovGeneratorSawCtrl, {.progId = "JOV.GeneratorSaw.1",
                                     .name = "Пилообразный сигнал",
                                     .group = jov::Group::Unit,
                                     .icon = "◿",
                                     .help = "Нарастающая, ниспадающая или треугольная пила на выходе генератора "
                                             "устройства, однократно или циклически"})
