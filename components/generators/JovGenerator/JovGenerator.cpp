// Sine generator: plays a sine of given frequency, level and shift on one generator output of a converter device
// through the generator unit, in one of the unit's two sine slots (the first or the second sine), switching the
// other slot off whenever it switches its own on.
#include "components/generators/common/generator_control.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace gen = jov::generators;

class CJovGeneratorCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorCtrl>& m) {
        using C = CJovGeneratorCtrl;
        DescribeSignal(m, "Задать частоту, уровень и смещение и включить сигнал", &C::SetSignal);
        DescribeParameter<kFrequency>(m, 3, "Frequency", "Частота синусоидального сигнала, Гц");
        DescribeParameter<kLevel>(m, 4, "Level", "Уровень (амплитуда) синусоидального сигнала, В");
        DescribeParameter<kShift>(m, 5, "Shift", "Смещение синусоидального сигнала, В");
        DescribeActivate(m, 6);
        m.Property(7, "Number", "Номер генератора устройства, от 0", &C::GetNumber, &C::SetNumber);
        m.Property(8, "SinusNumber", "Синусоидальный сигнал генератора: \"1\" или \"2\"", &C::GetSinusNumber,
                   &C::SetSinusNumber);
        m.Property(9, "DeviceType", "Тип устройства с генератором", &C::GetDeviceType, &C::SetDeviceType);
        m.Property(10, "SerialNumber", "Серийный номер устройства с генератором", &C::GetSerialNumber,
                   &C::SetSerialNumber);
    }

    // Frequency, level, shift.
    CJovGeneratorCtrl() : CGeneratorCtrl({100.0f, 1.0f, 0.0f}, kInputs, true) {}

    void SetSignal(float frequency, float level, float shift) { StartSignal({frequency, level, shift}); }

    QString GetSinusNumber() const { return slot_ == gen::kind::kSine ? QStringLiteral("1") : QStringLiteral("2"); }
    void SetSinusNumber(QString text) {
        if (!Remote()) {
            slot_ = text == u"1" ? gen::kind::kSine : gen::kind::kSecondSine;
            WriteSlotSwitch();
            // The new slot plays the component's values, not what it last had.
            for (int p : {kFrequency, kLevel, kShift})
                WriteParameter(p);
        }
        SetModifiedFlag();
    }

private:
    enum Field { kFrequency, kLevel, kShift };
    enum Pin { kFrequencyPin = 2, kLevelPin, kShiftPin, kOnPin };
    static constexpr InputBinding kInputs[] = {
        {kFrequencyPin, kFrequency}, {kLevelPin, kLevel}, {kShiftPin, kShift}, {kOnPin, kOnFlag}};

    // The kind a slot code plays: 1 the first sine, any other code (a stored one included) the second.
    std::int32_t SlotKind() const { return slot_ == gen::kind::kSine ? gen::kind::kSine : gen::kind::kSecondSine; }
    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(SlotKind()); }
    std::vector<const gen::GeneratorKind*> RemoteKinds() const override {
        return {gen::FindKind(gen::kind::kSine), gen::FindKind(gen::kind::kSecondSine)};
    }

    // The superposition picks the slot: 1.0 the first sine, anything else the second.
    void OnRemoteCode(std::int32_t code, float value) override {
        if (code == gen::kSineSlot)
            slot_ = tv::WithinTolerance(value, 1.0f) ? gen::kind::kSine : gen::kind::kSecondSine;
    }

    // The other slot off, this one on.
    void WriteSlotSwitch() {
        gen::GeneratorBlock& b = Block();
        const std::int32_t other = SlotKind() == gen::kind::kSine ? gen::kind::kSecondSine : gen::kind::kSine;
        b.Write(gen::index::kKind, other);
        b.Write(gen::index::kKindOff, 0);
        b.Write(gen::index::kKind, SlotKind());
        b.Write(gen::index::kKindOn, 0);
    }

    // Both slots set up, then the output on or off, the slot's kind switched with it.
    void WriteAll() override {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.WriteAddress();
        WriteSlotSwitch();
        for (int p : {kFrequency, kLevel, kShift})
            WriteParameter(p);
        const bool on = OnFlag() != 0;
        b.Write(on ? gen::index::kOutputOn : gen::index::kOutputOff, 0);
        b.Write(gen::index::kKind, SlotKind());
        b.Write(on ? gen::index::kKindOn : gen::index::kKindOff, 0);
    }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Синусоидальный сигнал"), QStringLiteral("Выход -  канал генератора"));
        AddInput(kFrequencyPin, "Частота", "Частота синусоидального сигнала", 0.2f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat, true);
        AddInput(kLevelPin, "Уровень", "Уровень синусоидального сигнала", 0.4f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat, true);
        AddInput(kShiftPin, "Смещен.", "Смещение синусоидального сигнала", 0.6f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat, true);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 0.8f, jov::PinType::IN_BOOL, jov::kind::kInteger, true);
        FinishCreate();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            ExchangeOnFlag(px, false);
            px.Exchange(QStringLiteral("Частота сигнала"), ParameterRef(kFrequency), 100.0f);
            px.Exchange(QStringLiteral("Уровень сигнала"), ParameterRef(kLevel), 1.0f);
            px.Exchange(QStringLiteral("Смещение сигнала"), ParameterRef(kShift), 0.0f);
            px.Exchange(QStringLiteral("Номер генератора"), Block().number, 0);
        }
        if (LoadedVersion() >= 0x30001 && DefaultVersion() >= 0x30001) {
            px.Exchange(QStringLiteral("Сигнал"), slot_, gen::kind::kSine);
            std::int32_t serial = GetSerialNumber();
            px.Exchange(QStringLiteral("Серийный номер устройства"), serial, 0);
            SetSerialNumber(serial);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    std::int32_t slot_ = gen::kind::kSine;
};

JOV_COMPONENT(CJovGeneratorCtrl, {.progId = "JOV.GeneratorSinus.1",
                                  .name = "Синусоидальный сигнал",
                                  .group = jov::Group::Unit,
                                  .icon = "∿",
                                  .help = "Синусоидальный сигнал заданной частоты, уровня и смещения на выходе "
                                          "генератора устройства"})
