// Noise generator: white, band, pink or deterministic noise of a given level between a start and an end frequency,
// played on one generator output of a converter device through the generator unit. The noise type also arrives as a
// text on an input pin.
#include "components/generators/common/generator_control.h"

namespace gen = jov::generators;

class CJovGeneratorNoiseCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorNoiseCtrl>& m) {
        using C = CJovGeneratorNoiseCtrl;
        DescribeSignal(m, "Задать начальную и конечную частоты, уровень и тип шума и включить сигнал", &C::SetSignal);
        DescribeParameter<kStart>(m, 3, "StartFrequency", "Начальная частота полосы шума, Гц");
        DescribeParameter<kEnd>(m, 4, "EndFrequency", "Конечная частота полосы шума, Гц");
        DescribeParameter<kLevel>(m, 5, "Level", "Уровень (среднеквадратичное значение) шума, В");
        m.Property(6, "Type", "Тип шума: \"Белый\", \"Полосовой\", \"Розовый\" или \"Детерминированный\"", &C::GetType,
                   &C::SetType);
        DescribeActivate(m, 7);
        DescribeDevice(m, 8);
    }

    // Start, end, level, type.
    CJovGeneratorNoiseCtrl() : CGeneratorCtrl({0.0f, 1000.0f, 1.0f, 0.0f}, kInputs, false) {}

    void SetSignal(float start, float end, float level, QString type) {
        StartSignal({start, end, level, static_cast<float>(TypeOf(type))});
    }

    QString GetType() const { return TypeName(static_cast<std::int32_t>(Parameter(kType))); }
    void SetType(QString name) {
        const auto type = static_cast<float>(TypeOf(name));
        if (type != Parameter(kType)) {
            ParameterRef(kType) = type;
            SendType();
        }
        SetModifiedFlag();
    }

private:
    // The order of the kind row.
    enum Field { kStart, kEnd, kLevel, kType };
    enum Pin { kStartPin = 2, kEndPin, kLevelPin, kTypePin, kOnPin };
    static constexpr InputBinding kInputs[] = {
        {kStartPin, kStart}, {kEndPin, kEnd}, {kLevelPin, kLevel}, {kOnPin, kOnFlag}};

    static constexpr const char16_t* kTypeNames[] = {u"Белый", u"Полосовой", u"Розовый", u"Детерминированный"};
    static QString TypeName(std::int32_t type) {
        return QString::fromUtf16(type >= 0 && type <= 2 ? kTypeNames[type] : kTypeNames[3]);
    }
    // Any text that names no type is the deterministic one.
    static std::int32_t TypeOf(const QString& name) {
        for (std::int32_t type = 0; type < 3; ++type)
            if (name == QString::fromUtf16(kTypeNames[type])) return type;
        return 3;
    }

    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(gen::kind::kNoise); }

    void SendType() {
        if (Remote())
            SendRemote(Kind().parameters[kType].code, Parameter(kType));
        else
            WriteParameter(kType);
    }

    // The type as a text; whatever arrives, the type is sent again.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kTypePin) {
            if (in.value != nullptr && in.value->kind == jov::kind::kText)
                if (const QString* text = in.value->Text()) ParameterRef(kType) = static_cast<float>(TypeOf(*text));
            SendType();
        }
        CGeneratorCtrl::RefreshDataU(in);
    }

    // The kind is switched on at once, before its parameters.
    void WriteAll() override {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.AddressStep();
        b.Write(gen::index::kKind, gen::kind::kNoise);
        b.Write(gen::index::kKindOn, 0);
        for (int p : {kStart, kEnd, kLevel, kType})
            WriteParameter(p);
        b.WriteOnOff(OnFlag() != 0);
    }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Шум"), QStringLiteral("Выход - канал генератора"), jov::kind::kInteger);
        AddInput(kStartPin, "Н. част.", "Начальная частота", 1 / 6.0f, jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kEndPin, "К. част.", "Конечная частота", 2 / 6.0f, jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kLevelPin, "Уровень", "Уровень сигнала шума", 3 / 6.0f, jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kTypePin, "Тип", "Тип сигнала", 4 / 6.0f, jov::PinType::IN_STRING, jov::kind::kText);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 5 / 6.0f, jov::PinType::IN_BOOL, jov::kind::kInteger);
        FinishCreate();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Начальная частота"), ParameterRef(kStart), 0.0f);
            px.Exchange(QStringLiteral("Конечная частота"), ParameterRef(kEnd), 1000.0f);
            px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
            // The noise type is stored under this name.
            auto type = static_cast<std::int32_t>(Parameter(kType));
            px.Exchange(QStringLiteral("Скорость изменения сигнала"), type, 0);
            ParameterRef(kType) = static_cast<float>(type);
            ExchangeOnFlag(px, OnFlag() != 0);
        }
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001) {
            ExchangeNumberAndSerial(px);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovGeneratorNoiseCtrl, {.progId = "JOV.GeneratorNoise.1",
                                       .name = "Шум",
                                       .group = jov::Group::Unit,
                                       .icon = "≋",
                                       .help = "Белый, полосовой, розовый или детерминированный шум заданного уровня "
                                               "на выходе генератора устройства"})
