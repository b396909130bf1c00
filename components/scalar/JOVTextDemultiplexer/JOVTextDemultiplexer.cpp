// String splitter: cuts its input text at every delimiter and sends the pieces, one per output.
#include "components/scalar/common/pin_count.h"

// Splits each arriving text and sends one piece to each output, in order. The number of outputs is
// a property: setting it rebuilds the pins and the geometry, and the same count later bounds the
// sending loop. Text comes in through RefreshDataU, is cut by Split and leaves through the pins
// that AddPinsFor created. Pin ids and piece positions must therefore stay in step: output i has
// id kInput + i and carries piece i - 1.
class CJOVTextDemultiplexerCtrl final : public jov::scalar::CPinCountCtrl {
public:
    static void Describe(tv::Members<CJOVTextDemultiplexerCtrl>& m) {
        using C = CJOVTextDemultiplexerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Delimiter", "Разделитель столбца", &C::GetDelimiter, &C::SetDelimiter);
        m.Property(2, "Outputs", "Количество выходов", &C::GetOutputs, &C::SetOutputs);
    }

    // Both counts start at 2, the same default that the property exchange uses.
    CJOVTextDemultiplexerCtrl() { count_ = built_ = 2; }

    QString GetDelimiter() const { return delimiter_; }
    // The last text is not split again; the new delimiter applies from the next arrival.
    void SetDelimiter(const QString& v) {
        delimiter_ = v;
        Invalidate();
        SetModifiedFlag();
    }
    std::int32_t GetOutputs() const { return count_; }
    // At most kMaxOutputs; 0 or less builds no outputs.
    void SetOutputs(std::int32_t count) {
        // Limited before the rebuild, so that pins are never built for more than kMaxOutputs. A
        // negative count is kept as it is, and the pin loop then adds no outputs.
        count_ = std::min(count, kMaxOutputs);
        RebuildPins();
        FireGeometry();
        Invalidate();
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kFirstOutput };
    static constexpr std::int32_t kMaxOutputs = 49;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Разделитель строки на подстроки"));
        AddPinsFor(count_);
        // Records the count that the pins now on the component were built for.
        built_ = count_;
    }

    void AddPinsFor(std::int32_t count) override {
        AddPin(jov::Input(kInput, jov::PinType::IN_STRING, "Вход", "Входная строка").Flags(false, false));
        for (std::int32_t i = 1; i <= count; ++i) {
            const QByteArray name = "Выход " + QByteArray::number(i);
            AddPin(jov::Output(kInput + i, jov::PinType::OUT_STRING, name.constData(), "Выходная строка")
                       .At(Row(i, count)));
        }
    }
    std::int32_t FirstBlankedPin(std::int32_t count) const override { return count; }
    std::optional<std::int32_t> HeightFor(std::int32_t count) const override {
        // Two outputs give a height of 48 and the largest count, 49, gives 800; a single output or
        // none gets 40.
        return count >= 2 ? 16 * (count + 1) : 40;
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        px.Exchange(QStringLiteral("Разделитель столбца"), delimiter_, QStringLiteral("|"));
        px.Exchange(QStringLiteral("Количество выходов"), count_, 2);
        // A stored count does not pass through SetOutputs, so the same limit is applied again
        // here.
        count_ = std::min(count_, kMaxOutputs);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // A delimiter at the very end adds no empty piece; one at the start or two in a row do.
    static QStringList Split(const QString& text, const QString& delimiter) {
        // An empty delimiter must not reach QString::split, which would cut between all
        // characters. With no pieces returned, every output is sent an empty text.
        if (text.isEmpty() || delimiter.isEmpty()) return {};
        QStringList pieces = text.split(delimiter);
        // Just one empty piece is dropped: "a|b|" gives a and b, while "a||" gives a and an empty
        // piece. "|a" keeps its empty first piece, so a goes to the second output. The list has at
        // least one piece here, because the text is not empty, so back() is valid.
        if (pieces.back().isEmpty()) pieces.pop_back();
        return pieces;
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kInput && in.value != nullptr) {
            input_ = in.value->DeepCopy();
            const QString* text = in.value->Text();
            if (in.value->kind == jov::kind::kText && text != nullptr) {
                const QStringList pieces = Split(*text, delimiter_);
                // Every output is sent to on each text, so that one without a piece gets an empty
                // text and does not keep showing an older piece. Pieces beyond the count are
                // dropped: with two outputs, "a|b|c" sends a and b.
                for (std::int32_t i = 1; i <= count_; ++i) {
                    const tv::TypedValue out = tv::TypedValue::FromText(i <= pieces.size() ? pieces[i - 1] : QString());
                    SendTypedValue(kInput + i, HelpString(), &out);
                }
            }
        }
        // The base gets every arrival, including those that are not text or came on another pin.
        CJovBasicOle::RefreshDataU(in);
    }

    QString delimiter_ = QStringLiteral("|");
    tv::TypedValue input_;
};

JOV_COMPONENT(CJOVTextDemultiplexerCtrl, {.progId = "JOV.TextDemultiplexer.1",
                                          .name = "Разделитель строки",
                                          .group = jov::Group::Scalar,
                                          .icon = "a|b",
                                          .help = "Делит строку по разделителю и посылает части на свои выходы"})
