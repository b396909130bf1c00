// The index of the first element of an array that reaches a reference level, or -1.
#include "components/array/common/array_component.h"
#include "components/array/common/shaping_math.h"

// Searches the last array received for the first element at or above a level and sends its index
// as a number. RefreshData2 keeps the array, and ComputeAndSend searches it. SetReperLevel
// searches the same array again during a run, so an answer can follow either a new array or a new
// level.
class CJovArrayAnalyzerUpindexCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerUpindexCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ReperLevel", "Уровень, превышение которого ищется", &CJovArrayAnalyzerUpindexCtrl::GetReperLevel,
                   &CJovArrayAnalyzerUpindexCtrl::SetReperLevel)
            .Alias("ReperLev");
    }

    float GetReperLevel() const { return level_; }
    void SetReperLevel(float level) {
        level_ = level;
        // The level is stored beforehand because ComputeAndSend reads it from level_. Outside a
        // run it is only stored and takes part in the next search.
        if (RunFlag()) ComputeAndSend();
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kOutput };
    // One constant serves Keep and FinishArrival, so the two cannot come to use different count
    // rules.
    static constexpr auto kRule = jov::array::CountRule::Raised;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Индекс превышения массива"));
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Входнй массив").Kind(jov::kind::kFloatArray));
        AddPin(
            jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Число(Yn)", "Выходное значение").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // Older settings leave level_ untouched. The fallback 0 equals its initialiser.
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Уровень реперной линии"), level_, 0.0f);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput) {
            // The search reads kept_, so the new array has to be stored before it starts.
            Keep(kept_, in, kRule);
            ComputeAndSend();
        }
        FinishArrival(in, kRule);
    }

    void ComputeAndSend() {
        // Having no array differs from finding nothing: here no number goes out, while a fruitless
        // search sends -1.
        if (!kept_.Holds(1)) return;
        const std::span<const float> x = jov::array::FloatsOf(kept_.array, kept_.count, scratch_);
        // For { 1, 5, 7 } a level of 5 sends 1, since an equal element counts, and a level of 9
        // sends -1. The index is converted because the pin carries floats, which hold whole
        // numbers exactly up to 16777216.
        SendNumber(kOutput, static_cast<float>(jov::array::FirstAtOrAbove(x, level_)));
    }

    jov::array::KeptArray kept_;
    std::vector<float> scratch_;
    float level_ = 0.0f;
};

JOV_COMPONENT(CJovArrayAnalyzerUpindexCtrl, {.progId = "JOV.ArrayAnalyzerCtrlUpindex.1",
                                             .name = "Индекс превышения массива",
                                             .group = jov::Group::Array,
                                             .icon = "↑i",
                                             .help = "Индекс первого элемента массива, достигшего уровня"})
