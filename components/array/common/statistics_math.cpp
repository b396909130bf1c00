// The eight statistics of a float array, each a plain function over a span.
#include "components/array/common/statistics_math.h"

#include "suite/ipp/jov_ipp.h"

#include <cmath>
#include <memory>

namespace jov::array {

namespace {

// Computes statistics over a float span, mainly by handing it to the IPP signal functions.
// ComputeStatistic picks the function and leaves the root mean square to RmsOverHalfPeriods. That
// one works on its own IPP buffer, because it squares in place and the caller's span is const;
// IppFree gives the buffer back to the IPP allocator on every way out.
struct IppFree {
    void operator()(Ipp32f* p) const { ippsFree(p); }
};

}  // namespace

float RmsOverHalfPeriods(std::span<const float> x) {
    const int n = static_cast<int>(x.size());
    if (n < 2) return 0.0f;
    const std::unique_ptr<Ipp32f, IppFree> copy(ippsMalloc_32f(n));
    if (copy == nullptr) return 0.0f;
    Ipp32f* const y = copy.get();
    ippsCopy_32f(x.data(), y, n);
    Ipp32f mx = 0, mn = 0;
    ippsMax_32f(y, n, &mx);
    ippsMin_32f(y, n, &mn);
    const float mid = (mn + mx) * 0.5f;
    // The comparison is strict: a value equal to mid counts as below, so a constant array has no
    // crossing.
    const auto above = [&](int i) { return y[i] > mid; };

    // The first crossing of the mid level, in either direction.
    bool s = above(0);
    int first = -1;
    for (int i = 1; i < n; ++i) {
        if (above(i) != s) {
            first = i;
            s = above(i);
            break;
        }
    }
    // The last crossing opposite to the state after the first one, scanning backwards.
    bool t = above(n - 1);
    int last = -1;
    for (int j = n - 2; j >= 0; --j) {
        const bool a = above(j);
        // For 0 1 1 0 0 1 1 0 the mid level is 0.5, first is 1 and s is true. Scanning back, index
        // 6 is above while index 7 is not, so last is 6 and the window is the 5 elements from
        // index 1.
        if (s ? (a && !t) : (!a && t)) {
            last = j;
            break;
        }
        t = a;
    }
    int length = last - first;
    Ipp32f* window = y;
    // Without a crossing both indexes are -1 and length is 0; with only a first one, length is
    // negative. Both cases fall through to the whole array.
    if (length > n / 3) {
        window = y + first;
    } else {
        length = n;
    }
    // Squaring overwrites y, so it must follow the level and the crossing scans.
    ippsSqr_32f_I(window, length);
    Ipp32f sum = 0;
    ippsSum_32f(window, length, &sum, ippAlgHintNone);
    return static_cast<float>(std::sqrt(static_cast<double>(sum / static_cast<float>(length))));
}

float ComputeStatistic(Statistic statistic, std::span<const float> x, bool index) {
    const int n = static_cast<int>(x.size());
    Ipp32f r = 0, other = 0;
    int at = 0;
    switch (statistic) {
        case Statistic::Sum:
            ippsSum_32f(x.data(), n, &r, ippAlgHintNone);
            return r;
        case Statistic::Rms:
            return RmsOverHalfPeriods(x);
        case Statistic::Average:
            ippsMean_32f(x.data(), n, &r, ippAlgHintNone);
            return r;
        case Statistic::StdDev:
            ippsStdDev_32f(x.data(), n, &r, ippAlgHintNone);
            return r;
        case Statistic::Sweep:
            ippsMax_32f(x.data(), n, &r);
            ippsMin_32f(x.data(), n, &other);
            return r - other;
        case Statistic::Max:
            ippsMaxIndx_32f(x.data(), n, &r, &at);
            // A float holds each index exactly up to 16777216.
            return index ? static_cast<float>(at) : r;
        case Statistic::Min:
            ippsMinIndx_32f(x.data(), n, &r, &at);
            return index ? static_cast<float>(at) : r;
        case Statistic::Size:
            return static_cast<float>(n);
    }
    return 0.0f;
}

}  // namespace jov::array
