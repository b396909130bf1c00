// The two-array operations: joining, element-wise combining, sampling by index and cross-correlation.
#include "components/array/common/array_combine.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>

namespace jov::array {

namespace {

// Element i of an array, 0 past its end.
float At(std::span<const float> x, std::size_t i) {
    return i < x.size() ? x[i] : 0.0f;
}

// Over the longer count: `pick(a, b)` where both arrays have an element, the longer array's element beyond.
template <class Pick>
std::size_t Elementwise(std::span<const float> x1, std::span<const float> x2, std::span<float> out, Pick pick) {
    // Below `both` the two arrays have an element each; from there on the longer one is copied
    // unchanged. With 5 and 3 elements `both` is 3, so elements 3 and 4 come from the first array.
    // At equal counts `longer` is array 2, but its tail is never reached.
    const std::size_t both = std::min(x1.size(), x2.size());
    const std::span<const float> longer = x1.size() > x2.size() ? x1 : x2;
    const std::size_t count = std::min(longer.size(), out.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = i < both ? pick(x1[i], x2[i]) : longer[i];
    return count;
}

// Of two elements, the one whose magnitude `wins` over the other's; at equal magnitudes the one of the longer array,
// array 2's when the counts are equal.
template <class Wins>
std::size_t ByMagnitude(std::span<const float> x1, std::span<const float> x2, std::span<float> out, Wins wins) {
    const bool firstIsLonger = x1.size() > x2.size();
    // The magnitudes only decide; the element itself goes out with its sign, so -3 against 2 gives
    // -3 for the larger magnitude.
    return Elementwise(x1, x2, out, [&](float a, float b) {
        const float ma = std::fabs(a), mb = std::fabs(b);
        // At equal counts -2 in array 1 and 2 in array 2 give 2, whichever way `wins` compares. A
        // NaN fails both comparisons, so b is taken.
        if (ma == mb) return firstIsLonger ? a : b;
        return wins(ma, mb) ? a : b;
    });
}

// Over the longer count with the shorter array's missing elements as 0.
template <class Op>
std::size_t Padded(std::span<const float> x1, std::span<const float> x2, std::span<float> out, Op op) {
    // The padding zero acts differently by operation: {2, 4, 6} with {1} gives the sum {3, 4, 6},
    // the product {2, 0, 0} and the average {1.5, 2, 3}.
    const std::size_t count = std::min(std::max(x1.size(), x2.size()), out.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = op(At(x1, i), At(x2, i));
    return count;
}

// Over the shorter count.
template <class Op>
std::size_t Shortest(std::span<const float> x1, std::span<const float> x2, std::span<float> out, Op op) {
    const std::size_t count = std::min({x1.size(), x2.size(), out.size()});
    for (std::size_t i = 0; i < count; ++i)
        out[i] = op(x1[i], x2[i]);
    return count;
}

}  // namespace

std::optional<std::size_t> Combine(Combination how, std::span<const float> x1, std::span<const float> x2,
                                   std::span<float> out) {
    // The join comes before the check for empty arrays because it accepts them: one empty input
    // gives a copy of the other, two give a count of 0.
    if (how == Combination::Association) {
        const std::size_t first = std::min(x1.size(), out.size());
        // `first` is at most out.size(), so the subtraction can't wrap. With room for 10, 8
        // elements and then 5 give 8 + 2.
        const std::size_t second = std::min(x2.size(), out.size() - first);
        std::copy_n(x1.begin(), first, out.begin());
        std::copy_n(x2.begin(), second, out.begin() + static_cast<std::ptrdiff_t>(first));
        return first + second;
    }
    if (x1.empty() || x2.empty()) return std::nullopt;
    switch (how) {
        case Combination::Addition:
            return Padded(x1, x2, out, [](float a, float b) { return a + b; });
        case Combination::Subtraction:
            return Shortest(x1, x2, out, [](float a, float b) { return a - b; });
        case Combination::Multiplication:
            return Padded(x1, x2, out, [](float a, float b) { return a * b; });
        case Combination::Division:
            return Shortest(x1, x2, out, [](float a, float b) { return a / b; });
        case Combination::CrossCorrelation: {
            if (x1.size() != x2.size()) return std::nullopt;
            const int n = static_cast<int>(x1.size());
            // Lags run upwards from -n, so a short `out` loses the highest ones. For n = 3 the six
            // lags are -3 .. 2; at -3 the arrays no longer overlap.
            const std::size_t count = std::min(2 * x1.size(), out.size());
            if (count == 0) return std::size_t{0};
            // Any status but ippStsNoErr, a warning included, gives no result.
            if (ippsCrossCorr_32f(x1.data(), n, x2.data(), n, out.data(), static_cast<int>(count), -n) != ippStsNoErr)
                return std::nullopt;
            return count;
        }
        case Combination::Average:
            return Padded(x1, x2, out, [](float a, float b) { return (a + b) * 0.5f; });
        case Combination::SampleIndex: {
            const std::size_t count = std::min(x2.size(), out.size());
            const double p = static_cast<double>(x1.size());
            for (std::size_t i = 0; i < count; ++i) {
                // The fraction is cut towards zero: 2.9 picks element 2, and -0.5 becomes -0 and
                // picks element 0. The range is tested in double before the cast, so negative, too
                // large, infinite and NaN indices give 0 and never reach the conversion to size_t.
                const double j = std::trunc(static_cast<double>(x2[i]));
                out[i] = j >= 0 && j < p ? x1[static_cast<std::size_t>(j)] : 0.0f;
            }
            return count;
        }
        case Combination::Maximum:
            return Elementwise(x1, x2, out, [](float a, float b) { return a > b ? a : b; });
        case Combination::Minimum:
            return Elementwise(x1, x2, out, [](float a, float b) { return a < b ? a : b; });
        case Combination::MaximumAbs:
            return ByMagnitude(x1, x2, out, [](float ma, float mb) { return ma > mb; });
        case Combination::MinimumAbs:
            return ByMagnitude(x1, x2, out, [](float ma, float mb) { return ma < mb; });
        case Combination::Association:
            break;
    }
    // A stored number that matches no enumerator passes through the switch and ends here without a
    // result.
    return std::nullopt;
}

}  // namespace jov::array
