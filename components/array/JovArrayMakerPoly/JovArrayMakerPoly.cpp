// Array to array: makes one array of two, joined, combined element by element, sampled by index or
// cross-correlated, and sends it when an input whose reaction is on brings a new array.
#include "components/array/common/array_combine.h"
#include "components/array/common/array_component.h"

#include <array>

namespace {

using jov::array::Combination;

// The words of the ways, by their stored numbers.
constexpr std::array<const char*, 12> kWays{
    "Association",
    "Element-by-element addition",
    "Element-by-element subtraction",
    "Element-by-element multiplication",
    "Element-by-element division",
    "Cross-correlation",
    "Element-by-element average",
    "Sample index",
    "Element-by-element maximum",
    "Element-by-element minimum",
    "Element-by-element maximum (abs. Val.)",
    "Element-by-element minimum (abs. Val.)",
};

}  // namespace

// Each input keeps its last array, and a new one on an input whose reaction is on makes
// ComputeAndSend combine both into output_. With a reaction off, the array is still kept and takes
// part when the other input triggers. GetArraySize and GetValueFromIndex read the last result
// made.
class CJovArrayMakerPolyCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayMakerPolyCtrl>& m) {
        using C = CJovArrayMakerPolyCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FirstReaction", "Реакция на изменение входа 1", &C::GetFirstReaction, &C::SetFirstReaction);
        m.Property(2, "SecondReaction", "Реакция на изменение входа 2", &C::GetSecondReaction, &C::SetSecondReaction);
        m.Property(3, "FormType", "Способ формировки: объединение, поэлементные действия, индексы или корреляция",
                   &C::GetFormType, &C::SetFormType);
        m.Method(4, "GetArraySize", "Размер сформированного массива", &C::GetArraySize);
        m.Method(5, "GetValueFromIndex", "Элемент сформированного массива по номеру (с 1)", &C::GetValueFromIndex);
    }

    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(firstReaction_)); }
    void SetFirstReaction(tv::VBool v) {
        // The raw number is kept as it came. The reaction is tested with != 0, so the default 1
        // and the -1 of VARIANT_TRUE both mean on.
        firstReaction_ = v.raw;
        SetModifiedFlag();
    }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(secondReaction_)); }
    void SetSecondReaction(tv::VBool v) {
        secondReaction_ = v.raw;
        SetModifiedFlag();
    }
    QString GetFormType() const {
        // A number loaded from a project may lie outside the table. It then reads as the word at
        // index 6, the average, while way_ itself stays unchanged.
        return QString::fromUtf8(way_ >= 0 && way_ < std::ssize(kWays) ? kWays[way_] : kWays[6]);
    }
    void SetFormType(const QString& text) {
        // This way remains if the loop finds no match, so an unknown text selects it and does not
        // keep the previous way.
        way_ = static_cast<std::int32_t>(Combination::MinimumAbs);
        // The index found becomes the stored number and is later cast to Combination, so the order
        // of kWays must match that enumeration. Reordering the table would also change the meaning
        // of saved projects. The new way applies from the next array that triggers a computation.
        for (std::size_t i = 0; i < kWays.size(); ++i)
            if (text == QString::fromUtf8(kWays[i])) way_ = static_cast<std::int32_t>(i);
        SetModifiedFlag();
    }
    std::int32_t GetArraySize() const { return output_.IsNull() ? 0 : resultCount_; }
    float GetValueFromIndex(std::int32_t index) const {
        // Indexes count from 1: with 5 elements in the result, 1 to 5 are read, while 0 and 6 give
        // 0. The limit is resultCount_, since the buffer may be longer than the result.
        if (output_.IsNull() || index < 1 || index > resultCount_) return 0.0f;
        return output_.FloatAt(static_cast<std::size_t>(index - 1));
    }

private:
    enum Pin { kFirst = 1, kSecond, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Формировщик массивов (массив-массив)"));
        AddPin(jov::Input(kFirst, jov::PinType::IN_PARRAY, "{ Y1 }", "Массив 1")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        AddPin(jov::Input(kSecond, jov::PinType::IN_PARRAY, "{ Y2 }", "Массив 2")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_PARRAY, "F{ Y1;Y2 }", "Сформированный массив")
                   .Kind(jov::kind::kFloatArray));
        AddPropertyManagerPin();
        output_ = RequestFloatBuffer();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Способ формировки"), way_, 0);
        // The reactions are read only from versions above 0x10000. A project of exactly that
        // version has just the way, and both reactions keep their initial value, on.
        if (LoadedVersion() > 0x10000) {
            px.Exchange(QStringLiteral("Реакция на изменение входа 1"), firstReaction_, 1);
            px.Exchange(QStringLiteral("Реакция на изменение входа 2"), secondReaction_, 1);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Its inputs are never reported to the host, so the base's receive is not called.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kFirst) {
            Keep(first_, in, jov::array::CountRule::AsReceived);
            if (firstReaction_ != 0) ComputeAndSend();
        } else if (in.pin == kSecond) {
            Keep(second_, in, jov::array::CountRule::AsReceived);
            if (secondReaction_ != 0) ComputeAndSend();
        }
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        // Both starting and stopping drop the inputs, so that a run never combines an array left
        // from the previous one. The result and its count stay readable after a stop.
        first_.Forget();
        second_.Forget();
    }

    // A missing array, or one of texts, counts as empty.
    std::span<const float> Elements(const jov::array::KeptArray& kept, std::vector<float>& scratch) const {
        return kept.Holds(1) ? jov::array::FloatsOf(kept.array, kept.count, scratch) : std::span<const float>();
    }

    void ComputeAndSend() {
        const std::span<float> out = output_.WritableFloats();
        // A stored number without a way computes nothing.
        if (out.empty() || way_ < 0 || way_ >= std::ssize(kWays)) return;
        const auto x1 = Elements(first_, scratch1_);
        // Both spans are in use at once and may point into their work vectors, so each input needs
        // a vector of its own.
        const auto x2 = Elements(second_, scratch2_);
        // An input that is this component's own output goes through a work array, so that the result does not
        // overwrite elements still to be read.
        const bool ownOutput = first_.array.SameStorage(output_) || second_.array.SameStorage(output_);
        // The work array is as long as the output, so Combine has the same room either way and the
        // count it returns fits the copy back.
        if (ownOutput) work_.resize(out.size());
        // Take Y1 = {1, 2} and Y2 = {5, 6} held in the output buffer. A join writing Y1 first,
        // straight to the output, would overwrite 5 and 6 and end as {1, 2, 1, 2}.
        const std::span<float> target = ownOutput ? std::span<float>(work_) : out;
        const auto count = jov::array::Combine(static_cast<Combination>(way_), x1, x2, target);
        // Without a result nothing is sent, and resultCount_ keeps its previous value.
        if (!count) return;
        if (ownOutput) std::copy_n(work_.begin(), *count, out.begin());
        // Set before sending, so that a receiver asking for the size in response gets that of the
        // new result.
        resultCount_ = static_cast<std::int32_t>(*count);
        SendFloats(kOutput, output_, *count);
    }

    // These refer to the senders' arrays and are not copies, which is why one of them can share
    // storage with output_.
    jov::array::KeptArray first_, second_;
    std::int32_t resultCount_ = 0;
    std::int32_t way_ = 0;
    std::int32_t firstReaction_ = 1;
    std::int32_t secondReaction_ = 1;
    tv::ArrayView output_;
    std::vector<float> work_, scratch1_, scratch2_;
};

JOV_COMPONENT(CJovArrayMakerPolyCtrl, {.progId = "JOV.ArrayMakerPoly.1",
                                       .name = "Формировщик массивов",
                                       .group = jov::Group::Array,
                                       .icon = "{+}",
                                       .help = "Объединяет два массива или поэлементно вычисляет из них новый"})
