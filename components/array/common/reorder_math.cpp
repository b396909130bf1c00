// The reordering functions: equal-band histograms, the sliding median and sorting.
#include "components/array/common/reorder_math.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <set>
#include <vector>

namespace jov::array {

namespace {

// A strict weak order over every float, NaN above all numbers, so that sorting and the window stay well defined.
struct TotalLess {
    bool operator()(float a, float b) const {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    }
};

bool Overlap(std::span<const float> a, std::span<const float> b) {
    return !a.empty() && !b.empty() && a.data() < b.data() + b.size() && b.data() < a.data() + a.size();
}

}  // namespace

std::size_t Histogram(std::span<const float> x, float start, float finish, std::int32_t quantity, bool normalise,
                      std::span<float> counts, std::span<float> centres) {
    if (x.empty() || !(finish > start) || quantity < 1) return 0;
    const std::int32_t q = std::min(quantity, kMaxHistogramBands);
    const auto bands = std::min({static_cast<std::size_t>(q), counts.size(), centres.size()});
    const float width = (finish - start) / static_cast<float>(q);
    for (std::size_t k = 0; k < bands; ++k) {
        counts[k] = 0.0f;
        centres[k] = static_cast<float>(k) * width + start + width * 0.5f;
    }
    for (const float v : x) {
        if (!(v > start && v < finish)) continue;
        const float position = (v - start) / width;
        // Rounding can put an element just below the end on the band past the last; it counts in the last.
        const std::size_t k = position < static_cast<float>(q) ? static_cast<std::size_t>(position) : q - 1;
        if (k < bands) counts[k] += 1.0f;
    }
    if (normalise) {
        const auto scale = static_cast<float>(1.0 / static_cast<double>(x.size()));
        for (std::size_t k = 0; k < bands; ++k)
            counts[k] *= scale;
    }
    return bands;
}

void MedianFilter(std::span<const float> x, std::span<float> y, std::int32_t window) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    std::vector<float> copy;
    if (Overlap(x, y)) {
        copy.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        x = copy;
    }
    const std::int32_t odd = window % 2 == 0 ? window - 1 : window;
    if (window < 1 || odd < 3) {
        std::copy_n(x.begin(), n, y.begin());
        return;
    }
    const auto half = static_cast<std::ptrdiff_t>(odd / 2);
    const auto last = static_cast<std::ptrdiff_t>(n) - 1;
    // The source with its ends repeated, read by position in the padded sequence.
    const auto at = [&](std::ptrdiff_t j) {
        return x[static_cast<std::size_t>(std::clamp(j - half, ptrdiff_t{0}, last))];
    };

    // The window as an ordered multiset, with an iterator kept on its middle element; nodes come from a pool, so the
    // slide allocates nothing once the window is full.
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::multiset<float, TotalLess> sorted(&pool);
    const TotalLess less;
    for (std::ptrdiff_t j = 0; j < 2 * half + 1; ++j)
        sorted.insert(at(j));
    auto middle = std::next(sorted.begin(), half);
    for (std::size_t i = 0;; ++i) {
        y[i] = *middle;
        if (i + 1 == n) break;
        const float entering = at(static_cast<std::ptrdiff_t>(i) + 2 * half + 1);
        const float leaving = at(static_cast<std::ptrdiff_t>(i));
        // An entering element lands after its equals, so only one strictly below the middle moves it.
        sorted.insert(entering);
        if (less(entering, *middle)) --middle;
        // The middle steps off a leaving element at or below it before that element goes.
        if (!less(*middle, leaving)) ++middle;
        sorted.erase(sorted.lower_bound(leaving));
    }
}

void SortFloats(std::span<float> y, bool ascending) {
    if (ascending) {
        std::sort(y.begin(), y.end(), TotalLess{});
    } else {
        std::sort(y.begin(), y.end(), [](float a, float b) { return TotalLess{}(b, a); });
    }
}

}  // namespace jov::array
