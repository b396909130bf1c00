// The synchronous generator: up to twenty generators on DAC channels, played together by the synchronous-generator
// unit. The run start writes the whole table to the unit; while the project runs, each setter and the frequency and
// on/off inputs write what they changed. One output pin per generator names its channel.
#include "base/component.h"
#include "components/channels/common/unit_front.h"
#include "components/network/JOVSynchroGenerator/generator_settings.h"
#include "components/network/JOVSynchroGenerator/generator_table.h"
#include "components/scalar/common/pin_rebuild.h"
#include "suite/clients/synchro_generator_unit.h"

#include <algorithm>

namespace ch = jov::channels;
namespace sg = jov::network::synchro;
namespace unit = tv::units::synchro;

class CJOVSynchroGeneratorCtrl final : public ch::CUnitFrontCtrl {
public:
    static void Describe(tv::Members<CJOVSynchroGeneratorCtrl>& m) {
        using C = CJOVSynchroGeneratorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Quantity", "Количество генераторов", &C::GetQuantity, &C::SetQuantity);
        m.Property(2, "Frequency", "Частота периодического сигнала, Гц", &C::GetFrequency, &C::SetFrequency);
        m.Property(3, "GenList", "Настройки генераторов", &C::GetGenList, &C::SetGenList);
        m.IndexedProperty(4, "SignalType", "Вид сигнала генератора", &C::GetSignalType, &C::SetSignalType);
        m.Method(5, "SetSinusParameters", "Параметры синуса", &C::SetSinusParameters);
        m.Method(6, "SetPulseParameters", "Параметры импульса", &C::SetPulseParameters);
        m.Method(7, "SetFileParameters", "Параметры файла", &C::SetFileParameters);
        m.Method(8, "SetRadioPulseParameters", "Параметры радиоимпульса", &C::SetRadioPulseParameters);
        m.IndexedProperty(9, "SinusLevel", "Уровень синуса, В", &C::GetSinusLevel, &C::SetSinusLevel);
        m.IndexedProperty(10, "SinusShift", "Смещение синуса, В", &C::GetSinusShift, &C::SetSinusShift);
        m.IndexedProperty(11, "SinusPhase", "Фаза синуса, град", &C::GetSinusPhase, &C::SetSinusPhase);
        m.IndexedProperty(12, "PulseAmplitude", "Амплитуда импульса, В", &C::GetPulseAmplitude, &C::SetPulseAmplitude);
        m.IndexedProperty(13, "PulseShift", "Смещение импульса, В", &C::GetPulseShift, &C::SetPulseShift);
        m.IndexedProperty(14, "PulsePorosity", "Скважность импульса", &C::GetPulsePorosity, &C::SetPulsePorosity);
        m.IndexedProperty(15, "PulsePhase", "Фаза импульса, град", &C::GetPulsePhase, &C::SetPulsePhase);
        m.IndexedProperty(16, "RadioPulseLevel", "Уровень радиоимпульса, В", &C::GetRadioLevel, &C::SetRadioLevel);
        m.IndexedProperty(17, "RadioPulseFillFrequensy", "Частота заполнения, Гц", &C::GetRadioFill, &C::SetRadioFill);
        m.IndexedProperty(18, "RadioPulseFollowFrequency", "Частота следования, Гц", &C::GetRadioFollow,
                          &C::SetRadioFollow);
        m.IndexedProperty(19, "RadioPulseShift", "Смещение радиоимпульса, В", &C::GetRadioShift, &C::SetRadioShift);
        m.IndexedProperty(20, "RadioPulseQuantity", "Количество периодов заполнения", &C::GetRadioQuantity,
                          &C::SetRadioQuantity);
        m.IndexedProperty(21, "RadioPulseAddLevel", "Дополнительный уровень, В", &C::GetRadioAddLevel,
                          &C::SetRadioAddLevel);
        m.IndexedProperty(22, "RadioPulseAddPhase", "Дополнительная фаза, град", &C::GetRadioAddPhase,
                          &C::SetRadioAddPhase);
    }

    CJOVSynchroGeneratorCtrl() { EnableConnectToServer(); }

    std::int32_t GetQuantity() const { return table_.count; }
    void SetQuantity(std::int32_t count) {
        table_.count = std::clamp(count, 1, sg::kSlotCount);
        RebuildPins();
        FireComponentGeometry(UniqueIdent(), GetLeftX(), GetLeftY(), GetCompWidth(), GetCompHeight());
        SetModifiedFlag();
    }
    float GetFrequency() const { return table_.frequency; }
    void SetFrequency(float frequency) {
        table_.frequency = frequency;
        SetModifiedFlag();
        WriteFrequency();
    }
    QString GetGenList() const { return sg::WriteSettingsLine(table_); }
    void SetGenList(QString line) {
        sg::ReadSettingsLine(line, table_);
        SetModifiedFlag();
    }
    std::int32_t GetSignalType(std::int32_t slot) const { return table_.kind[Slot(slot)]; }
    void SetSignalType(std::int32_t slot, std::int32_t kind) {
        table_.kind[Slot(slot)] = kind;
        SetModifiedFlag();
        WriteSlot(Slot(slot), {unit::kKind});
    }

    void SetSinusParameters(std::int32_t slot, float level, float shift, float phase) {
        table_.sinus[Slot(slot)] = {level, shift, phase};
        WriteSlot(Slot(slot), {unit::kSinusLevel, unit::kSinusOffset, unit::kSinusPhase});
    }
    void SetPulseParameters(std::int32_t slot, float amplitude, float shift, float porosity, float phase) {
        table_.pulse[Slot(slot)] = {amplitude, shift, porosity, phase};
        WriteSlot(Slot(slot), {unit::kPulseAmplitude, unit::kPulseOffset, unit::kPulseDuty, unit::kPulsePhase});
    }
    void SetFileParameters(std::int32_t slot, QString name, float coefficient, float delay, float compression,
                           tv::VBool cycle, float startTime) {
        table_.file[Slot(slot)] = {std::move(name), coefficient, cycle.raw != 0, delay, compression, startTime};
        WriteSlot(Slot(slot), {unit::kFileName, unit::kFileCoefficient, unit::kFileDelay, unit::kFileCompression,
                               unit::kFileCycle, unit::kFileStartTime});
    }
    void SetRadioPulseParameters(std::int32_t slot, float level, float fill, float follow, float shift,
                                 std::int32_t quantity, float addLevel, float addPhase) {
        table_.radioPulse[Slot(slot)] = {level, fill, follow, shift, quantity, addLevel, addPhase};
        WriteSlot(Slot(slot), {unit::kRadioLevel, unit::kRadioFill, unit::kRadioRepetition, unit::kRadioOffset,
                               unit::kRadioPeriods, unit::kRadioAddLevel, unit::kRadioAddPhase});
    }

    float GetSinusLevel(std::int32_t s) const { return table_.sinus[Slot(s)].level; }
    void SetSinusLevel(std::int32_t s, float v) { Put(s, table_.sinus[Slot(s)].level, v, unit::kSinusLevel, false); }
    float GetSinusShift(std::int32_t s) const { return table_.sinus[Slot(s)].offset; }
    void SetSinusShift(std::int32_t s, float v) { Put(s, table_.sinus[Slot(s)].offset, v, unit::kSinusOffset, false); }
    float GetSinusPhase(std::int32_t s) const { return table_.sinus[Slot(s)].phase; }
    void SetSinusPhase(std::int32_t s, float v) { Put(s, table_.sinus[Slot(s)].phase, v, unit::kSinusPhase, false); }
    float GetPulseAmplitude(std::int32_t s) const { return table_.pulse[Slot(s)].amplitude; }
    void SetPulseAmplitude(std::int32_t s, float v) {
        Put(s, table_.pulse[Slot(s)].amplitude, v, unit::kPulseAmplitude, false);
    }
    float GetPulseShift(std::int32_t s) const { return table_.pulse[Slot(s)].offset; }
    void SetPulseShift(std::int32_t s, float v) { Put(s, table_.pulse[Slot(s)].offset, v, unit::kPulseOffset, false); }
    float GetPulsePorosity(std::int32_t s) const { return table_.pulse[Slot(s)].duty; }
    void SetPulsePorosity(std::int32_t s, float v) { Put(s, table_.pulse[Slot(s)].duty, v, unit::kPulseDuty, false); }
    float GetPulsePhase(std::int32_t s) const { return table_.pulse[Slot(s)].phase; }
    void SetPulsePhase(std::int32_t s, float v) { Put(s, table_.pulse[Slot(s)].phase, v, unit::kPulsePhase, false); }
    float GetRadioLevel(std::int32_t s) const { return table_.radioPulse[Slot(s)].level; }
    void SetRadioLevel(std::int32_t s, float v) { Put(s, table_.radioPulse[Slot(s)].level, v, unit::kRadioLevel); }
    float GetRadioFill(std::int32_t s) const { return table_.radioPulse[Slot(s)].fillFrequency; }
    void SetRadioFill(std::int32_t s, float v) {
        Put(s, table_.radioPulse[Slot(s)].fillFrequency, v, unit::kRadioFill);
    }
    float GetRadioFollow(std::int32_t s) const { return table_.radioPulse[Slot(s)].repetitionFrequency; }
    void SetRadioFollow(std::int32_t s, float v) {
        Put(s, table_.radioPulse[Slot(s)].repetitionFrequency, v, unit::kRadioRepetition);
    }
    float GetRadioShift(std::int32_t s) const { return table_.radioPulse[Slot(s)].offset; }
    void SetRadioShift(std::int32_t s, float v) { Put(s, table_.radioPulse[Slot(s)].offset, v, unit::kRadioOffset); }
    std::int32_t GetRadioQuantity(std::int32_t s) const { return table_.radioPulse[Slot(s)].periods; }
    void SetRadioQuantity(std::int32_t s, std::int32_t v) {
        Put(s, table_.radioPulse[Slot(s)].periods, v, unit::kRadioPeriods);
    }
    float GetRadioAddLevel(std::int32_t s) const { return table_.radioPulse[Slot(s)].additionalLevel; }
    void SetRadioAddLevel(std::int32_t s, float v) {
        Put(s, table_.radioPulse[Slot(s)].additionalLevel, v, unit::kRadioAddLevel);
    }
    float GetRadioAddPhase(std::int32_t s) const { return table_.radioPulse[Slot(s)].additionalPhase; }
    void SetRadioAddPhase(std::int32_t s, float v) {
        Put(s, table_.radioPulse[Slot(s)].additionalPhase, v, unit::kRadioAddPhase);
    }

private:
    enum Pin { kFrequencyPin = 1, kSwitchPin, kFirstChannelPin };

    ch::CUnit& Unit() override { return unit_; }

    static int Slot(std::int32_t slot) { return std::clamp(slot, 0, sg::kSlotCount - 1); }

    template <class T>
    void Put(std::int32_t slot, T& field, T value, std::int32_t parameter, bool modifies = true) {
        field = value;
        if (modifies) SetModifiedFlag();
        WriteSlot(Slot(slot), {parameter});
    }

    bool Writing() const { return RunFlag(); }

    void WriteFrequency() {
        if (!Writing()) return;
        unit_.SetParam(unit::kFrequency, table_.frequency);
        unit_.SetParam(unit::kApply, 0.0);
    }

    // One value of a slot as the unit takes it: integers and flags exactly, floats widened.
    void WriteParameter(int slot, std::int32_t parameter) {
        const sg::SinusSettings& sinus = table_.sinus[slot];
        const sg::PulseSettings& pulse = table_.pulse[slot];
        const sg::FileReadSettings& file = table_.file[slot];
        const sg::LogFreqModSettings& sweep = table_.logFreqMod[slot];
        const sg::RadioPulseSettings& radio = table_.radioPulse[slot];
        const auto put = [this, parameter](double value) { unit_.SetParam(parameter, value); };
        switch (parameter) {
            case unit::kChannel:
                return put(table_.channel[slot]);
            case unit::kKind:
                return put(table_.kind[slot]);
            case unit::kSinusLevel:
                return put(sinus.level);
            case unit::kSinusOffset:
                return put(sinus.offset);
            case unit::kSinusPhase:
                return put(sinus.phase);
            case unit::kPulseAmplitude:
                return put(pulse.amplitude);
            case unit::kPulseOffset:
                return put(pulse.offset);
            case unit::kPulseDuty:
                return put(pulse.duty);
            case unit::kPulsePhase:
                return put(pulse.phase);
            case unit::kFileName:
                if (!file.fileName.isEmpty()) unit_.SetTextParam(unit::kFileName, file.fileName, 0.0);
                return;
            case unit::kFileCoefficient:
                return put(file.coefficient);
            case unit::kFileDelay:
                return put(file.delay);
            case unit::kFileCompression:
                return put(file.compression);
            case unit::kFileCycle:
                return put(file.cycle ? 1 : 0);
            case unit::kFileStartTime:
                return put(file.startTime);
            case unit::kSweepLevel:
                return put(sweep.level);
            case unit::kSweepStart:
                return put(sweep.startFrequency);
            case unit::kSweepEnd:
                return put(sweep.endFrequency);
            case unit::kSweepDuration:
                return put(sweep.duration);
            case unit::kSweepSpeed:
                return put(sweep.speed);
            case unit::kSweepInversion:
                return put(sweep.inversion ? 1 : 0);
            case unit::kRadioLevel:
                return put(radio.level);
            case unit::kRadioFill:
                return put(radio.fillFrequency);
            case unit::kRadioRepetition:
                return put(radio.repetitionFrequency);
            case unit::kRadioOffset:
                return put(radio.offset);
            case unit::kRadioPeriods:
                return put(radio.periods);
            case unit::kRadioAddLevel:
                return put(radio.additionalLevel);
            case unit::kRadioAddPhase:
                return put(radio.additionalPhase);
            default:
                return;
        }
    }

    // A change of one slot while running: its number, the values, and the batch closed.
    void WriteSlot(int slot, std::initializer_list<std::int32_t> parameters) {
        if (!Writing()) return;
        unit_.SetParam(unit::kSlot, slot);
        for (std::int32_t parameter : parameters)
            WriteParameter(slot, parameter);
        unit_.SetParam(unit::kApply, 0.0);
    }

    void WriteTable() {
        unit_.SetParam(unit::kCount, table_.count);
        unit_.SetParam(unit::kFrequency, table_.frequency);
        for (int slot = 0; slot < table_.count; ++slot) {
            unit_.SetParam(unit::kSlot, slot);
            for (std::int32_t parameter : unit::kSlotParameters)
                WriteParameter(slot, parameter);
        }
        unit_.SetParam(unit::kApply, 0.0);
    }

    void AddPins() {
        using jov::PinType;
        AddPin(jov::Input(kFrequencyPin, PinType::IN_SIGNAL, "Частота", "Частота периодического сигнала")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, false));
        AddPin(
            jov::Input(kSwitchPin, PinType::IN_BOOL, "Вкл/выкл", "Управление состоянием работы синхронного генератора")
                .At(0, 2.0f / 3)
                .Kind(jov::kind::kInteger)
                .Flags(true, false));
        for (int n = 1; n <= table_.count; ++n) {
            jov::PinSpec pin = jov::Output(kFirstChannelPin + n - 1, PinType::OUT_POLYSIGNAL, "", "Канал генератора")
                                   .At(1, static_cast<float>(n) / static_cast<float>(table_.count + 1))
                                   .Kind(jov::kind::kInteger);
            pin.shortName = QStringLiteral("Канал %1").arg(n);
            AddPin(pin);
        }
    }

    void RebuildPins() {
        const auto old = static_cast<std::int32_t>(Pins().size()) - 2;
        RemoveAllPins();
        AddPins();
        SetHeight(table_.count == 1 ? 52 : 16 * table_.count + 20);
        // Stored projects have always seen the blank notices start at the count itself, one below the first pin
        // that went.
        if (old > table_.count)
            for (std::int32_t number = table_.count; number <= old + 2; ++number)
                jov::scalar::FireVanishedPin(*this, number);
        PublishPins();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронный генератор"));
        AddPins();
        unit_.SetUnitName(QString::fromLatin1(unit::kProgramName));
        unit_.SetParent(this, this);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!RunFlag()) {
            unit_.Connect(0);
            return;
        }
        unit_.Connect(1);  // a program that did not start still receives every write
        unit_.ShowUnitWindow(0);
        WriteTable();
        for (int slot = 0; slot < table_.count; ++slot)
            SendValue(kFirstChannelPin + slot,
                      QStringLiteral("Генератор %1;").arg(table_.channel[slot] + 1) + HelpString(), 0,
                      jov::kind::kInteger);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (in.pin == kFrequencyPin) {
                table_.frequency = in.AsFloat();
                WriteFrequency();
            } else if (in.pin == kSwitchPin) {
                unit_.SetParam(in.bits != 0 ? unit::kOn : unit::kOff, 0.0);
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // The dialog edits a copy; OK takes it back and nothing else happens: no pins, no writes, no modified mark.
    void OpenSettings() {
        std::int32_t dacCount = 0;
        tv::Fire(*this, jov::event::kGetMaxQuanDac, tv::Out(dacCount));
        if (auto edited = sg::EditGeneratorTable(table_, dacCount)) table_.Assign(*edited);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            OpenSettings();
            return 1;
        }
        return CUnitFrontCtrl::WindowProc(message, wParam, lParam);
    }

    sg::GeneratorTable table_;
    ch::CUnit unit_;
};

JOV_COMPONENT(CJOVSynchroGeneratorCtrl, {.progId = "JOV.SynchroGenerator.1",
                                         .name = "Синхронный генератор",
                                         .group = jov::Group::Network,
                                         .icon = "⇉",
                                         .help = "Задаёт до двадцати генераторов на каналах ЦАП, которые блок "
                                                 "синхронного генератора воспроизводит одновременно",
                                         .classId = "{048E343A-4610-42D5-80DA-3122C28D7182}"})
