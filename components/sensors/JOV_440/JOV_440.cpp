// Charge amplifier JOV440: its gain and filter, read from the module's settings structure through the description
// exchange and written back when a pin or a property changes them.
#include "components/sensors/common/described_module.h"

#include <array>
#include <cmath>
#include <optional>

namespace sensors = jov::sensors;

namespace {

// Pins and properties store the wanted gain and filter in two atomics, and the worker's ApplyStep
// compares them with the values last applied and starts an exchange when either differs. Two
// tables of three rows translate between values, property texts and the codes in the settings
// structure, a row's index being its code. Decode brings the values back in line with the
// structure after a read or a write. The worker is started last in OnCreate and stopped first in
// OnClose.
constexpr std::uint32_t kSettings = 0x22A;
constexpr std::int32_t kAmplifierType = 38;

// A step matches a value within its tolerance; the last step that matches wins.
struct Step {
    float value;
    float tolerance;
    const char* text;
};
// Reordering or inserting rows changes the codes written to the module, since CodeOf returns the
// row index and ValueOf indexes with it.
constexpr std::array<Step, 3> kGains{{{1, 0.005f, "x1"}, {10, 0.05f, "x10"}, {100, 0.5f, "x100"}}};
constexpr std::array<Step, 3> kFilters{{{0.1f, 0.0005f, "0,1 Гц"}, {1, 0.005f, "1 Гц"}, {10, 0.05f, "10 Гц"}}};

// The tolerance is a factor on |v + value|, not a distance. For 10.5 against x10, 0.5 <= 0.05 *
// 20.5 = 1.025, so the code is 1. A gain of 20 matches no row and gives an empty result, as does a
// NaN, whose comparisons are false.
std::optional<std::int32_t> CodeOf(const std::array<Step, 3>& steps, float v) {
    std::optional<std::int32_t> code;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (std::abs(v - steps[i].value) <= steps[i].tolerance * std::abs(v + steps[i].value))
            code = static_cast<std::int32_t>(i);
    return code;
}
// Codes other than 0 and 1, negative ones included, take the last row, so a code from the module
// cannot index past the table.
float ValueOf(const std::array<Step, 3>& steps, std::int32_t code) {
    return steps[code == 0 ? 0 : code == 1 ? 1 : 2].value;
}

}  // namespace

class CJOV_440Ctrl final : public sensors::CDescribedModuleCtrl {
public:
    static void Describe(tv::Members<CJOV_440Ctrl>& m) {
        using C = CJOV_440Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialText,
                   &C::SetSerialText);
        // The options listed here repeat the texts of kGains, which Choose compares whole, so the
        // two change together.
        m.Property(2, "Amplification", "Коэффициент усиления: x1; x10; x100;", &C::GetAmplification,
                   &C::SetAmplification);
        m.Property(3, "FiltrFrequency", "Частота фильтра: 0,1 Гц; 1 Гц; 10 Гц;", &C::GetFilter, &C::SetFilter);
    }

    CJOV_440Ctrl() : CDescribedModuleCtrl(kAmplifierType) {}

    QString GetAmplification() const { return TextOf(kGains, gain_); }
    void SetAmplification(QString text) { Choose(kGains, gain_, text); }
    QString GetFilter() const { return TextOf(kFilters, filter_); }
    void SetFilter(QString text) { Choose(kFilters, filter_, text); }

private:
    enum Pin { kGainIn = 1, kFilterIn };

    // A pin's value near a step reads as that step's text; one between the steps reads as empty
    // text.
    static QString TextOf(const std::array<Step, 3>& steps, float v) {
        const auto code = CodeOf(steps, v);
        return code ? QString::fromUtf8(steps[static_cast<std::size_t>(*code)].text) : QString();
    }
    // A text that matches no row leaves the field as it was. The exchange itself is left to the
    // worker.
    void Choose(const std::array<Step, 3>& steps, std::atomic<float>& field, const QString& text) {
        for (const Step& s : steps)
            if (text == QString::fromUtf8(s.text)) field = s.value;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Усилитель JOV440"));
        AddPin(kGainIn, QStringLiteral("Усиление"), QStringLiteral("Коэффициент усиления"), 0, 1.0f / 3,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kFilterIn, QStringLiteral("Фильтр"), QStringLiteral("Фильтрация сигнала"), 0, 2.0f / 3,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPropertyManagerPin();
        worker_.Start([this](std::stop_token stop) { Run(stop); });
    }

    void OnClose() override {
        worker_.Stop();
        CJovBasicOle::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kGainIn) gain_ = in.AsFloat();
        if (in.pin == kFilterIn) filter_ = in.AsFloat();
        CJovBasicOle::RefreshData(in);
    }

    // At a read the settings structure's codes replace the gain and the filter, so the properties show the module's
    // own settings.
    void Show() override { Decode(nullptr, nullptr); }
    // After a write only a gain or filter that still equals what was sent follows the answer.
    void Decode(const float* sentGain, const float* sentFilter) {
        const sensors::StructureRecord* s = description_.Find(kSettings);
        if (s == nullptr) return;
        // The gain code lies at offset 0 and the filter code at offset 4, the same places that
        // ApplyStep writes.
        Follow(gain_, appliedGain_, ValueOf(kGains, s->Get<std::int32_t>(0)), sentGain);
        Follow(filter_, appliedFilter_, ValueOf(kFilters, s->Get<std::int32_t>(4)), sentFilter);
    }
    void ApplyStep(std::stop_token stop) override {
        if (!described_) return;
        // One copy of each value serves the comparison, the write and Decode, because a pin or
        // property may change the atomics during the exchange.
        const float gain = gain_, filter = filter_;
        if (!sensors::BeyondNetworkTolerance(appliedGain_, gain) &&
            !sensors::BeyondNetworkTolerance(appliedFilter_, filter))
            return;
        sensors::StructureRecord* s = description_.Find(kSettings);
        const std::int32_t o = FindModule();
        if (s == nullptr || o < 0) {
            described_ = false;  // the module has gone: read it again when it is back
            return;
        }
        // A value between the steps keeps the module's present code.
        s->Put<std::int32_t>(0, CodeOf(kGains, gain).value_or(s->Get<std::int32_t>(0)));
        s->Put<std::int32_t>(4, CodeOf(kFilters, filter).value_or(s->Get<std::int32_t>(4)));
        sensors::DeviceDescription answer;
        // Unless an answer comes from the same ordinal and is not empty, the applied values stay
        // as they were.
        if (sensors::WriteDescription(view_, description_, o, board_, stop, &answer) !=
                sensors::ExchangeResult::Answered ||
            answer.ordinal != o || answer.first.empty()) {
            described_ = false;
            return;
        }
        appliedGain_ = gain;
        appliedFilter_ = filter;
        description_ = std::move(answer);
        // Example: a gain of 20 has no code, so the module's code 1 is sent back unchanged. An
        // answer with code 1 decodes to 10, and a gain_ still at 20 follows it to 10, while one
        // moved to 100 meanwhile stays for a later step.
        Decode(&gain, &filter);
    }

    std::atomic<float> gain_ = 1.0f, filter_ = 0.1f;
    // The worker's own.
    float appliedGain_ = 1.0f, appliedFilter_ = 0.1f;
    // Declared last and so destroyed first, before the fields that the worker uses.
    tv::Worker worker_;
};

JOV_COMPONENT(CJOV_440Ctrl, {.progId = "JOV.JOV_440.1",
                             .name = "Усилитель заряда JOV440",
                             .group = jov::Group::Sensor,
                             .icon = "⊳",
                             .help = "Задаёт коэффициент усиления и фильтр усилителя заряда JOV440"})
