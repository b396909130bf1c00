// Word search: where a word first occurs in a string, and whether it occurs at all.
#include "base/component.h"

class CJOVFindSubStringCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVFindSubStringCtrl>& m) {
        using C = CJOVFindSubStringCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "String", "Строка, в которой ищется слово", &C::GetString, &C::SetString);
        m.Property(2, "Word", "Искомое слово", &C::GetWord, &C::SetWord);
        m.Property(3, "FirstReaction", "Искать при смене строки", &C::GetFirstReaction, &C::SetFirstReaction);
        m.Property(4, "SecondReaction", "Искать при смене слова", &C::GetSecondReaction, &C::SetSecondReaction);
        m.Property(5, "ReactionType", "Когда посылать: Both events, Compliance или Mismatch", &C::GetReactionType,
                   &C::SetReactionType);
    }

    QString GetString() const { return string_; }
    void SetString(QString v) {
        string_ = std::move(v);
        if (firstReaction_) FindWord();
        SetModifiedFlag();
    }
    QString GetWord() const { return word_; }
    void SetWord(QString v) {
        word_ = std::move(v);
        if (secondReaction_) FindWord();
        SetModifiedFlag();
    }
    tv::VBool GetFirstReaction() const { return tv::VBool(firstReaction_); }
    void SetFirstReaction(tv::VBool v) {
        firstReaction_ = static_cast<bool>(v);
        SetModifiedFlag();
    }
    tv::VBool GetSecondReaction() const { return tv::VBool(secondReaction_); }
    void SetSecondReaction(tv::VBool v) {
        secondReaction_ = static_cast<bool>(v);
        SetModifiedFlag();
    }
    QString GetReactionType() const { return reactionType_; }
    void SetReactionType(QString v) {
        reactionType_ = std::move(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kString = 1, kWord, kPosition, kFound };
    inline static const QString kBoth = QStringLiteral("Both events");
    inline static const QString kCompliance = QStringLiteral("Compliance");
    inline static const QString kMismatch = QStringLiteral("Mismatch");

    void OnCreate() override {
        using jov::PinType;
        SetNumberedCaption(QStringLiteral("Поиск слова в строке"));
        AddPin(jov::Input(kString, PinType::IN_STRING, "Строка", "Строка").At(1.0f / 3).Flags(false, false));
        AddPin(jov::Input(kWord, PinType::IN_STRING, "Слово", "Слово").At(2.0f / 3).Flags(false, false));
        // The short name begins with a Latin C, as stored projects show it.
        AddPin(jov::Output(kPosition, PinType::OUT_SIGNAL, "Cимвол", "Номер символа в случае совпадения").At(1.0f / 3));
        AddPin(
            jov::Output(kFound, PinType::OUT_BOOL, "Импульс", "Логическое значение (слово есть в строке или его нет)")
                .At(2.0f / 3));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Строка для поиска слова"), string_, QString());
            px.Exchange(QStringLiteral("слово для поиска в строке"), word_, QString());
            px.Exchange(QStringLiteral("Реакция на первый контакт"), firstReaction_, true);
            px.Exchange(QStringLiteral("Реакция на второй контакт"), secondReaction_, true);
            px.Exchange(QStringLiteral("Тип реакции"), reactionType_, kBoth);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        const QString* text = in.value != nullptr && in.value->kind == jov::kind::kText ? in.value->Text() : nullptr;
        if (text != nullptr && in.pin == kString) SetString(*text);
        if (text != nullptr && in.pin == kWord) SetWord(*text);
        CJovBasicOle::RefreshDataU(in);
    }

    void FindWord() {
        if (!RunFlag()) return;
        const bool onMatch = reactionType_ == kBoth || reactionType_ == kCompliance;
        const bool onMismatch = reactionType_ == kBoth || reactionType_ == kMismatch;
        if (word_.isEmpty() || string_.isEmpty()) {
            if (!onMismatch) return;
            SendValue(kPosition, HelpString(), -1.0f);
            SendValue(kFound, HelpString(), 0, jov::kind::kInteger);
            return;
        }
        const qsizetype at = string_.indexOf(word_, 0, Qt::CaseSensitive);
        if (at >= 0 ? !onMatch : !onMismatch) return;
        SendValue(kFound, HelpString(), at >= 0 ? 1 : 0, jov::kind::kInteger);
        SendValue(kPosition, HelpString(), static_cast<float>(at));
    }

    QString string_;
    QString word_;
    bool firstReaction_ = true;
    bool secondReaction_ = true;
    QString reactionType_ = kBoth;
};

JOV_COMPONENT(CJOVFindSubStringCtrl, {.progId = "JOV.FindSubStringCtrl.1",
                                      .name = "Поиск слова в строке",
                                      .group = jov::Group::Scalar,
                                      .icon = "🔍",
                                      .help = "Ищет слово в строке и посылает номер его первого символа"})
