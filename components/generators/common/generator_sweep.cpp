#include "components/generators/common/generator_sweep.h"

namespace jov::generators {

CSweepCtrl::CSweepCtrl(const SweepVariant& variant)
    : CGeneratorCtrl(5, kInputs, variant.clearsAddressFlag), variant_(variant) {
    ParameterRef(kStart) = 0.0f;
    ParameterRef(kEnd) = 1000.0f;
    ParameterRef(kLevel) = 1.0f;
    ParameterRef(kRate) = 1.0f;
    ParameterRef(kCyclic) = 1.0f;
}

void CSweepCtrl::SetSignal(float start, float end, float level, float rate, tv::VBool cyclic) {
    if (!CanDriveUnit()) return;
    ParameterRef(kStart) = start;
    ParameterRef(kEnd) = end;
    ParameterRef(kLevel) = level;
    ParameterRef(kRate) = rate;
    ParameterRef(kCyclic) = cyclic.raw;
    StartSignal();
}

void CSweepCtrl::DeleteSignal() {
    if (CanDriveUnit()) StopSignal();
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
        bool cyclic = Parameter(kCyclic) != 0;
        px.Exchange(QStringLiteral("Цикличность сигнала"), cyclic, true);
        ParameterRef(kCyclic) = cyclic ? 1.0f : 0.0f;
        // Kept as it is where nothing was stored.
        bool on = OnFlag() != 0;
        px.Exchange(QStringLiteral("Включен ли сигнал"), on, on);
        OnFlag() = on ? 1 : 0;
    }
    if (variant_.persistsNumberAndSerial && LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001) {
        px.Exchange(QStringLiteral("Номер генератора"), Block().number, 0);
        std::int32_t serial = GetSerialNumber();
        px.Exchange(QStringLiteral("Серийный номер устройства"), serial, 0);
        SetSerialNumber(serial);
    }
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

}  // namespace jov::generators
