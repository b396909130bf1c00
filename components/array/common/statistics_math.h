// The eight statistics of one float array: sum, root mean square over whole half-periods, mean, standard deviation,
// spread, maximum, minimum and size, as plain functions over spans.
#pragma once

#include <span>

namespace jov::array {

// The root mean square over the window from the first crossing of the mid level (the mean of maximum and minimum)
// to the last element before the last crossing in the opposite direction; the whole array when there is no such
// window longer than a third of it. Needs at least two elements.
float RmsOverHalfPeriods(std::span<const float> x);

enum class Statistic { Sum, Rms, Average, StdDev, Sweep, Max, Min, Size };

// The statistic of `x` (at least one element, two for Rms and StdDev); Max and Min give the first index of the
// extreme instead of its value when `index` is set. Size has no computation here: it is the count as received.
float ComputeStatistic(Statistic statistic, std::span<const float> x, bool index);

}  // namespace jov::array
