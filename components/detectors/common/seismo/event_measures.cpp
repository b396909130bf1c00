// The event window's measurements over plain arrays.
#include "components/detectors/common/seismo/event_measures.h"

#include "components/detectors/common/moving_average.h"
#include "components/detectors/common/quake_engine.h"
#include "components/detectors/common/wavelet_packets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace jov::detectors::seismo {

namespace {

// A negative n would turn into a huge count here, so callers test or clamp n first.
std::size_t Size(int n) {
    return static_cast<std::size_t>(n);
}

bool Covers(const Axes& in, int n) {
    return n > 0 && std::all_of(in.begin(), in.end(), [n](auto s) { return s.size() >= Size(n); });
}

}  // namespace

bool SumOfSquares(const Axes& in, std::span<float> out, int n) {
    if (!Covers(in, n) || out.size() < Size(n)) {
        // The fill stops at the shorter of the two lengths: with n = 5 and room for 3 it clears 3
        // values, with n = -1 none.
        std::fill(out.begin(), out.begin() + std::min(out.size(), Size(std::max(n, 0))), 0.0f);
        return false;
    }
    for (std::size_t i = 0; i < Size(n); ++i)
        out[i] = in[0][i] * in[0][i] + in[1][i] * in[1][i] + in[2][i] * in[2][i];
    return true;
}

bool VectorAmplitude(const Axes& in, std::span<float> out, int n) {
    if (!Covers(in, n) || out.size() < Size(n)) return false;
    for (std::size_t i = 0; i < Size(n); ++i)
        out[i] = std::sqrt(in[0][i] * in[0][i] + in[1][i] * in[1][i] + in[2][i] * in[2][i]);
    return true;
}

bool FindWaveEntry(const Axes& in, const AxesOut& out, int n, int r, int wavelet, int level, int* index) {
    if (index == nullptr || !Covers(in, n) || r <= 0 || r >= n) return false;
    const std::size_t c = Size(n);
    std::vector<float> scratch[3];
    // Short or empty output spans are replaced in this local copy by scratch arrays, so the steps
    // below can write three full axes.
    AxesOut destinations = out;
    for (int k = 0; k < 3; ++k) {
        if (destinations[Size(k)].size() < c) {
            scratch[k].assign(c, 0.0f);
            destinations[Size(k)] = scratch[k];
        }
    }
    {
        COncePacketFDWT transform;
        if (transform.Setup(wavelet, level, true, n) < 0) return false;
        for (std::size_t k = 0; k < 3; ++k) {
            // The order matters: the thresholds are measured before any coefficient is zeroed, and
            // the inverse then rebuilds the denoised axis in level 0. A failing step ends the
            // search, with the axes finished before it already written out.
            if (!transform.Forward(in[k].first(c)) || !transform.CalcThresholds(r) ||
                !transform.ZeroBelowThresholds() || !transform.Inverse(transform.Level0()))
                return false;
            const std::span<const float> kept = transform.Level0().first(c);
            std::copy(kept.begin(), kept.end(), destinations[k].begin());
            if (k < 2 && !transform.Restart()) return false;
        }
    }
    for (std::size_t i = 0; i < c; ++i) {
        const float e = destinations[0][i] * destinations[0][i] + destinations[1][i] * destinations[1][i] +
                        destinations[2][i] * destinations[2][i];
        if (e != 0.0f) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// For s = {5, 4, 3, 2, 3, 4, 5}, start 0, target 6 and w = 1 the walk falls to index 3, sees the
// rise at 4, finds 5 and 6 still rising and returns 4: the first rising sample, one step past the
// lowest one.
int FindZigZagTrough(std::span<const float> s, int start, int target, int w) {
    const int count = static_cast<int>(s.size());
    if (count < 2 || start < 0 || start >= count || w < 0) return 0;
    target = std::clamp(target, 0, count - 1);
    const int step = start < target ? 1 : -1;
    const auto at = [&](int i) { return s[Size(i)]; };
    const auto inside = [count](int i) { return i >= 0 && i < count; };
    // Whether the w + 1 samples after i keep moving one way: none turns back, and the last of them moves strictly.
    // `stop` gets where the look-ahead ended.
    const auto lasting = [&](int i, bool falling, int* stop) {
        int j = i;
        for (int k = 0; k <= w; ++k) {
            const int next = j + step;
            if (!inside(next)) break;
            if (falling ? at(next) > at(j) : at(next) < at(j)) {
                *stop = next;
                return false;
            }
            j = next;
        }
        *stop = j;
        // With no sample left after i, or with a flat end, the move does not count as lasting.
        return j != i && (falling ? at(j) < at(j - step) : at(j) > at(j - step));
    };

    // Whether the walk has reached the target (or gone past it, after a look-ahead).
    const auto reached = [&](int i) { return (i - target) * step >= 0; };

    int i = start;
    int candidate = 0;
    if (i == target) return 0;
    // The falling phase, unless the walk already starts downwards.
    if (!(at(i + step) < at(i))) {
        for (;;) {
            i += step;
            if (at(i) < at(i - step)) {
                int stop = i;
                if (lasting(i, true, &stop)) {
                    i = stop;
                    break;
                }
                // The walk resumes at the sample that broke the look-ahead, not at the one after
                // i.
                i = stop;
            }
            if (reached(i) || !inside(i + step)) return candidate;
        }
    }
    // The rising phase.
    for (;;) {
        if (reached(i) || !inside(i + step)) return candidate;
        i += step;
        if (at(i) > at(i - step)) {
            // The candidate is stored before the look-ahead, so a rise that fails it can still be
            // returned at the end of the walk.
            candidate = i;
            int stop = i;
            if (lasting(i, false, &stop)) return candidate;
            i = stop;
        }
    }
}

bool FindExtremum(int wanted, std::span<const float> s, int start, bool forward, Extremum* found) {
    if (start == 0) return false;
    quake::Extremum e;
    if (!quake::FindZigZagExtremum(s, start, forward, wanted, &e)) return false;
    if (found != nullptr) *found = {e.index, e.value, e.kind};
    return true;
}

int MainPeriodSamples(std::span<const float> y, int m) {
    Extremum e1, e2, e;
    if (!FindExtremum(0, y, m, false, &e1) || !FindExtremum(0, y, m, true, &e2)) return 0;
    // Different kinds on the two sides mean m lies on a slope, and the nearer extremum is taken:
    // with m = 100, e1 at 90 and e2 at 115 that is e1, and a tie gives e2. Equal kinds enclose an
    // opposite one, which is searched forward from e1.
    if (e1.kind != e2.kind) {
        e = e2.index - m > m - e1.index ? e1 : e2;
    } else if (!FindExtremum(-e1.kind, y, e1.index, true, &e)) {
        return 0;
    }
    const int t = e.kind;
    // In time the five extrema run q, p, e, r, s with alternating kinds, so q to e, p to r and e
    // to s are each one full cycle.
    Extremum p, q, r, s;
    if (!FindExtremum(-t, y, e.index, false, &p) || !FindExtremum(t, y, p.index, false, &q) ||
        !FindExtremum(-t, y, e.index, true, &r) || !FindExtremum(t, y, r.index, true, &s))
        return 0;
    const float sp = std::abs(p.value - q.value) + std::abs(p.value - e.value);
    const float se = std::abs(e.value - p.value) + std::abs(e.value - r.value);
    const float sr = std::abs(r.value - s.value) + std::abs(r.value - e.value);
    // On equal swings the later cycle wins over the middle one, and either wins over the earliest.
    if (sr >= sp && sr >= se) return s.index - e.index;
    if (se >= sp && se >= sr) return r.index - p.index;
    return e.index - q.index;
}

bool ComputeMainPeriods(const Axes& motion, int m, double rate, double averageTime, std::array<float, 3>* periods) {
    if (periods == nullptr) return false;
    periods->fill(0.0f);
    const double width = averageTime * rate;
    // The negated comparisons also reject NaN, and the upper bound keeps the cast to int in range.
    if (!(rate > 0) || !(width > 2) || !(width < 1e9)) return false;
    const int w = static_cast<int>(width) | 1;
    // A width of 2.5 passes the test above but truncates to 2, so the whole number is tested
    // again. A width of 4 becomes 5 samples.
    if (static_cast<int>(width) <= 2) return false;
    CMovingAverageFiltr average;
    average.SetLength(w);
    for (std::size_t k = 0; k < 3; ++k) {
        if (!average.Filtration(motion[k])) continue;
        const int samples = MainPeriodSamples(average.Output(), m);
        (*periods)[k] = static_cast<float>(samples / rate);
    }
    return true;
}

}  // namespace jov::detectors::seismo
