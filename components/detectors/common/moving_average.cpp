// The moving average, with one running sum over the window as it slides, grows and shrinks.
#include "components/detectors/common/moving_average.h"

namespace jov::detectors {

void CMovingAverageFiltr::SetLength(int length) {
    ready_ = length > 0;
    length_ = ready_ ? (length | 1) : 0;
    half_ = ready_ ? (length_ - 1) / 2 : 0;
}

bool CMovingAverageFiltr::Filtration(std::span<const float> source) {
    const std::size_t n = source.size();
    if (!ready_ || n <= static_cast<std::size_t>(length_)) return false;
    if (output_.size() < n) output_.assign(n, 0.0f);
    count_ = n;
    const auto h = static_cast<std::size_t>(half_);
    // The window of sample i is [i - h, i + h] clipped to the block; the sum follows its two ends.
    double sum = 0;
    for (std::size_t j = 0; j < h; ++j)
        sum += source[j];
    for (std::size_t i = 0; i < n; ++i) {
        if (i + h < n) sum += source[i + h];
        if (i > h) sum -= source[i - h - 1];
        const std::size_t first = i > h ? i - h : 0;
        const std::size_t last = std::min(i + h, n - 1);
        output_[i] = static_cast<float>(sum / static_cast<double>(last - first + 1));
    }
    return true;
}

}  // namespace jov::detectors
