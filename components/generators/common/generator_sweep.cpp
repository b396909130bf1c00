// The linear and logarithmic sweeps on the generator life cycle, and what tells the two apart.
#include "components/generators/common/generator_sweep.h"

namespace jov::generators {

CSweepCtrl::CSweepCtrl(const SweepVariant& variant)
    : CGeneratorCtrl({0.0f, 1000.0f, 1.0f, 1.0f, 1.0f}, kInputs, variant.clearsAddressFlag), variant_(variant) {}

// The boolean is stored as it comes: true travels as -1.
void CSweepCtrl::SetSignal(float start, float end, float level, float rate, tv::VBool cyclic) {
    StartSignal({start, end, level, rate, static_cast<float>(cyclic.raw)});
}

void CSweepCtrl::SetCyclic(tv::VBool cyclic) {
    // 1 or 0: a change of the stored flag is handed on or written, as the float parameters are.
    SetFloatParameter(kCyclic, static_cast<bool>(cyclic) ? 1.0f : 0.0f);
}

// Address step, kind, start, end, level, cyclic, rate, then the duration computed from them, then the on/off pair.
void CSweepCtrl::WriteAll() {
    GeneratorBlock& b = Block();
    if (!b.Writable()) return;
    b.AddressStep();
    if (variant_.clearsAddressFlag) b.addressChanged = false;
    b.Write(index::kKind, variant_.kind);
    for (int p : {kStart, kEnd, kLevel, kCyclic, kRate})
        WriteParameter(p);
    b.Write(kSweepDurationIndex, variant_.duration(Parameter(kStart), Parameter(kEnd), Parameter(kRate)));
    b.WriteOnOff(OnFlag() != 0);
}

void CSweepCtrl::OnCreate() {
    // Pin 1 of the sweeps carries its announcement with value kind 0.
    SetNumberedCaption(QString::fromUtf8(variant_.createText));
    AddPin(kChannelPin, QStringLiteral("Канал"), QStringLiteral("Выход - канал генератора"), 1.0f, 0.5f, PinSide::Right,
           PinType::OUT_POLYSIGNAL, jov::kind::kInteger, true, true);
    struct Input {
        std::int32_t pin;
        const char* name;
        const char* description;
        PinType type;
    };
    const Input inputs[] = {
        {kStartPin, "Н. част.", "Начальная частота", PinType::IN_SIGNAL},
        {kEndPin, "К. част.", "Конечная частота", PinType::IN_SIGNAL},
        {kLevelPin, "Уровень", variant_.levelDescription, PinType::IN_SIGNAL},
        {kRatePin, "Скорость", "Скорость изменения сигнала", PinType::IN_SIGNAL},
        {kCyclicPin, "Цикличн.", variant_.cyclicDescription, PinType::IN_BOOL},
        {kOnPin, "Вкл\\Выкл", "Включение генератора", PinType::IN_BOOL},
    };
    for (const Input& in : inputs)
        AddPin(in.pin, QString::fromUtf8(in.name), QString::fromUtf8(in.description), 0.0f,
               static_cast<float>(in.pin - 1) / 7.0f, PinSide::Left, in.type,
               in.type == PinType::IN_BOOL ? jov::kind::kInteger : jov::kind::kFloat, false, false);
    FinishCreate();
}

void CSweepCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
        px.Exchange(QStringLiteral("Начальная частота"), ParameterRef(kStart), 0.0f);
        px.Exchange(QStringLiteral("Конечная частота"), ParameterRef(kEnd), 1000.0f);
        px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
        px.Exchange(QStringLiteral("Скорость изменения сигнала"), ParameterRef(kRate), 1.0f);
        ExchangeFlag(px, QStringLiteral("Цикличность сигнала"), kCyclic, true);
        // Kept as it is where nothing was stored.
        ExchangeOnFlag(px, OnFlag() != 0);
    }
    if (variant_.persistsNumberAndSerial && LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001)
        ExchangeNumberAndSerial(px);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

}  // namespace jov::generators
