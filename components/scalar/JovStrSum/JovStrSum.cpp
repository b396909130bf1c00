// String addition: the text of input 1, a divider and the text of input 2, sent as one text.
#include "base/component.h"

// Joins two texts with a divider between them and sends the result. An arriving text lands in
// first_ or second_, and if that input's reaction flag is on, Join builds text_ and sends it. The
// property setters write the same fields through Store but send nothing, so a string or divider
// set there shows in the output at the next Join. The strings, divider and flags are exchanged
// with the project; text_ and special_ are not.
class CJovStrSumCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStrSumCtrl>& m) {
        using C = CJovStrSumCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Text", "Результат сложения строк", &C::GetText, &C::SetText);
        m.Property(2, "FirstString", "Первая строка-слагаемое", &C::GetFirstString, &C::SetFirstString);
        m.Property(3, "SecondString", "Вторая строка-слагаемое", &C::GetSecondString, &C::SetSecondString);
        m.Property(4, "FirstReaction", "Реагировать на 1 вход", &C::GetFirstReaction, &C::SetFirstReaction);
        m.Property(5, "SecondReaction", "Реагировать на 2 вход", &C::GetSecondReaction, &C::SetSecondReaction);
        m.Property(6, "SpecialDivider", "Спецсимвол: Табуляция, Пробел или Перенос строки", &C::GetSpecialDivider,
                   &C::SetSpecialDivider);
        m.Property(7, "SpecSymbol", "Использование спецсимвола вместо разделителя", &C::GetSpecSymbol,
                   &C::SetSpecSymbol);
        m.Property(8, "Divider", "Разделяющий символ", &C::GetDivider, &C::SetDivider);
    }

    QString GetText() const { return text_; }
    // A text set here lasts only until the next Join, which overwrites it.
    void SetText(const QString& v) { Store(text_, v); }
    QString GetFirstString() const { return first_; }
    void SetFirstString(const QString& v) { Store(first_, v); }
    QString GetSecondString() const { return second_; }
    void SetSecondString(const QString& v) { Store(second_, v); }
    // The raw number is kept and returned, so a script reads back the value it set, -1 included,
    // until a load reduces it to 0 or 1.
    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(firstReaction_); }
    void SetFirstReaction(tv::VBool v) { Store(firstReaction_, v.raw); }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(secondReaction_); }
    void SetSecondReaction(tv::VBool v) { Store(secondReaction_, v.raw); }
    tv::VBool GetSpecSymbol() const { return tv::VBool::FromRaw(specSymbol_); }
    void SetSpecSymbol(tv::VBool v) { Store(specSymbol_, v.raw); }
    QString GetDivider() const { return divider_; }
    void SetDivider(const QString& v) { Store(divider_, v); }

    // The field holds the divider's characters, not its name, so the name is derived from them;
    // whatever is neither a tab nor a space reads as the line break.
    QString GetSpecialDivider() const {
        if (special_ == u"\t") return QStringLiteral("Табуляция");
        if (special_ == u" ") return QStringLiteral("Пробел");
        return QStringLiteral("Перенос строки");
    }
    void SetSpecialDivider(const QString& name) {
        // The comparison is exact, and an unknown name selects the line break, so the field is
        // always one of three dividers.
        special_ = name == u"Табуляция" ? QStringLiteral("\t")
                   : name == u"Пробел"  ? QStringLiteral(" ")
                                        : QStringLiteral("\r\n");
        SetModifiedFlag();
    }

private:
    enum Pin { kFirst = 1, kSecond, kText };

    // Marks the project modified even when the new value equals the old one. It sends nothing and
    // does not call Join.
    template <class T, class V>
    void Store(T& field, const V& value) {
        field = value;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Сложение строк"));
        AddPin(
            jov::Input(kFirst, jov::PinType::IN_STRING, "Строка 1", "Строка 1").At(1.0f / 3).Kind(jov::kind::kInteger));
        AddPin(jov::Input(kSecond, jov::PinType::IN_STRING, "Строка 2", "Строка 2")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        // The description begins with a Latin C, as it always has.
        AddPin(jov::Output(kText, jov::PinType::OUT_STRING, "Текст", "Cумма 1 и 2 строки")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The smaller version decides which fields take part, each step adding to the one before.
        // At 0x10001 the divider, reactions and both strings are exchanged, while specSymbol_ is
        // left as it was.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) {
            px.Exchange(QStringLiteral("Разделяющий символ"), divider_, QString());
            ExchangeFlag(px, "Реагировать на 1 вход", firstReaction_, true);
            ExchangeFlag(px, "Реагировать на 2 вход", secondReaction_, true);
        }
        if (version >= 0x10001) {
            px.Exchange(QStringLiteral("Первая строка-слагаемое"), first_, QString());
            px.Exchange(QStringLiteral("Вторая строка-слагаемое"), second_, QString());
        }
        if (version >= 0x10002) ExchangeFlag(px, "Использование спецсимвола", specSymbol_, false);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Passes an integer flag through the exchange as a bool. The field is written back only on
    // loading, so saving does not turn a script's -1 into 1.
    static void ExchangeFlag(tv::PropExchange& px, const char* name, std::int16_t& flag, bool byDefault) {
        bool on = flag != 0;
        px.Exchange(QString::fromUtf8(name), on, byDefault);
        if (px.IsLoading()) flag = on ? 1 : 0;
    }

    // A value that is not a text is kept in its input's slot and otherwise ignored.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if ((in.pin == kFirst || in.pin == kSecond) && in.value != nullptr) {
            (in.pin == kFirst ? firstIn_ : secondIn_) = in.value->DeepCopy();
            // Text() may yield null, so the pointer is checked along with the kind before it is
            // dereferenced.
            const QString* text = in.value->Text();
            // The text is stored whether or not its input reacts. With the first reaction off, a
            // new first string waits silently and goes out when the second input triggers Join.
            if (in.value->kind == jov::kind::kText && text != nullptr) {
                (in.pin == kFirst ? first_ : second_) = *text;
                // A reaction set from a script is -1; any nonzero flag reacts.
                if ((in.pin == kFirst ? firstReaction_ : secondReaction_) != 0) Join();
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void Join() {
        // With "a", "b" and the divider "-" the result is "a-b"; a nonzero specSymbol_ puts
        // special_ there instead. The divider is inserted even when one of the strings is empty,
        // so "" and "b" give "-b".
        text_ = first_ + (specSymbol_ != 0 ? special_ : divider_) + second_;
        const tv::TypedValue out = tv::TypedValue::FromText(text_);
        // The pointer refers to a local value and is valid only until Join returns.
        SendTypedValue(kText, HelpString(), &out);
    }

    QString text_, first_, second_, divider_;
    QString special_ = QStringLiteral("\t");
    std::int16_t firstReaction_ = 1;
    std::int16_t secondReaction_ = 1;
    std::int16_t specSymbol_ = 0;
    tv::TypedValue firstIn_, secondIn_;
};

JOV_COMPONENT(CJovStrSumCtrl, {.progId = "JOV.StrSum.1",
                               .name = "Сложение строк",
                               .group = jov::Group::Scalar,
                               .icon = "ab",
                               .help = "Соединяет две строки через разделитель"})
