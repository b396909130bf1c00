// Histogram of an array: the counts of its elements in equal bands on pin 2 and the band centres on pin 3.
#include "components/array/common/array_to_array.h"
#include "components/array/common/reorder_math.h"

namespace {

// Counts how many elements of an array fall in each of several equal bands between Start and
// Finish. One call of Histogram fills two buffers, the counts and the band centres, and both are
// sent with the same length, so that element i of one belongs to element i of the other.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Гистограмма", .rule = jov::array::CountRule::AsReceived};

}  // namespace

class CJovArrayAnalyzerHistCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerHistCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerHistCtrl>& m) {
        using C = CJovArrayAnalyzerHistCtrl;
        DescribeAbout(m);
        m.Property(1, "Start", "Начало диапазона значений", &C::GetStart, &C::SetStart);
        m.Property(2, "Finish", "Конец диапазона значений", &C::GetFinish, &C::SetFinish);
        m.Property(3, "Quantity", "Количество полос гистограммы", &C::GetQuantity, &C::SetQuantity);
        m.Property(4, "Norm", "Делить число попаданий на размер массива", &C::GetNorm, &C::SetNorm);
    }

    float GetStart() const { return start_; }
    void SetStart(float start) {
        start_ = start;
        Changed(true);
    }
    float GetFinish() const { return finish_; }
    void SetFinish(float finish) {
        finish_ = finish;
        Changed(true);
    }
    std::int32_t GetQuantity() const { return quantity_; }
    void SetQuantity(std::int32_t quantity) {
        quantity_ = quantity;
        Changed(true);
    }
    // Narrows the stored number to 16 bits and returns it raw, so a client reads back the same
    // value it set.
    tv::VBool GetNorm() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(norm_)); }
    void SetNorm(tv::VBool on) {
        // Keeps the raw number instead of 0 or 1; ComputeFrom tests it against zero, so any
        // nonzero value turns the division on.
        norm_ = on.raw;
        Changed(true);
    }

private:
    // Pin 2 carries the counts and pin 3 the centres; ComputeFrom must pair each with its own
    // buffer.
    enum { kCounts = 2, kCentres };

    void AddPins() override {
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Массив").Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kCounts, jov::PinType::OUT_PARRAY, "{ Y }", "Выходной массив")
                   .Kind(jov::kind::kFloatArray)
                   .At(1.0f / 3));
        AddPin(jov::Output(kCentres, jov::PinType::OUT_PARRAY, "{ X }", "Размерность массива")
                   .Kind(jov::kind::kFloatArray)
                   .At(2.0f / 3));
    }
    // Two buffers are needed because both results exist at once: output_ holds the counts and
    // second_ the centres.
    void RequestBuffers() override {
        output_ = RequestFloatBuffer();
        second_ = RequestFloatBuffer();
    }

    void ComputeFrom(std::span<const float> x) override {
        // With the default range 0 to 10 and 10 bands, each band is 1 wide and the centres run
        // 0.5, 1.5 up to 9.5. With Norm on, 4 hits in an array of 20 elements give 0.2 instead of
        // 4.
        const std::size_t bands =
            jov::array::Histogram(x, start_, finish_, quantity_, norm_ != 0, Out(), second_.WritableFloats());
        // Zero bands means there is no result; sending anyway would offer peers empty arrays.
        if (bands == 0) return;
        // Both buffers are complete before the first send, and only the bands in use are sent, not
        // the whole buffer.
        SendFloats(kCounts, output_, bands);
        SendFloats(kCentres, second_, bands);
    }

    void ExchangeOwn(tv::PropExchange& px) override {
        // Below this version the range, the band count and Norm keep their current values.
        if (LoadedVersion() < 0x10000) return;
        px.Exchange(QStringLiteral("Начало расчета гистограммы"), start_, 0.0f);
        px.Exchange(QStringLiteral("Конец расчета гистограммы"), finish_, 10.0f);
        px.Exchange(QStringLiteral("Количество полос"), quantity_, 10);
        px.Exchange(QStringLiteral("Разрешение нормировки"), norm_, 0);
    }

    float start_ = 0.0f;
    float finish_ = 10.0f;
    std::int32_t quantity_ = 10;
    std::int32_t norm_ = 0;
};

JOV_COMPONENT(CJovArrayAnalyzerHistCtrl, {.progId = "JOV.ArrayAnalyzerHist.1",
                                          .name = "Гистограмма",
                                          .group = jov::Group::Array,
                                          .icon = "▃▇▅",
                                          .help = "Число элементов массива в равных полосах и центры полос"})
