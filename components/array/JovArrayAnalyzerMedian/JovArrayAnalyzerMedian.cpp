// Median filter of an array: each element replaced by the median of a sliding window around it.
#include "components/array/common/array_to_array.h"
#include "components/array/common/reorder_math.h"

#include <algorithm>

namespace {

// Passes each array through MedianFilter with the stored window length. CArrayToArrayCtrl supplies
// the input to ComputeFrom, which writes into the buffer from Out() and finishes with SendOut. The
// setter and ExchangeOwn both write window_, the single setting that ComputeFrom reads.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Медианный фильтр"};

}  // namespace

class CJovArrayAnalyzerMedianCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerMedianCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerMedianCtrl>& m) {
        using C = CJovArrayAnalyzerMedianCtrl;
        DescribeAbout(m);
        m.Property(1, "WindowLength", "Размер окна фильтра (чётное уменьшается на 1)", &C::GetWindowLength,
                   &C::SetWindowLength)
            .Alias("WindowLen");
    }

    std::int32_t GetWindowLength() const { return window_; }
    void SetWindowLength(std::int32_t window) {
        // Both ends are allowed: -5 is stored as 0, and kArrayCapacity itself stays.
        window_ = std::clamp(window, 0, jov::kArrayCapacity);
        Changed(true);
    }

private:
    // The window must be shorter than the array.
    void ComputeFrom(std::span<const float> x) override {
        // With the window at 3, an array of three elements sends nothing and one of four is
        // filtered. An empty array stops here even with a window of 0.
        if (static_cast<std::size_t>(std::max(window_, 0)) >= x.size()) return;
        const std::span<float> y = Out();
        jov::array::MedianFilter(x, y, window_);
        // The count sent cannot exceed the output buffer, even when the input is longer.
        SendOut(std::min(x.size(), y.size()));
    }

    void ExchangeOwn(tv::PropExchange& px) override {
        px.Exchange(QStringLiteral("Размер окна медианного фильтра"), window_, 3);
    }

    std::int32_t window_ = 3;
};

JOV_COMPONENT(CJovArrayAnalyzerMedianCtrl, {.progId = "JOV.ArrayAnalyzerMedian.1",
                                            .name = "Медианный фильтр",
                                            .group = jov::Group::Array,
                                            .icon = "med",
                                            .help = "Массив, сглаженный скользящей медианой"})
