// Trimming of an array: drops elements from its right or left end. Nothing is copied: the part kept is sent as a
// view of the received buffer.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Sends a part of each received array without filling a buffer. ComputeFrom asks CutOf which part
// remains, takes a view of it from the kept array and sends that view itself instead of calling
// SendOut. The view and its length stay in last_ and lastCount_, from which GetValueFromIndex
// answers.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Сокращение массива"};

}  // namespace

class CJovArrayAnalyzerTrimCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerTrimCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerTrimCtrl>& m) {
        DescribeAbout(m);
        m.Property(1, "CutType", "Сокращаемый конец массива: справа (Right) или слева (Left)",
                   &CJovArrayAnalyzerTrimCtrl::GetCutType, &CJovArrayAnalyzerTrimCtrl::SetCutType);
        m.Property(2, "CutSize", "Число отбрасываемых элементов", &CJovArrayAnalyzerTrimCtrl::GetCutSize,
                   &CJovArrayAnalyzerTrimCtrl::SetCutSize);
        m.Method(3, "GetValueFromIndex", "Элемент последнего посланного массива по индексу",
                 &CJovArrayAnalyzerTrimCtrl::GetValueFromIndex);
    }

    QString GetCutType() const { return cutType_ == kLeft ? QStringLiteral("Left") : QStringLiteral("Right"); }
    void SetCutType(const QString& text) {
        // Only the exact text "Right" cuts on the right; any other text cuts on the left.
        cutType_ = text == u"Right" ? kRight : kLeft;
        Changed(true);
    }
    std::int32_t GetCutSize() const { return cutSize_; }
    void SetCutSize(std::int32_t size) {
        // A negative size becomes 0.
        cutSize_ = std::max(size, 0);
        Changed(true);
    }
    // An element of the array sent last; 0 beyond it, and before anything was sent.
    float GetValueFromIndex(std::int32_t index) const {
        // A negative index counts as 0. After three elements were sent, -2 reads the first, 2 the
        // third, and 3 gives 0.
        const auto at = static_cast<std::size_t>(std::max(index, 0));
        return at < lastCount_ ? last_.FloatAt(at) : 0.0f;
    }

private:
    // ExchangeOwn stores these numbers, so changing them would turn round the meaning of saved
    // settings.
    static constexpr std::int32_t kRight = 0, kLeft = 1;

    // Deliberately empty: the output is a view of the received data, so no output buffer is
    // needed.
    void RequestBuffers() override {}

    // The float span is ignored because a view can be cut only from the array itself, which Kept()
    // provides.
    void ComputeFrom(std::span<const float>) override {
        const jov::array::KeptArray& kept = Kept();
        const auto cut = jov::array::CutOf(kept.count, cutSize_, cutType_ == kLeft);
        // Without a part to keep nothing is sent, and last_ and lastCount_ go on describing the
        // array sent before.
        if (!cut) return;
        // View and length are set before the send, so a receiver that calls GetValueFromIndex in
        // response already reads the new array.
        last_ = kept.array.Sub(cut->offset, cut->count);
        lastCount_ = cut->count;
        SendArray(kOutput, HelpString(), last_, static_cast<std::int32_t>(lastCount_), jov::kind::kFloatArray);
    }

    void ExchangeOwn(tv::PropExchange& px) override {
        px.Exchange(QStringLiteral("Вариант сокращения массива"), cutType_, kRight);
        px.Exchange(QStringLiteral("Размер сокращения массива"), cutSize_, 0);
    }

    std::int32_t cutType_ = kRight;
    std::int32_t cutSize_ = 0;
    tv::ArrayView last_;
    // Starting at 0 puts every index beyond the end, so last_ is not read before the first send.
    std::size_t lastCount_ = 0;
};

JOV_COMPONENT(CJovArrayAnalyzerTrimCtrl, {.progId = "JOV.ArrayAnalyzerTrim.1",
                                          .name = "Сокращение массива",
                                          .group = jov::Group::Array,
                                          .icon = "✂",
                                          .help = "Массив без заданного числа элементов справа или слева"})
