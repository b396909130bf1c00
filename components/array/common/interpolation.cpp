// Resampling a tabulated function: linear, logarithmic-linear and natural cubic spline interpolation.
#include "components/array/common/interpolation.h"

#include <algorithm>
#include <cmath>

namespace jov::array {

namespace {

// For each x of x2: the end value of y1 at and beyond the ends, else `between`(x, j) with j the first index where
// x1 reaches x. x1 is searched from its start for every point.
template <class Between>
void Piecewise(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2, std::span<float> y2,
               Between between) {
    // Must be at least 1, which callers ensure by refusing empty input; otherwise m - 1 would
    // wrap.
    const std::size_t m = std::min(x1.size(), y1.size());
    for (std::size_t k = 0; k < x2.size() && k < y2.size(); ++k) {
        const float x = x2[k];
        std::size_t j = 0;
        // The negated comparison sends a NaN x past the end, giving the last y1. When the search
        // stops inside the table, x1[j - 1] < x <= x1[j], so the two abscissas differ.
        while (j < m && !(x1[j] >= x))
            ++j;
        y2[k] = j == m ? y1[m - 1] : j == 0 ? y1[0] : between(x, j);
    }
}

float Log10(float v) {
    return static_cast<float>(std::log10(static_cast<double>(v)));
}

}  // namespace

bool CLinearInterpolation::Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                                       std::span<float> y2) {
    if (!valid_ || x1.empty() || y1.empty()) return false;
    Piecewise(x1, y1, x2, y2, [&](float x, std::size_t j) {
        // With points (10, 100) and (20, 400), x = 15 gives g = 30 and 100 - 300 + 450 = 250.
        const float g = (y1[j] - y1[j - 1]) / (x1[j] - x1[j - 1]);
        return y1[j - 1] - x1[j - 1] * g + x * g;
    });
    return true;
}

bool CLogarithmInterpolation::Interpolate(std::span<const float> x1, std::span<const float> y1,
                                          std::span<const float> x2, std::span<float> y2) {
    if (!valid_ || x1.empty() || y1.empty()) return false;
    Piecewise(x1, y1, x2, y2, [&](float x, std::size_t j) {
        // Between (10, 0) and (1000, 20), x = 100 gives left = 1, g = 20 / 2 = 10 and 2 * 10 + (0
        // - 10) = 10. Points at or beyond the table's ends take the end value without a logarithm.
        const float left = Log10(x1[j - 1]);
        const float g = (y1[j] - y1[j - 1]) / (Log10(x1[j]) - left);
        return Log10(x) * g + (y1[j - 1] - left * g);
    });
    return true;
}

bool CSplineInterpolation::Interpolate(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                                       std::span<float> y2) {
    if (!valid_ || x1.empty() || y1.empty()) return false;
    const std::size_t m = std::min(x1.size(), y1.size());
    const std::size_t n = std::min(x2.size(), y2.size());
    // Handled apart because Build and Evaluate need at least one segment: m - 2 would wrap and
    // record 1 would not exist.
    if (m == 1) {
        std::fill_n(y2.begin(), n, y1[0]);
        return true;
    }
    Build(x1.first(m), y1.first(m));
    for (std::size_t k = 0; k < n; ++k)
        y2[k] = Evaluate(x2[k]);
    return true;
}

void CSplineInterpolation::Build(std::span<const float> x1, std::span<const float> y1) {
    const std::size_t m = x1.size();
    records_.assign(m, Record{});
    for (std::size_t i = 0; i < m; ++i) {
        records_[i].x = x1[i];
        records_[i].a = y1[i];
    }
    // The tridiagonal system of the second derivatives c, natural at both ends, by a forward sweep.
    std::vector<float> alpha(m, 0.0f), beta(m, 0.0f);
    // Each step expresses c[i] as alpha[i] * c[i + 1] + beta[i]. The zeros at index 0 stand for
    // c[0] = 0. Two points skip the loop and leave a straight line. x1 must be strictly ascending,
    // since its gaps are divisors.
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const float hi = x1[i] - x1[i - 1];
        const float hn = x1[i + 1] - x1[i];
        const float z = 2 * (hi + hn) + alpha[i - 1] * hi;
        alpha[i] = -hn / z;
        beta[i] = (6 * ((y1[i + 1] - y1[i]) / hn - (y1[i] - y1[i - 1]) / hi) - beta[i - 1] * hi) / z;
    }
    // Back substitution from the last c, still 0 from Record{}. Stopping at 1 keeps c[0] at 0 and
    // the unsigned index from wrapping.
    for (std::size_t j = m - 2; j >= 1; --j)
        records_[j].c = alpha[j] * records_[j + 1].c + beta[j];
    // For (0, 0), (1, 1), (2, 0) the middle c is -3, so record 1 gets d = -3 and b = 0; at x =
    // 0.5, t is -0.5 and the result is 0.6875. Record 0 ends no segment and keeps b and d at 0.
    for (std::size_t i = m - 1; i >= 1; --i) {
        Record& r = records_[i];
        const Record& left = records_[i - 1];
        const float h = r.x - left.x;
        r.d = (r.c - left.c) / h;
        r.b = h * (2 * r.c + left.c) / 6 + (r.a - left.a) / h;
    }
}

float CSplineInterpolation::Evaluate(float x) const {
    const std::size_t m = records_.size();
    std::size_t at = 0;
    if (x <= records_[0].x) {
        // The first segment is stored in record 1, its right end.
        at = 1;
    } else if (x >= records_[m - 1].x) {
        at = m - 1;
    } else {
        std::size_t lo = 0, hi = m - 1;
        // Keeps x above record lo and at or below record hi, so a table point is evaluated with t
        // = 0 and returns its own y1.
        while (lo + 1 < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (x <= records_[mid].x)
                hi = mid;
            else
                lo = mid;
        }
        at = hi;
    }
    const Record& r = records_[at];
    const float t = x - r.x;
    return ((r.d * t / 6 + r.c * 0.5f) * t + r.b) * t + r.a;
}

std::unique_ptr<CCustomInterpolation> MakeInterpolation(int kind) {
    std::unique_ptr<CCustomInterpolation> made;
    if (kind == interpolation::kSpline)
        made = std::make_unique<CSplineInterpolation>();
    else if (kind == interpolation::kLogarithmic)
        made = std::make_unique<CLogarithmInterpolation>();
    else
        made = std::make_unique<CLinearInterpolation>();
    // An unknown kind such as 7 is turned into kLinear here, because SetType accepts only the
    // class's own kind and would leave the object unusable.
    made->SetType(kind == interpolation::kSpline || kind == interpolation::kLogarithmic ? kind
                                                                                        : interpolation::kLinear);
    return made;
}

}  // namespace jov::array
