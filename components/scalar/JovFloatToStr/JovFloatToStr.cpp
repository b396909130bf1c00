// Number to text: a number written in fixed point without trailing zeros, whole numbers in octal, decimal or
// hexadecimal.
#include "base/component.h"
#include "components/scalar/common/number_text.h"

#include <cmath>

using jov::numbers::Radix;

// Turns each number that arrives on the input pin into text and sends it on the output pin.
// RefreshData filters out repeats when they are switched off, remembers the number, formats it in
// the chosen radix, sends it and then hands the arrival to the base. The radix and the repeat flag
// are properties that are also exchanged with storage, while the last number lives only in memory.
class CJovFloatToStrCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovFloatToStrCtrl>& m) {
        using C = CJovFloatToStrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Запись целых: Восьмеричный, Десятичный или Шестнадцатеричный", &C::GetType, &C::SetType);
        m.Property(2, "RepeatData", "Посылать и повторные значения", &C::GetRepeatData, &C::SetRepeatData);
    }

    QString GetType() const {
        switch (radix_) {
            case Radix::Octal:
                return kOctal;
            case Radix::Decimal:
                return kDecimal;
            case Radix::Hexadecimal:
                // Hexadecimal leaves the switch and shares the final return, so the function
                // returns a value on every path.
                break;
        }
        return kHexadecimal;
    }
    void SetType(const QString& v) {
        // The match is exact, and any text other than the octal and decimal names, an empty one
        // included, selects hexadecimal.
        radix_ = v == kOctal ? Radix::Octal : v == kDecimal ? Radix::Decimal : Radix::Hexadecimal;
        SetModifiedFlag();
    }
    tv::VBool GetRepeatData() const { return tv::VBool(repeat_); }
    void SetRepeatData(tv::VBool v) {
        repeat_ = static_cast<bool>(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kNumber = 1, kText };
    // The window is absolute, not relative. After 0, an input of 5e-8 counts as a repeat; around
    // 100 a float cannot resolve 1e-7, so only an exact repeat is dropped there.
    static constexpr float kSameWithin = 1e-7f;
    inline static const QString kOctal = QStringLiteral("Восьмеричный");
    inline static const QString kDecimal = QStringLiteral("Десятичный");
    inline static const QString kHexadecimal = QStringLiteral("Шестнадцатеричный");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Конвертер (число - строка)"));
        AddPin(jov::Input(kNumber, jov::PinType::IN_SIGNAL, "Число", "Числовая информация"));
        AddPin(jov::Output(kText, jov::PinType::OUT_STRING, "Строка", "Текстовая информация").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        // The radix is exchanged from version 0x30001 on and the repeat flag from 0x30002 on; for
        // an older record the members keep the values they had.
        if (LoadedVersion() > 0x30000) {
            auto type = static_cast<std::int32_t>(radix_);
            px.Exchange(QStringLiteral("Тип преобразования"), type, 1);
            // The number is mapped by hand, so an unexpected one such as 7 becomes hexadecimal
            // instead of an invalid enum value. A radix survives saving and loading only while
            // Octal is 0 and Decimal is 1 in the enum.
            radix_ = type == 0 ? Radix::Octal : type == 1 ? Radix::Decimal : Radix::Hexadecimal;
        }
        if (LoadedVersion() > 0x30001) px.Exchange(QStringLiteral("Реакция на повторные данные"), repeat_, true);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin != kNumber) return CJovBasicOle::RefreshData(in);
        const float x = in.AsFloat();
        // A repeated number is dropped whole: it does not even reach the base's report.
        if (!repeat_ && last_ - kSameWithin <= x && x <= last_ + kSameWithin) return;
        // NaN and infinity are still formatted and sent, but not remembered: a NaN in last_ would
        // fail both comparisons above and make the next number count as new.
        if (std::isfinite(x)) last_ = x;
        const tv::TypedValue out = tv::TypedValue::FromText(jov::numbers::FloatToText(x, radix_), jov::kind::kText);
        SendTypedValue(kText, HelpString(), &out);
        CJovBasicOle::RefreshData(in);
    }

    Radix radix_ = Radix::Decimal;
    bool repeat_ = true;
    float last_ = 0;
};

JOV_COMPONENT(CJovFloatToStrCtrl, {.progId = "JOV.FloatToStr.1",
                                   .name = "Конвертер (число - строка)",
                                   .group = jov::Group::Scalar,
                                   .icon = "1→A",
                                   .help = "Записывает число строкой; целые - в выбранной системе счисления"})
