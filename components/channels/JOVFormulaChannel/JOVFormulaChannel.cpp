// Formula channel: defines a server channel whose samples a formula computes. It computes nothing itself: it hands
// each part of the definition to the host's formula service by the event formulaRegistration, and the service's
// unit makes the channel. On run start it tells linked components the channel's name.
#include "base/component.h"

#include <array>
#include <variant>

// Keeps the seven parts of a channel definition in values_ and passes them on by events. A
// property setter stores its part and fires the event for it at once, while a one-shot timer
// started in OnCreate fires all seven. A second one-shot timer, started when the run begins, sends
// the channel's name to the output pin. Both timers end in OnTimer, and OnClose stops whichever is
// still pending.
class CJOVFormulaChannelCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVFormulaChannelCtrl>& m) {
        using C = CJOVFormulaChannelCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ChannelName", "Имя создаваемого канала", &C::GetText<kName>, &C::SetText<kName>);
        m.Property(2, "Conversion", "Единица измерения канала", &C::GetText<kUnit>, &C::SetText<kUnit>);
        m.Property(3, "MaxLevel", "Максимально допустимый уровень", &C::GetNumber<kMaxLevel>, &C::SetNumber<kMaxLevel>);
        m.Property(4, "Referense", "Опорное значение для расчёта дБ", &C::GetNumber<kReference>,
                   &C::SetNumber<kReference>);
        m.Property(5, "Formula", "Формула отсчётов канала: t, [имя канала], + - * / ^, sin, sqrt и другие функции",
                   &C::GetText<kFormula>, &C::SetText<kFormula>);
        m.Property(6, "MinLevel", "Минимально допустимый уровень", &C::GetNumber<kMinLevel>, &C::SetNumber<kMinLevel>);
        m.Property(7, "Frequency", "Частота дискретизации канала, Гц", &C::GetNumber<kFrequency>,
                   &C::SetNumber<kFrequency>);
    }

private:
    // The parameters by the index that the host's service knows them by.
    enum Parameter { kName = 0, kUnit, kMaxLevel, kReference, kFormula, kMinLevel, kFrequency, kParameterCount };
    enum Pin { kChannel = 1 };
    // OnTimer tells the two timers apart by these numbers, so they must differ.
    static constexpr std::uint32_t kAnnounceTimer = 1, kRegisterTimer = 2;
    static constexpr int kDelayMs = 1000;

    using Value = std::variant<QString, float>;

    template <int P>
    QString GetText() const {
        // The part must hold a text: std::get throws std::bad_variant_access if P names a number,
        // so the property table has to pair each index with the matching accessor.
        return std::get<QString>(values_[P]);
    }
    template <int P>
    void SetText(QString text) {
        // Assigning also sets which type the variant holds, and Register picks the event's fields
        // by that type.
        values_[P] = std::move(text);
        Changed(P);
    }
    template <int P>
    float GetNumber() const {
        return std::get<float>(values_[P]);
    }
    template <int P>
    void SetNumber(float value) {
        values_[P] = value;
        Changed(P);
    }

    void Changed(int parameter) {
        // The event fires even when the new value equals the old one.
        Register(parameter);
        SetModifiedFlag();
    }

    // A text goes with the value 0, a number with an empty text.
    void Register(int parameter) {
        const Value& v = values_[static_cast<std::size_t>(parameter)];
        const auto* text = std::get_if<QString>(&v);
        // The handle tells which component the part belongs to. With the defaults, kFrequency goes
        // out as index 6, number 100 and no text, and kName as index 0, number 0 and the text
        // "Канал".
        tv::Fire(*this, jov::event::kFormulaRegistration, static_cast<std::int32_t>(Handle()),
                 static_cast<std::int32_t>(parameter), text != nullptr ? 0.0f : std::get<float>(v),
                 text != nullptr ? *text : QString());
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Канал формулы"));
        AddPin(jov::Output(kChannel, jov::PinType::OUT_POLYSIGNAL, "Канал", "Полученный канал формулы")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
        Setqueue(10);
        // This later pass also covers the defaults, which no setter has announced; a part set
        // within the first second is sent twice.
        SetTimer(kRegisterTimer, kDelayMs);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        // Either timer may still be waiting out its second, so both are stopped before the base
        // class closes.
        KillTimer(kAnnounceTimer);
        KillTimer(kRegisterTimer);
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Stopping the run leaves a pending timer alone; OnTimer checks the run flag again and
        // then sends nothing.
        if (RunFlag()) SetTimer(kAnnounceTimer, kDelayMs);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kRegisterTimer) {
            // Stopping the timer first makes this a single pass.
            KillTimer(kRegisterTimer);
            for (int p = 0; p < kParameterCount; ++p)
                Register(p);
        } else if (id == kAnnounceTimer) {
            // One announcement is made per timer start; a channel renamed during the run is not
            // announced again from here.
            KillTimer(kAnnounceTimer);
            // Linked components select the channel by its name.
            if (RunFlag()) SendValue(kChannel, GetText<kName>() + u';', 0, jov::kind::kLabelledText);
        }
        CJovBasicOle::OnTimer(id);
    }

    // The order must follow Parameter, as the values are found by index: texts at 0, 1 and 4,
    // numbers at 2, 3, 5 and 6. Swapping a text with a number would make the getters throw.
    std::array<Value, kParameterCount> values_ = {
        QStringLiteral("Канал"), QStringLiteral("мВ"), 1000.0f, 0.001f, QStringLiteral("0"), 0.001f, 100.0f,
    };
};

JOV_COMPONENT(CJOVFormulaChannelCtrl, {.progId = "JOV.FormulaChannel.1",
                                       .name = "Канал формулы",
                                       .group = jov::Group::Channel,
                                       .icon = "ƒ",
                                       .help = "Создаёт канал сервера, отсчёты которого вычисляются по формуле",
                                       .classId = "{37DE0DE7-A91F-4989-96A2-AFC5AA676262}"})
