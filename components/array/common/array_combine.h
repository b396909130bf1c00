// Two float arrays made into one: joined, combined element by element, sampled by index, or cross-correlated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace jov::array {

// The ways of combining, by the numbers that projects store.
enum class Combination : std::int32_t {
    Association = 0,
    Addition,
    Subtraction,
    Multiplication,
    Division,
    CrossCorrelation,
    Average,
    SampleIndex,
    Maximum,
    Minimum,
    MaximumAbs,
    MinimumAbs,
};

// Combines x1 and x2 into `out` and answers the count of the result, cut at out.size(); nothing when the way makes
// no result of these arrays. Every way but the join needs both arrays non-empty; the cross-correlation needs them of
// one length n and gives the 2n lags -n .. n - 1. Where a way runs over the longer count, the shorter array's
// missing elements take no part: they count as 0 in sums and products, and the longer array's elements stand alone
// in the extremes. `out` must not overlap the inputs.
std::optional<std::size_t> Combine(Combination how, std::span<const float> x1, std::span<const float> x2,
                                   std::span<float> out);

}  // namespace jov::array
