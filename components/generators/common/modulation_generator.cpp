// The AM and FM generators: one control, with each twin's kind row, caption and pin descriptions.
#include "components/generators/common/modulation_generator.h"

namespace jov::generators {

// Supplies what the AM and FM twins share on top of CGeneratorCtrl: starting values, pins, and
// saving and loading. The four numbers given to the base follow the Field order, and kInputs ties
// each pin to its field. The spec is held by reference, so it has to outlive the control, and its
// kind must be one that FindKind knows, since the result is dereferenced here.
CModulationCtrl::CModulationCtrl(const ModulationSpec& spec)
    : CGeneratorCtrl({1000.0f, 1.0f, 1.0f, 0.0f}, kInputs, false), spec_(spec), kind_(*FindKind(spec.kind)) {}

void CModulationCtrl::SetSignal(float carrier, float modulationFrequency, float level, float depth) {
    // The list must keep the order of Field, because the values carry no names: carrier,
    // modulation frequency, level, depth.
    StartSignal({carrier, modulationFrequency, level, depth});
}

void CModulationCtrl::OnCreate() {
    BeginCreate(QString::fromUtf8(spec_.caption), QStringLiteral("Выход - канал генератора"), jov::kind::kInteger);
    AddInput(kCarrierPin, "Нес. част.", "Частота несущего сигнала", 1 / 6.0f, PinType::IN_SIGNAL, jov::kind::kFloat);
    AddInput(kModulationFrequencyPin, "Мод. част.", spec_.modulationFrequencyPin, 2 / 6.0f, PinType::IN_SIGNAL,
             jov::kind::kFloat);
    AddInput(kLevelPin, "Уровень", spec_.levelPin, 3 / 6.0f, PinType::IN_SIGNAL, jov::kind::kFloat);
    AddInput(kDepthPin, "Глубина", spec_.depthPin, 4 / 6.0f, PinType::IN_SIGNAL, jov::kind::kFloat);
    AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 5 / 6.0f, PinType::IN_BOOL, jov::kind::kInteger);
    FinishCreate();
}

void CModulationCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    // Both versions must reach 0x30000 before the fields are exchanged; otherwise the parameters,
    // flag and number keep the values they had.
    if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) {
        px.Exchange(QStringLiteral("Частота несущего сигнала"), ParameterRef(kCarrier), 1000.0f);
        px.Exchange(QStringLiteral("Частота модуляции"), ParameterRef(kModulationFrequency), 1.0f);
        px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
        px.Exchange(QStringLiteral("Глубина модуляции"), ParameterRef(kDepth), 0.0f);
        ExchangeOnFlag(px, OnFlag() != 0);
        // The number goes through a local copy, which holds the current value when saving and
        // takes the stored one when loading.
        std::int32_t number = GetNumber();
        px.Exchange(QStringLiteral("Номер генератора"), number, 0);
        Block().number = number;
    }
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

}  // namespace jov::generators
