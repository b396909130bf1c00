// The text array converters' control: the receivers and senders of each library's conversion.
#include "components/array/common/text_converters.h"

#include "components/array/common/text_arrays.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <array>

namespace jov::array {

namespace {

// Converts between text arrays, float arrays and single texts, with one control class serving the
// six converters that spec_.converter selects. OnCreate declares the pins and requests buffer_ for
// the converters that send arrays. Input then arrives by three routes: RefreshData takes the
// element index, RefreshData2 the arrays and RefreshDataU the text to split. The element converter
// keeps its array in kept_ and the last element taken in value_, so the index can change without a
// new array. The other property setters send nothing; their values count from the next conversion.
struct NamedSeparator {
    const char* name;
    const char* characters;
};

// The splitter's and the joiner's named separators.
constexpr std::array<NamedSeparator, 3> kDelimiterNames{{{"Space", " "}, {"Tab", "\t"}, {"Transfer line", "\r\n"}}};
// The names are what the property getters return and the setters match, so changing a word changes
// which texts are accepted. The line break is two characters: joining appends both, while
// splitting treats each as a delimiter.
constexpr std::array<NamedSeparator, 3> kSeparatorNames{
    {{"Пробел", " "}, {"Табуляция", "\t"}, {"Перенос строки", "\r\n"}}};

QString NameOf(const std::array<NamedSeparator, 3>& names, const QString& characters) {
    for (const NamedSeparator& named : names)
        if (characters == QString::fromUtf8(named.characters)) return QString::fromUtf8(named.name);
    // Characters that match no entry as a whole have no name and show as an empty text.
    return {};
}

// Only a name of the table changes the separator.
void SetByName(const std::array<NamedSeparator, 3>& names, const QString& name, QString& characters) {
    // An unknown name matches nothing and leaves the characters as they were.
    for (const NamedSeparator& named : names)
        if (name == QString::fromUtf8(named.name)) characters = QString::fromUtf8(named.characters);
}

// An array whose elements are texts; a float array routed here through a pin of any type is not one.
bool HoldsTexts(const tv::ArrayView& array) {
    // The kind is tested at run time because the declared pin kind does not settle it: the
    // joiner's input declares a float array yet takes texts.
    return !array.IsNull() && array.Kind() == tv::ElementKind::String;
}

// A negative count becomes 0; cast directly to an unsigned size it would become a huge loop bound.
constexpr std::size_t Count(std::int32_t count) {
    return static_cast<std::size_t>(std::max(count, 0));
}

}  // namespace

void CTextConverterCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    // The y passed here is 0.5 for a lone input and 1/3 and 2/3 for the element converter's pair.
    const auto in = [this](std::int32_t number, PinType type, std::int32_t valueKind, float y, bool flagA,
                           const char* name, const char* description) {
        AddPin(Input(number, type, name, description).At(y).Kind(valueKind).Flags(flagA, false));
    };
    const auto out = [this](std::int32_t number, PinType type, std::int32_t valueKind, const char* name,
                            const char* description) {
        AddPin(Output(number, type, name, description).Kind(valueKind));
    };
    switch (spec_.converter) {
        case Converter::Splitter:
            in(1, PinType::IN_STRING, kind::kText, 0.5f, false, "Вход", "Входная строка");
            out(2, PinType::OUT_PARRAY_STRING, kind::kStringArray, "Массив", "Выходной массив");
            // Split writes its tokens into this buffer and gives up when it is null.
            buffer_ = RequestStringBuffer();
            break;
        case Converter::Joiner:
            // The input declares the float array kind, as stored projects have it.
            in(1, PinType::IN_PARRAY_STRING, kind::kFloatArray, 0.5f, false, "{ Y }", "Строковый массив");
            out(2, PinType::OUT_STRING, kind::kText, "Текст", "Конвертированная строка");
            break;
        case Converter::FloatsToTexts:
            in(1, PinType::IN_PARRAY, kind::kFloatArray, 0.5f, true, "{ Y }", "Численная информация");
            out(2, PinType::OUT_PARRAY_STRING, kind::kStringArray, "{ Y }", "Строковый массив");
            buffer_ = RequestStringBuffer();
            break;
        case Converter::TextsToFloats:
            in(1, PinType::IN_PARRAY_STRING, kind::kStringArray, 0.5f, true, "{ Y }", "Текстовая информация");
            out(2, PinType::OUT_PARRAY, kind::kFloatArray, "{ Y }", "Число");
            buffer_ = RequestFloatBuffer();
            break;
        case Converter::ElementValue:
            in(1, PinType::IN_PARRAY_STRING, kind::kStringArray, 1.0f / 3, true, "{ Y }", "Входнй массив");
            in(2, PinType::IN_SIGNAL, kind::kInteger, 2.0f / 3, true, "Индекс", "Индекс требуемого элемента");
            out(3, PinType::OUT_STRING, kind::kText, "Число(Yn)", "Выходное значение");
            break;
        case Converter::Size:
            in(1, PinType::IN_PARRAY_STRING, kind::kStringArray, 0.5f, true, "{ Y }", "Входной массив");
            out(2, PinType::OUT_SIGNAL, kind::kFloat, "Число(Yn)", "Выходное значение");
            break;
    }
    AddPropertyManagerPin();
}

void CTextConverterCtrl::DoPropExchange(tv::PropExchange& px) {
    switch (spec_.converter) {
        case Converter::Splitter:
            ExchangeBaseProperties(px, 0x30000);
            px.Exchange(QStringLiteral("Разделитель столбца"), delimiter_, QStringLiteral(";"));
            px.Exchange(QString(), useSpecDelimiter_, std::int16_t{0});
            break;
        case Converter::ElementValue:
            ExchangeBaseProperties(px, 0x10000);
            // When either version is lower, the index is not exchanged and index_ keeps its value.
            if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
                px.Exchange(QStringLiteral("Индекс требуемого элемента"), index_, 0);
            break;
        default:
            ExchangeBaseProperties(px, 0x10000);
            break;
    }
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

// --- properties -------------------------------------------------------------------------------------------------

void CTextConverterCtrl::SetDelimiter(const QString& text) {
    delimiter_ = text;
    Invalidate();
    SetModifiedFlag();
}

void CTextConverterCtrl::SetUseSpecDelimiter(tv::VBool v) {
    // The raw number is kept and later compared with 0, so any nonzero value switches the named
    // delimiter on.
    useSpecDelimiter_ = v.raw;
    SetModifiedFlag();
}

QString CTextConverterCtrl::GetSpecDelimiter() const {
    return NameOf(kDelimiterNames, specDelimiter_);
}

void CTextConverterCtrl::SetSpecDelimiter(const QString& name) {
    SetByName(kDelimiterNames, name, specDelimiter_);
    SetModifiedFlag();
}

void CTextConverterCtrl::SetSeparator(const QString& text) {
    separator_ = text;
    SetModifiedFlag();
}

void CTextConverterCtrl::SetUseSpecSeparator(tv::VBool v) {
    useSpecSeparator_ = v.raw;
    SetModifiedFlag();
}

QString CTextConverterCtrl::GetSpecSeparator() const {
    return NameOf(kSeparatorNames, specSeparator_);
}

void CTextConverterCtrl::SetSpecSeparator(const QString& name) {
    SetByName(kSeparatorNames, name, specSeparator_);
    SetModifiedFlag();
}

void CTextConverterCtrl::SetPrecision(std::int32_t precision) {
    // Out-of-range requests are pulled to the nearest bound: 9 becomes 6 and -1 becomes 0.
    precision_ = std::clamp(precision, 0, 6);
    SetModifiedFlag();
}

QString CTextConverterCtrl::GetType() const {
    return characters_ ? QStringLiteral("Character") : QStringLiteral("Text");
}

void CTextConverterCtrl::SetType(const QString& text) {
    // Any text but "Text" selects characters, so an unknown word does not keep the earlier type.
    characters_ = text != u"Text";
    SetModifiedFlag();
}

// Once an array is kept, setting the index sends at once. The result of TakeElement is ignored
// here, so an index outside the array sends the earlier value_ again; an index arriving on pin 2
// sends nothing in that case.
void CTextConverterCtrl::SetIndexOfValue(float index) {
    index_ = tv::TruncateToInt32(index);
    if (!kept_.array.IsNull()) {
        TakeElement();
        SendText(3, value_);
    }
    SetModifiedFlag();
}

// --- receivers --------------------------------------------------------------------------------------------------

void CTextConverterCtrl::RefreshData(const tv::Arrival& in) {
    // The index comes as the bits of a float, whatever kind the pin declares.
    if (spec_.converter == Converter::ElementValue && in.pin == 2) {
        index_ = tv::TruncateToInt32(in.AsFloat());
        // Only an index inside the kept array sends; before the first array TakeElement fails and
        // the pin stays quiet.
        if (TakeElement()) SendText(3, value_);
    }
    // The base class gets each arrival too, including an index already handled above.
    CArrayComponent::RefreshData(in);
}

void CTextConverterCtrl::RefreshData2(const tv::ArrayArrival& in) {
    if (in.pin != 1) return;
    switch (spec_.converter) {
        case Converter::Joiner:
            Join(in);
            break;
        case Converter::FloatsToTexts:
            FloatsToTexts(in);
            break;
        case Converter::TextsToFloats:
            TextsToFloats(in);
            break;
        case Converter::ElementValue:
            // An array of another kind is ignored, and the one kept before stays in use.
            if (!HoldsTexts(in.array)) return;
            kept_.array = in.array;
            // A count of 0 or less is taken as 1, so index 0 can still be read.
            kept_.count = std::max(in.count, 1);
            TakeElement();
            // Also when the index lies outside: the element taken before goes again.
            SendText(3, value_);
            break;
        case Converter::Size:
            // A null array still has its count sent; a non-null array of another kind than texts
            // is ignored.
            if (in.array.IsNull() || HoldsTexts(in.array)) SendNumber(2, static_cast<float>(in.count));
            break;
        // The splitter's input is a single text and comes through RefreshDataU instead.
        case Converter::Splitter:
            break;
    }
}

void CTextConverterCtrl::RefreshDataU(const tv::TypedArrival& in) {
    if (spec_.converter == Converter::Splitter && in.pin == 1) Split(in.value);
    CArrayComponent::RefreshDataU(in);
}

void CTextConverterCtrl::Split(const tv::TypedValue* value) {
    if (buffer_.IsNull()) return;
    QStringList tokens;
    // A missing value or one that is not text leaves tokens empty, and the code still goes on to
    // clear the old entries and send a count of 0.
    const QString* text = value != nullptr && value->kind == kind::kText ? value->Text() : nullptr;
    if (text != nullptr)
        tokens = SplitTokens(*text, useSpecDelimiter_ != 0 ? specDelimiter_ : delimiter_, kArrayCapacity);
    const auto count = static_cast<std::size_t>(tokens.size());
    for (std::size_t i = 0; i < count; ++i)
        buffer_.SetString(i, tokens[static_cast<qsizetype>(i)]);
    // Blanks what a longer earlier split left behind: after 5 tokens, a split into 2 clears
    // entries 2 to 4. touched_ must be updated only after this loop, since it holds the earlier
    // count.
    for (std::size_t i = count; i < touched_; ++i)
        buffer_.SetString(i, QString());
    touched_ = count;
    SendTexts(2, buffer_, count);
}

void CTextConverterCtrl::Join(const tv::ArrayArrival& in) {
    if (!HoldsTexts(in.array)) return;
    const QString& separator = useSpecSeparator_ != 0 ? specSeparator_ : separator_;
    QString result;
    // The separator follows every element, the last included: "a" and "b" with ";" give "a;b;". A
    // count of 0 gives an empty text, which is still sent.
    for (std::size_t i = 0, n = Count(in.count); i < n; ++i)
        result += in.array.StringAt(i) + separator;
    SendText(2, result);
}

void CTextConverterCtrl::FloatsToTexts(const tv::ArrayArrival& in) {
    if (buffer_.IsNull() || in.array.IsNull() || in.array.Kind() != tv::ElementKind::Float) return;
    // At least one element is asked for, even when the count is 0, unlike in Join.
    const std::span<const float> x = FloatsOf(in.array, std::max(in.count, 1), scratch_);
    for (std::size_t i = 0; i < x.size(); ++i)
        buffer_.SetString(i, characters_ ? CharacterText(x[i]) : NumberText(x[i], precision_));
    SendTexts(2, buffer_, x.size());
}

void CTextConverterCtrl::TextsToFloats(const tv::ArrayArrival& in) {
    const std::span<float> out = buffer_.WritableFloats();
    if (out.empty() || !HoldsTexts(in.array)) return;
    // The room in the buffer caps the count, so surplus texts are dropped and the count sent
    // matches what was written.
    const std::size_t count = std::min(Count(in.count), out.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(tv::LeadingNumber(in.array.StringAt(i)));
    SendFloats(2, buffer_, count);
}

bool CTextConverterCtrl::TakeElement() {
    // The index counts from 0, so with 3 elements 2 is the last one accepted. On failure value_ is
    // left alone, which is what lets callers send the earlier element again.
    if (kept_.array.IsNull() || index_ < 0 || index_ >= kept_.count) return false;
    value_ = kept_.array.StringAt(static_cast<std::size_t>(index_));
    return true;
}

void CTextConverterCtrl::SendText(std::int32_t pin, const QString& text) {
    tv::TypedValue value = tv::TypedValue::FromText(text);
    value.SetDouble(-1.0);
    // The value is a local object, so the pointer passed here is valid only until this method
    // returns.
    SendTypedValue(pin, HelpString(), &value);
}

}  // namespace jov::array
