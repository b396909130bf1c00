// The element of an array at a chosen index; a new array and a new index each send it where their reaction is on.
#include "components/array/common/array_component.h"
#include "components/array/common/shaping_math.h"
#include "platform/files/numbers.h"

// Keeps the last array and the last index and sends the element where they meet. An array arrives
// through RefreshData2, an index through RefreshData or the property; each is stored first and
// then, if its own reaction is on, leads to SendElement. With a reaction off the value is still
// remembered and used when the other one triggers. SendElement alone checks the index against the
// array.
class CJovArrayAnalyzerValueCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerValueCtrl>& m) {
        using C = CJovArrayAnalyzerValueCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "IndexOfValue", "Индекс требуемого элемента", &C::GetIndexOfValue, &C::SetIndexOfValue);
        m.Property(2, "FirstReaction", "Реакция на новый массив", &C::GetFirstReaction, &C::SetFirstReaction);
        m.Property(3, "SecondReaction", "Реакция на новый индекс", &C::GetSecondReaction, &C::SetSecondReaction);
    }

    float GetIndexOfValue() const { return static_cast<float>(index_); }
    void SetIndexOfValue(float index) {
        // The property is a float but the index is whole: 2.9 is stored as 2 and reads back as 2.
        index_ = tv::TruncateToInt32(index);
        // The property can be written outside a run, so the run flag is checked as well as the
        // reaction.
        if (RunFlag() && secondReaction_ != 0) SendElement();
        SetModifiedFlag();
    }
    // Any nonzero number reads back as 1: a raw -1 is stored as it is but returned as raw 1.
    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(firstReaction_ != 0 ? 1 : 0); }
    void SetFirstReaction(tv::VBool on) {
        firstReaction_ = on.raw;
        SetModifiedFlag();
    }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(secondReaction_ != 0 ? 1 : 0); }
    void SetSecondReaction(tv::VBool on) {
        secondReaction_ = on.raw;
        SetModifiedFlag();
    }

private:
    enum Pin { kArray = 1, kIndex, kOutput };
    static constexpr auto kRule = jov::array::CountRule::AsReceived;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Значение элемента массива (числовой)"));
        AddPin(jov::Input(kArray, jov::PinType::IN_PARRAY, "{ Y }", "Входной массив")
                   .Kind(jov::kind::kFloatArray)
                   .At(1.0f / 3));
        AddPin(jov::Input(kIndex, jov::PinType::IN_SIGNAL, "Индекс", "Индекс требуемого элемента")
                   .Kind(jov::kind::kInteger)
                   .At(2.0f / 3));
        AddPin(
            jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Число(Yn)", "Выходное значение").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            // In these stored names the first operand is the array and the second the index. Both
            // reactions fall back to 1, which is on, as in the member initialisers.
            px.Exchange(QStringLiteral("Реакция на изменение первого операнда"), firstReaction_, 1);
            px.Exchange(QStringLiteral("Реакция на изменение второго операнда"), secondReaction_, 1);
            px.Exchange(QStringLiteral("Индекс требуемого элемента"), index_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kArray) {
            Keep(kept_, in, kRule);
            // The array is kept above even when this reaction is off, so a later index is applied
            // to the newest array.
            if (firstReaction_ != 0) SendElement();
        }
        FinishArrival(in, kRule);
    }

    // The index comes as the bits of a float, whatever its kind says.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kIndex) {
            // The index is stored before the test, so with the reaction off it still serves the
            // next array.
            index_ = tv::TruncateToInt32(in.AsFloat());
            if (secondReaction_ != 0) SendElement();
        }
        // The base class sees every arrival, those on the index pin included, after the element
        // has been sent.
        CArrayComponent::RefreshData(in);
    }

    void SendElement() {
        // With five elements, the indices 0 to 4 send and 5 sends nothing; no substitute value
        // goes out. Refusing negative numbers here also makes the cast to an unsigned type below
        // harmless.
        if (!kept_.Holds(1) || index_ < 0 || index_ >= kept_.count) return;
        // One element is read directly from the array, so no scratch vector is needed to convert
        // the whole of it.
        SendNumber(kOutput, kept_.array.FloatAt(static_cast<std::size_t>(index_)));
    }

    jov::array::KeptArray kept_;
    // Until another index is given, each new array sends its first element.
    std::int32_t index_ = 0;
    std::int32_t firstReaction_ = 1;
    std::int32_t secondReaction_ = 1;
};

JOV_COMPONENT(CJovArrayAnalyzerValueCtrl, {.progId = "JOV.ArrayAnalyzerCtrlValue.1",
                                           .name = "Значение элемента массива",
                                           .group = jov::Group::Array,
                                           .icon = "y[i]",
                                           .help = "Элемент массива с заданным индексом"})
