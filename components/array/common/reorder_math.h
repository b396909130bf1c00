// Arrays reorganised rather than mapped element by element: the histogram of equal bands, the sliding median and
// sorting, as plain functions over spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace jov::array {

// The most bands a histogram has: each of its two outputs is one host buffer.
inline constexpr std::int32_t kMaxHistogramBands = 500000;

// Counts the elements strictly inside (start, finish) in `quantity` equal bands, and the centre of each band. With
// `normalise`, each count is divided by the number of elements of x, those outside the range included. Returns the
// number of bands written: none unless x holds an element, finish > start and quantity >= 1; at most
// kMaxHistogramBands and what both outputs hold. An element that rounds onto the upper end counts in the last band.
std::size_t Histogram(std::span<const float> x, float start, float finish, std::int32_t quantity, bool normalise,
                      std::span<float> counts, std::span<float> centres);

// The median of each element's centred window of `window` elements (an even window is taken one smaller), the first
// and last element repeated beyond the ends; a window below 3 copies x. Costs O(n log window). Writes min(x, y)
// elements, y may be x. NaN counts as above every number.
void MedianFilter(std::span<const float> x, std::span<float> y, std::int32_t window);

// Sorted in place, ascending or descending; NaN counts as above every number.
void SortFloats(std::span<float> y, bool ascending);

}  // namespace jov::array
