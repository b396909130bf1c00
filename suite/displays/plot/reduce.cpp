// Min/max reduction per pixel column.
#include "suite/displays/plot/reduce.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tv::plot {

namespace {

// Two reducers turn a series into a short list of points for a line. Each first finds the index
// range that the view [lo, hi] touches. It copies that range as it stands when it has at most two
// samples a column, and otherwise feeds it in rising x through a ColumnReducer. Both clear and
// fill the caller's vector, and nothing is kept between calls.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Collects the extremes of one column at a time and writes them out when the column changes.
class ColumnReducer {
public:
    // Needs columns > 0 and hi > lo, which Usable checks beforehand, since Add divides by the
    // width. The output vector is held by reference and must outlive the reducer.
    ColumnReducer(double lo, double hi, int columns, std::vector<Point>& out)
        : lo_(lo), width_((hi - lo) / columns), columns_(columns), out_(out) {}

    void Add(double x, float y) {
        // Samples left of the view share column -1 and those at or beyond hi share column
        // `columns`. With lo 0, hi 10 and 5 columns the width is 2, so x 3.9 falls into column 1
        // and x 10 into column 5.
        const long column = x < lo_ ? -1 : std::min<long>(static_cast<long>((x - lo_) / width_), columns_);
        if (column != column_) Flush(), column_ = column, first_ = x;
        last_ = x;
        // A NaN still widens the column's x span above but never becomes an extreme, so a column
        // with some good samples keeps them.
        if (std::isnan(y)) return;
        if (!any_ || y < min_.y) min_ = {x, y};
        if (!any_ || y > max_.y) max_ = {x, y};
        any_ = true;
    }

    void Flush() {
        if (column_ == kNone) return;
        if (!any_) {
            out_.push_back({(first_ + last_) / 2, kNaN});
        } else if (min_.x == max_.x) {
            out_.push_back(min_);
        } else if (min_.x < max_.x) {
            out_.push_back(min_), out_.push_back(max_);
        } else {
            out_.push_back(max_), out_.push_back(min_);
        }
        // The old extremes may stay in place: with any_ false the next good sample overwrites
        // both.
        any_ = false;
        column_ = kNone;
    }

private:
    static constexpr long kNone = std::numeric_limits<long>::min();
    double lo_, width_;
    long columns_;
    std::vector<Point>& out_;
    long column_ = kNone;
    double first_ = 0, last_ = 0;
    bool any_ = false;
    Point min_{}, max_{};
};

bool Usable(double lo, double hi, int columns) {
    return columns > 0 && std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

}  // namespace

void ReduceUniform(std::span<const float> y, double x0, double dx, double lo, double hi, int columns,
                   std::vector<Point>& out) {
    out.clear();
    const auto n = static_cast<long>(y.size());
    // Written as !(dx > 0) so that a NaN step is refused along with zero and negative ones; the
    // output is then empty.
    if (n == 0 || !(dx > 0) || !std::isfinite(x0)) return;
    long i0 = 0, i1 = n - 1;
    if (Usable(lo, hi, columns)) {
        // With x0 0, dx 1 and a view of 2.5 to 6.2, floor and ceil give samples 2 to 7, one past
        // each edge. A view wholly beside the series clamps both to the same end sample.
        i0 = std::clamp<long>(static_cast<long>(std::floor((lo - x0) / dx)), 0, n - 1);
        i1 = std::clamp<long>(static_cast<long>(std::ceil((hi - x0) / dx)), 0, n - 1);
    }
    if (!Usable(lo, hi, columns) || i1 - i0 + 1 <= 2L * columns) {
        out.reserve(static_cast<std::size_t>(i1 - i0 + 1));
        for (long i = i0; i <= i1; ++i)
            out.push_back({x0 + static_cast<double>(i) * dx, y[i]});
        return;
    }
    // Two points for each column inside the view and for the two outer ones: 800 columns need at
    // most 1604.
    out.reserve(2 * static_cast<std::size_t>(columns) + 4);
    ColumnReducer reducer(lo, hi, columns, out);
    for (long i = i0; i <= i1; ++i)
        reducer.Add(x0 + static_cast<double>(i) * dx, y[i]);
    // A column is written when the next one begins, so the last needs this call.
    reducer.Flush();
}

void ReduceSorted(std::span<const double> x, std::span<const float> y, double lo, double hi, int columns,
                  std::vector<Point>& out) {
    out.clear();
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    x = x.first(n), y = y.first(n);
    const bool rising = std::is_sorted(x.begin(), x.end());
    if (!rising || !Usable(lo, hi, columns)) {
        // Nothing to cut by: evenly taken samples, enough for any screen.
        const std::size_t most = static_cast<std::size_t>(std::max(columns, 1)) * 64;
        // Rounded up so that the limit holds: 100000 samples at 1000 columns have a limit of
        // 64000, hence a stride of 2 and 50000 points.
        const std::size_t stride = std::max<std::size_t>(1, (n + most - 1) / most);
        out.reserve(n / stride + 1);
        for (std::size_t i = 0; i < n; i += stride)
            out.push_back({x[i], y[i]});
        return;
    }
    auto first = std::lower_bound(x.begin(), x.end(), lo);
    if (first != x.begin()) --first;
    // The end is exclusive, so the step after it takes in one sample beyond hi. For x 1, 2, 4, 7,
    // 9 and a view of 3 to 6 the result is 2, 4, 7.
    auto last = std::upper_bound(first, x.end(), hi);
    if (last != x.end()) ++last;
    const auto i0 = static_cast<std::size_t>(first - x.begin()), i1 = static_cast<std::size_t>(last - x.begin());
    if (i1 - i0 <= 2 * static_cast<std::size_t>(columns)) {
        for (std::size_t i = i0; i < i1; ++i)
            out.push_back({x[i], y[i]});
        return;
    }
    ColumnReducer reducer(lo, hi, columns, out);
    for (std::size_t i = i0; i < i1; ++i)
        reducer.Add(x[i], y[i]);
    reducer.Flush();
}

}  // namespace tv::plot
