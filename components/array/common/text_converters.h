// The text array converters: one control class, configured by a spec per library, that turns a text into a text
// array and back, converts between float and text arrays, and picks an element or the size of a text array.
#pragma once

#include "components/array/common/array_component.h"

#include <QString>

namespace jov::array {

enum class Converter { Splitter, Joiner, FloatsToTexts, TextsToFloats, ElementValue, Size };

struct ConverterSpec {
    Converter converter;
    const char* caption;  // the caption base of new instances
};

class CTextConverterCtrl : public CArrayComponent {
protected:
    explicit CTextConverterCtrl(const ConverterSpec& spec) : spec_(spec) {}

    // Splitter.
    QString GetDelimiter() const { return delimiter_; }
    void SetDelimiter(const QString& text);
    tv::VBool GetUseSpecDelimiter() const { return tv::VBool::FromRaw(useSpecDelimiter_); }
    void SetUseSpecDelimiter(tv::VBool v);
    QString GetSpecDelimiter() const;
    void SetSpecDelimiter(const QString& name);
    // Joiner.
    QString GetSeparator() const { return separator_; }
    void SetSeparator(const QString& text);
    tv::VBool GetUseSpecSeparator() const { return tv::VBool::FromRaw(useSpecSeparator_); }
    void SetUseSpecSeparator(tv::VBool v);
    QString GetSpecSeparator() const;
    void SetSpecSeparator(const QString& name);
    // Float to text.
    std::int32_t GetPrecision() const { return precision_; }
    void SetPrecision(std::int32_t precision);
    QString GetType() const;
    void SetType(const QString& text);
    // Element value.
    float GetIndexOfValue() const { return static_cast<float>(index_); }
    void SetIndexOfValue(float index);

private:
    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void RefreshData(const tv::Arrival& in) override;
    void RefreshData2(const tv::ArrayArrival& in) override;
    void RefreshDataU(const tv::TypedArrival& in) override;

    void Split(const tv::TypedValue* value);
    void Join(const tv::ArrayArrival& in);
    void FloatsToTexts(const tv::ArrayArrival& in);
    void TextsToFloats(const tv::ArrayArrival& in);
    // Element value: takes the element at the index when an array is held and the index lies inside it.
    bool TakeElement();
    void SendText(std::int32_t pin, const QString& text);

    const ConverterSpec& spec_;
    tv::ArrayView buffer_;
    std::size_t touched_ = 0;  // the splitter's buffer cells from 0 to here may hold a token
    QString delimiter_ = QStringLiteral(";");
    std::int16_t useSpecDelimiter_ = 0;
    QString specDelimiter_;
    QString separator_;
    std::int16_t useSpecSeparator_ = 0;
    QString specSeparator_;
    std::int32_t precision_ = 0;
    bool characters_ = false;
    std::int32_t index_ = 0;
    KeptArray kept_;
    QString value_;
    std::vector<float> scratch_;
};

// A member of the family, with the properties of its converter.
template <const ConverterSpec& Spec>
class CConverterCtrl : public CTextConverterCtrl {
public:
    CConverterCtrl() : CTextConverterCtrl(Spec) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        using C = CConverterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        if constexpr (Spec.converter == Converter::Splitter) {
            m.Property(1, "Delimiter", "Разделители: каждый символ делит строку", &C::GetDelimiter, &C::SetDelimiter);
            m.Property(2, "UseSpecDelimiter", "Делить особым разделителем (SpecDelimiter)", &C::GetUseSpecDelimiter,
                       &C::SetUseSpecDelimiter);
            m.Property(3, "SpecDelimiter", "Особый разделитель: Space, Tab или Transfer line", &C::GetSpecDelimiter,
                       &C::SetSpecDelimiter);
        } else if constexpr (Spec.converter == Converter::Joiner) {
            m.Property(1, "Separator", "Разделитель после каждого элемента", &C::GetSeparator, &C::SetSeparator);
            m.Property(2, "UseSpecSeparator", "Разделять особым разделителем (SpecSeparator)", &C::GetUseSpecSeparator,
                       &C::SetUseSpecSeparator);
            m.Property(3, "SpecSeparator", "Особый разделитель: Пробел, Табуляция или Перенос строки",
                       &C::GetSpecSeparator, &C::SetSpecSeparator);
        } else if constexpr (Spec.converter == Converter::FloatsToTexts) {
            m.Property(1, "Precision", "Число знаков после точки (0 ... 6)", &C::GetPrecision, &C::SetPrecision);
            m.Property(2, "Type", "Вид: Text - число текстом, Character - символ по коду", &C::GetType, &C::SetType);
        } else if constexpr (Spec.converter == Converter::ElementValue) {
            m.Property(1, "IndexOfValue", "Индекс требуемого элемента", &C::GetIndexOfValue, &C::SetIndexOfValue);
        }
    }
};

}  // namespace jov::array
