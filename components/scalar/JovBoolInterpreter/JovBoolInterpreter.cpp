// Logic interpreter: a logic value as one of two texts, with a switch that turns the component off and on.
#include "base/component.h"
#include "components/scalar/common/repeat_gate.h"

// Turns each logic value from the input into trueText_ or falseText_ and sends it, provided the
// component is enabled and the repeat gate lets the value through. Switching it on or off, by
// property or by the switch pin, goes through SetEnable, which sends a text of its own on the same
// output. The texts, the repeat setting and the enabled state are saved with the project, in steps
// that depend on the version that wrote it.
class CJovBoolInterpreterCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovBoolInterpreterCtrl>& m) {
        using C = CJovBoolInterpreterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "TrueString", "Текст для логической 1", &C::trueText_);
        m.Property(2, "FalseString", "Текст для логического 0", &C::falseText_);
        m.Property(3, "RepeatData", "Посылать и повторные значения", &C::GetRepeatData, &C::SetRepeatData);
        m.Property(4, "Enable", "Компонент включён", &C::GetEnable, &C::SetEnable);
        m.Property(5, "InactiveText", "Текст при выключении компонента", &C::inactiveText_);
        m.Property(6, "ActiveText", "Текст при включении компонента", &C::activeText_);
    }

    tv::VBool GetRepeatData() const { return tv::VBool(repeat_); }
    void SetRepeatData(tv::VBool v) {
        repeat_ = static_cast<bool>(v);
        // The gate is reset on every set, also when the setting stays the same.
        gate_.Forget();
        SetModifiedFlag();
    }
    tv::VBool GetEnable() const { return tv::VBool(enable_); }
    void SetEnable(tv::VBool v) {
        // Only a real change sends a text, so repeated "on" signals stay silent. enable_ is
        // updated first because the choice of text reads the new state. Enabling does not resend
        // the last logic value; that waits for the next arrival.
        if (static_cast<bool>(v) != enable_) {
            enable_ = static_cast<bool>(v);
            SendText(enable_ ? activeText_ : inactiveText_);
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kOutput, kSwitch };

    void OnCreate() override {
        using jov::PinType;
        SetNumberedCaption(QStringLiteral("Конвертер (логика - строка)"));
        AddPin(jov::Input(kInput, PinType::IN_BOOL, "Вход", "Значение").At(1.0f / 3));
        AddPin(jov::Output(kOutput, PinType::OUT_STRING, "Выход", "Интерпретация значения"));
        AddPin(jov::Input(kSwitch, PinType::IN_BOOL, "Вкл./Выкл.", "Включение/выключение компонента").At(2.0f / 3));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        // Each later version added fields, so a project reads only what its version wrote. One
        // saved under 0x10001 has the texts and the repeat setting but no enabled state, and keeps
        // the initial values for the rest.
        const std::uint32_t version = LoadedVersion();
        if (version >= 0x10000) {
            px.Exchange(QStringLiteral("Строка, интерпретирующая логический 0"), falseText_,
                        QStringLiteral("Логический 0"));
            px.Exchange(QStringLiteral("Строка, интерпретирующая логическую 1"), trueText_,
                        QStringLiteral("Логическая 1"));
        }
        if (version > 0x10000) px.Exchange(QStringLiteral("Реакция на повторные данные"), repeat_, true);
        if (version > 0x10001) {
            // Loaded straight into the field, not through SetEnable, so opening a project in the
            // disabled state sends no text.
            px.Exchange(QStringLiteral("Состояние компонента"), enable_, true);
            px.Exchange(QStringLiteral("Текст при переходе в неактивное состояние"), inactiveText_,
                        QStringLiteral("Компонент в неактивном состоянии"));
            px.Exchange(QStringLiteral("Текст при переходе в активное состояние"), activeText_,
                        QStringLiteral("Компонент в активном состоянии"));
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Any nonzero value switches the component on and zero switches it off.
        if (in.pin == kSwitch) SetEnable(tv::VBool(in.bits != 0));
        // The order of the tests matters: while the component is off the gate is not consulted, so
        // values that arrive then do not count for its comparison. Only the value 1 selects the
        // true text; all others select the false one.
        if (in.pin == kInput && enable_ && gate_.Pass(in.AsInt(), repeat_))
            SendText(in.bits == 1 ? trueText_ : falseText_);
        CJovBasicOle::RefreshData(in);
    }

    void SendText(const QString& text) {
        const tv::TypedValue out = tv::TypedValue::FromText(text, jov::kind::kText);
        SendTypedValue(kOutput, HelpString(), &out);
    }

    // These initial texts repeat the defaults in DoPropExchange. Change both together, or a
    // project too old to hold a text would show a different one from a project that falls back on
    // the default.
    QString trueText_ = QStringLiteral("Логическая 1");
    QString falseText_ = QStringLiteral("Логический 0");
    bool repeat_ = true;
    bool enable_ = true;
    QString inactiveText_ = QStringLiteral("Компонент в неактивном состоянии");
    QString activeText_ = QStringLiteral("Компонент в активном состоянии");
    jov::RepeatGate gate_;
};

JOV_COMPONENT(CJovBoolInterpreterCtrl, {.progId = "JOV.BoolInterpreter.1",
                                        .name = "Интерпретатор",
                                        .group = jov::Group::Scalar,
                                        .icon = "?A",
                                        .help = "Посылает один из двух текстов по логическому значению"})
