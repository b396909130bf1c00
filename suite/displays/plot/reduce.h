// Reduction of long series to what a plot can show: for each pixel column the extremes of the samples that fall
// into it, in the order in which they occur, so that a line through the result has every peak of the original.
// Plain functions over spans; the plotting core calls them at each frame for the part of a series in view.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tv::plot {

struct Point {
    double x, y;
};

// The samples y[i] at x0 + i * dx (dx > 0) that lie in [lo, hi], reduced to at most about 2 points a column over
// `columns` columns, with one sample beyond each end of the range so that a line enters from the edges. A column
// whose samples are all NaN gives one NaN point, which breaks the line there. Series that fit the columns come out
// as they are. `out` is cleared first.
void ReduceUniform(std::span<const float> y, double x0, double dx, double lo, double hi, int columns,
                   std::vector<Point>& out);

// The same for samples at explicit x values that rise (equal neighbours allowed). A series whose x fall somewhere
// is handed over whole, up to `columns` x 64 points evenly taken.
void ReduceSorted(std::span<const double> x, std::span<const float> y, double lo, double hi, int columns,
                  std::vector<Point>& out);

}  // namespace tv::plot
