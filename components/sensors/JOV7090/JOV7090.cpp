// Synchronous generator module: frequency, level, offset and switch of its signals A and B and the phase between
// them, from pins or properties, posted to the module as one block of nine words.
#include "components/sensors/common/module_command.h"

#include <bit>

namespace sensors = jov::sensors;

namespace {
enum Param : std::size_t { kLevelA, kFrequencyA, kShiftA, kStatusA, kLevelB, kFrequencyB, kShiftB, kStatusB, kPhase };
constexpr std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
}  // namespace

class CJOV7090Ctrl final : public sensors::CModuleCommandCtrl {
public:
    static void Describe(tv::Members<CJOV7090Ctrl>& m) {
        using C = CJOV7090Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
        m.Property(2, "FrequencyA", "Частота сигнала A", &C::GetFloat<kFrequencyA>, &C::SetFloat<kFrequencyA>);
        m.Property(3, "LevelA", "Уровень сигнала A", &C::GetFloat<kLevelA>, &C::SetFloat<kLevelA>);
        m.Property(4, "ShiftA", "Смещение сигнала A", &C::GetFloat<kShiftA>, &C::SetFloat<kShiftA>);
        m.Property(5, "StatusA", "Включение сигнала A", &C::GetStatus<kStatusA>, &C::SetStatus<kStatusA>);
        m.Property(6, "FrequencyB", "Частота сигнала B", &C::GetFloat<kFrequencyB>, &C::SetFloat<kFrequencyB>);
        m.Property(7, "LevelB", "Уровень сигнала B", &C::GetFloat<kLevelB>, &C::SetFloat<kLevelB>);
        m.Property(8, "ShiftB", "Смещение сигнала B", &C::GetFloat<kShiftB>, &C::SetFloat<kShiftB>);
        m.Property(9, "Status_B", "Включение сигнала B", &C::GetStatus<kStatusB>, &C::SetStatus<kStatusB>);
        m.Property(10, "Phase", "Фаза сигнала B относительно сигнала A", &C::GetFloat<kPhase>, &C::SetFloat<kPhase>);
    }

    CJOV7090Ctrl()
        : CModuleCommandCtrl({{17, 33}, {312, 244}, {Bits(1), Bits(1000), 0, 0, Bits(1), Bits(1000), 0, 0, 0}}) {}

    template <std::size_t K>
    float GetFloat() const {
        return std::bit_cast<float>(Word(K));
    }
    // A property changes the block only while the project runs; the value is stored in any case.
    template <std::size_t K>
    void SetFloat(float v) {
        StoreFromProperty(K, Bits(v));
    }
    template <std::size_t K>
    tv::VBool GetStatus() const {
        return tv::VBool::FromRaw(static_cast<std::int16_t>(Word(K)));
    }
    // True from a property goes out as -1, from a pin as 1.
    template <std::size_t K>
    void SetStatus(tv::VBool on) {
        StoreFromProperty(K, static_cast<std::uint32_t>(static_cast<std::int32_t>(on.raw)));
    }

private:
    void StoreFromProperty(std::size_t k, std::uint32_t bits) {
        const bool was = Changed();
        if (SetWord(k, bits) && !RunFlag() && !was) ClearChanged();
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронный генератор JOV7x90"));
        struct PinText {
            const char *name, *description;
            bool isSwitch;
        };
        static constexpr std::array<PinText, 9> kPins{{
            {"Частота A", "Частота сигнала A генератора", false},
            {"Уровень A", "Уровень сигнала A генератора", false},
            {"Смещен. A", "Смещение сигнала A генератора относительно нуля", false},
            {"Вкл/выкл A", "Включение A генератора", true},
            {"Частота B", "Частота сигнала B генератора", false},
            {"Уровень B", "Уровень сигнала B генератора", false},
            {"Смещен. B", "Смещение сигнала B генератора относительно нуля", false},
            {"Вкл/выкл B", "Включение B генератора", true},
            {"Фаза", "Фаза сигнала B генератора относительно сигнала A генератора", false},
        }};
        for (std::size_t i = 0; i < kPins.size(); ++i)
            AddPin(static_cast<std::int32_t>(i + 1), QString::fromUtf8(kPins[i].name),
                   QString::fromUtf8(kPins[i].description), 0, 0.1f * static_cast<float>(i + 1), jov::PinSide::Left,
                   kPins[i].isSwitch ? jov::PinType::IN_BOOL : jov::PinType::IN_SIGNAL,
                   kPins[i].isSwitch ? jov::kind::kInteger : jov::kind::kFloat, kPins[i].isSwitch, false);
        AddPropertyManagerPin();
    }

    // Pin k carries the word of the k-th pin above; the word is kept as it came.
    void RefreshData(const tv::Arrival& in) override {
        static constexpr std::array<Param, 9> kWordOfPin{kFrequencyA, kLevelA, kShiftA,  kStatusA, kFrequencyB,
                                                         kLevelB,     kShiftB, kStatusB, kPhase};
        if (in.pin >= 1 && in.pin <= 9) SetWord(kWordOfPin[static_cast<std::size_t>(in.pin - 1)], in.bits);
        CJovBasicOle::RefreshData(in);
    }
};

JOV_COMPONENT(CJOV7090Ctrl,
              {.progId = "JOV.7090.1",
               .name = "Синхронный генератор",
               .group = jov::Group::Sensor,
               .icon = "∿",
               .help = "Задаёт частоту, уровень, смещение и фазу сигналов синхронного генератора JOV7x90"})
