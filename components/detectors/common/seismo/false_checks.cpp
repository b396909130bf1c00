// The five false-event checks over the three axis signals of an event window.
#include "components/detectors/common/seismo/false_checks.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::detectors::seismo {

namespace {

// The larger divided by the smaller, 0 when either is not positive.
float Ratio(float a, float b) {
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(a > 0) || !(b > 0)) return 0;
    return a > b ? a / b : b / a;
}

}  // namespace

CAmplRatio::CAmplRatio()
    : CCustomFalseEvent({0x22, 56, 0x25, 56}, {{"The threshold value for amplitude", 10, {}, 5, 99},
                                               {"The threshold value for energy", 10, {}, 5, 99}}) {}

// The results are cleared before the input is tested, so an early return leaves zeros and not the
// verdict of the previous event. The method then reduces each axis to a peak and a mean square and
// compares the axes in pairs.
std::int32_t CAmplRatio::Calculate(const float* x, const float* y, const float* z, std::uint32_t n) {
    ClearResults();
    if (n == 0 || x == nullptr || y == nullptr || z == nullptr) return kNoInput;
    float peak[3] = {}, energy[3] = {};
    const float* axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        // The peak is taken from both ends of the range, without removing a mean: an axis running
        // from -7 to 3 has the peak 7.
        const auto [lo, hi] = std::minmax_element(axes[k], axes[k] + n);
        peak[k] = std::max(std::abs(*lo), std::abs(*hi));
        // An axis that is zero throughout keeps energy 0, and Ratio then returns 0 for each pair
        // it belongs to.
        if (peak[k] > 0) {
            double sum = 0;
            for (std::uint32_t i = 0; i < n; ++i)
                sum += double(axes[k][i]) * axes[k][i];
            energy[k] = static_cast<float>(sum / n);
        }
    }
    // Ratio puts the larger value on top, so it does not matter which axis of a pair is the strong
    // one.
    const float ratioAmpl = std::max({Ratio(peak[1], peak[2]), Ratio(peak[0], peak[2]), Ratio(peak[0], peak[1])});
    const float ratioEnergy =
        std::max({Ratio(energy[1], energy[2]), Ratio(energy[0], energy[2]), Ratio(energy[0], energy[1])});
    SetDiagnostic(kRatioAmpl, ratioAmpl);
    SetDiagnostic(kRatioEnergy, ratioEnergy);
    // The thresholds come from the configuration structure, not from the parameter list, so a
    // changed parameter counts here once WriteConfiguration has put it there.
    const float thresholdAmpl = ConfiguredValue(kThresholdAmpl), thresholdEnergy = ConfiguredValue(kThresholdEnergy);
    if (!(thresholdAmpl > 0) || !(thresholdEnergy > 0)) return kStepFailed;
    // The value is the average of the two ratios, each relative to its threshold, scaled by
    // ValueThreshold. With both thresholds 10, ratios of 20 for amplitude and 5 for energy, and
    // 0.03 as scale, it is (0.5 + 2) * 0.03 * 0.5 = 0.0375. The vote needs just one ratio above
    // its threshold, so it can be 1 while the value stays below the scale: ratios 11 and 1 give
    // 0.018.
    const float value = (ratioEnergy / thresholdEnergy + ratioAmpl / thresholdAmpl) * ValueThreshold() * 0.5f;
    SetVerdict(value, ratioAmpl > thresholdAmpl || ratioEnergy > thresholdEnergy ? 1 : 0);
    return kDone;
}

CBroadBandNoise::CBroadBandNoise()
    : CCustomFalseEvent({0x20, 56, 0x27, 64},
                        {{"Noise/Signal energy threshold", 0.5f, {}, 0.01f, 0.99f},
                         {"The frequency value at the boundary between the signal and noise, Hz", 10, {}, 5, 30}}) {}

void CBroadBandNoise::SetSampleRate(double rate) {
    rate_ = rate;
    for (auto& filter : filters_)
        filter.SetSampleRate(&rate_);
}

// Calculate uses the filters as they stand, so a new boundary frequency or rate takes effect
// through this method and must be followed by a call of it.
std::int32_t CBroadBandNoise::Prepare() {
    bool ok = true;
    // The earlier result stands last in the condition, so the remaining filters are still designed
    // after one has failed.
    for (auto& filter : filters_)
        ok = filter.SetSampleRate(&rate_) && filter.SetFilter(14, ConfiguredValue(kFrequency)) && ok;
    return ok ? kDone : -1;
}

// Compares the energy left after the high-pass filters with the energy of the unfiltered signals,
// both summed over the three axes. It relies on Prepare having designed the filters; an invalid
// one ends the calculation with kStepFailed.
std::int32_t CBroadBandNoise::Calculate(const float* x, const float* y, const float* z, std::uint32_t n) {
    ClearResults();
    if (n == 0 || x == nullptr || y == nullptr || z == nullptr) return kNoInput;
    if (!work_.ReSize(n)) return kNoMemory;
    const float* axes[3] = {x, y, z};
    double total = 0, high = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        total += double(x[i]) * x[i] + double(y[i]) * y[i] + double(z[i]) * z[i];
    for (int k = 0; k < 3; ++k) {
        // The filter works in place, so each axis is copied first and the caller's signal stays as
        // it is.
        std::copy(axes[k], axes[k] + n, work_.Data());
        if (!filters_[k].Valid() || !filters_[k].Filtration(work_.Data(), static_cast<int>(n))) return kStepFailed;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float f = static_cast<float>(work_[i]);
            high += double(f) * f;
        }
    }
    const float energyTotal = static_cast<float>(total / n), energyHigh = static_cast<float>(high / n);
    // A silent window has no total energy; its ratio is set to 0 instead of dividing by zero.
    const float ratio = energyTotal > 0 ? energyHigh / energyTotal : 0.0f;
    SetDiagnostic(kEnergyTotal, energyTotal);
    SetDiagnostic(kEnergyHigh, energyHigh);
    SetDiagnostic(kRatio, ratio);
    const float threshold = ConfiguredValue(kThreshold);
    if (!(threshold > 0)) return kStepFailed;
    // Value and vote follow the same ratio: 0.6 against a threshold of 0.5 gives 0.03 * 1.2 =
    // 0.036 and a vote. A ratio equal to the threshold votes too.
    SetVerdict(ValueThreshold() * ratio / threshold, ratio >= threshold ? 1 : 0);
    return kDone;
}

CFalseEventCorrelation::CFalseEventCorrelation()
    : CCustomFalseEvent({0x23, 56, 0x39, 56}, {{"Threshold of correlation", 0.95f, {}, 0, 1}}) {}

// Correlates the axes in pairs and judges by the strongest pair, so two axes that move alike are
// enough for a vote. The sign is dropped: motion in exact opposition counts like motion in step.
std::int32_t CFalseEventCorrelation::Calculate(const float* x, const float* y, const float* z, std::uint32_t n) {
    ClearResults();
    if (n == 0 || x == nullptr || y == nullptr || z == nullptr) return kNoInput;
    // |r| of two signals about their means; false when either has no variance.
    const auto correlation = [n](const float* a, const float* b, float* r) {
        double ma = 0, mb = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            ma += a[i];
            mb += b[i];
        }
        ma /= n;
        mb /= n;
        // The means must be complete before this second pass, which sums the products of the
        // deviations.
        double ab = 0, aa = 0, bb = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const double da = a[i] - ma, db = b[i] - mb;
            ab += da * db;
            aa += da * da;
            bb += db * db;
        }
        if (!(aa > 0) || !(bb > 0)) return false;
        *r = static_cast<float>(std::abs(ab / std::sqrt(aa * bb)));
        return true;
    };
    float c1 = 0, c2 = 0, c3 = 0;
    // One constant axis ends the check with the cleared results. That is a finished calculation
    // without a vote, not an error.
    if (!correlation(x, y, &c1) || !correlation(y, z, &c2) || !correlation(z, x, &c3)) return kDone;
    const float best = std::max({c1, c2, c3});
    SetDiagnostic(kCorrelationMax, best);
    const float threshold = ConfiguredValue(kThreshold);
    // A correlation of 0.98 against 0.95 gives about 0.031 and a vote; equality gives none. The
    // parameter range admits a threshold of 0, for which the value is 0 while the vote is still
    // taken.
    SetVerdict(threshold > 0 ? ValueThreshold() * best / threshold : 0.0f, best > threshold ? 1 : 0);
    return kDone;
}

CEliminateUnipolarClicks_2::CEliminateUnipolarClicks_2(ClickVariant variant)
    : CCustomFalseEvent(
          {0x51, 56, 0x52, 112},
          {variant == ClickVariant::kAlone ? AlgorithmParameter{"The threshold value of the ratio", 5, {}, 1, 10}
                                           : AlgorithmParameter{"The threshold value of the ratio", 2, {}, 1.5f, 10}}),
      variant_(variant) {}

// Works in two passes: the first finds the range and the number of finite samples, which fix the
// bins, and the second counts. Both must skip the same samples, or the counts would not match the
// range.
bool CEliminateUnipolarClicks_2::CalcHistogram(const float* values, int n, Histogram* h) {
    if (n < 0 || values == nullptr || h == nullptr) return false;
    // Only numbers count: an infinite sample has no bin, and would make every bin's width infinite.
    int count = 0;
    float lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) continue;
        // The first finite sample sets both limits; starting from 0 would stretch a range that
        // does not contain 0.
        lo = count == 0 ? v : std::min(lo, v);
        hi = count == 0 ? v : std::max(hi, v);
        ++count;
    }
    if (count < 2) return false;
    h->origin = lo;
    // Equal samples give a single bin of width 0, which ModeStatistics turns down because it has
    // no spread to measure.
    if (!(lo < hi)) {
        h->counts.assign(1, count);
        h->width = 0;
        return true;
    }
    // The bin count grows with the sample count to the power 0.4: 1000 samples give 15.8, so k =
    // 15 and 31 bins. It is odd by construction and at least 3.
    const int k = static_cast<int>(std::floor(std::pow(static_cast<double>(static_cast<float>(count)), 0.4)));
    const int bins = std::max(2 * k + 1, 3);
    // Dividing by bins - 1 puts the lowest and the highest sample at the centres of the first and
    // last bin. A range from 0 to 30 with 31 bins has the width 1.
    h->width = (hi - lo) / static_cast<float>(bins - 1);
    // A range wider than the largest float is measured in double; its share of at least two bins always fits.
    if (!std::isfinite(h->width))
        h->width = static_cast<float>((static_cast<double>(hi) - lo) / static_cast<double>(bins - 1));
    h->counts.assign(static_cast<std::size_t>(bins), 0);
    // The first bin begins half a width below the lowest sample: in the range from 0 to 30 it
    // starts at -0.5, so 0 falls into bin 0 and 30 into bin 30.
    const double start = static_cast<double>(lo) - static_cast<double>(h->width) / 2;
    for (int i = 0; i < n; ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) continue;
        const double bin = std::floor((v - start) / h->width);
        // The clamp catches a bin number that rounding has carried past either end.
        h->counts[static_cast<std::size_t>(std::clamp(bin, 0.0, double(bins - 1)))]++;
    }
    return true;
}

// Takes the fullest bin as the resting level and measures how far the signal reaches below and
// above it. With 31 bins of width 1 from -2 on and the mode in bin 2, the level is 0, the reach 2
// down and 28 up, and the ratio 14. A symmetric signal stays near 1.
bool CEliminateUnipolarClicks_2::ModeStatistics(const float* values, int n, ModeStats* s) {
    Histogram h;
    if (s == nullptr || !CalcHistogram(values, n, &h) || h.counts.size() < 2) return false;
    const int bins = static_cast<int>(h.counts.size());
    // When several bins are equally full, the lowest of them is the mode.
    const int b = static_cast<int>(std::max_element(h.counts.begin(), h.counts.end()) - h.counts.begin());
    s->mean = static_cast<float>(b) * h.width + h.origin;
    s->deltaMean = h.width / 2;
    s->valueDown = static_cast<float>(b) * h.width;
    s->valueUp = static_cast<float>(bins - b - 1) * h.width;
    // A mode in the first or last bin leaves one side without reach; the ratio is then 0 and the
    // axis does not vote.
    s->ratio = s->valueDown > 0 && s->valueUp > 0
                   ? std::max(s->valueDown, s->valueUp) / std::min(s->valueDown, s->valueUp)
                   : 0.0f;
    return true;
}

std::int32_t CEliminateUnipolarClicks_2::Calculate(const float* x, const float* y, const float* z, std::uint32_t n) {
    ClearResults();
    // The sample count is passed on as int, so larger values are refused here.
    if (n == 0 || n > 0x7FFFFFFFu) return kNoSamples;
    if (x == nullptr && y == nullptr && z == nullptr) return kNoInput;
    const float threshold = ConfiguredValue(kThresholdRatio);
    const float* axes[3] = {x, y, z};
    // The largest ratio feeds the detector variant's value, and the sum and count feed the
    // stand-alone one. With ratio 4 and threshold 2 the detector value is 2 * 4 * 0.03 = 0.24.
    float best = 0, sum = 0;
    int counted = 0;
    bool falseVote = false;
    for (std::size_t k = 0; k < 3; ++k) {
        ModeStats s;
        if (axes[k] == nullptr || !ModeStatistics(axes[k], static_cast<int>(n), &s)) continue;
        // The offset depends on the axis and not on how many were counted, so Y starts at field 5
        // even when X is missing. A skipped axis keeps the zeros from ClearResults.
        const std::size_t base = k * kFieldsPerAxis;
        SetDiagnostic(base + kMean, s.mean);
        SetDiagnostic(base + kDeltaMean, s.deltaMean);
        SetDiagnostic(base + kValueUp, s.valueUp);
        SetDiagnostic(base + kValueDown, s.valueDown);
        SetDiagnostic(base + kRatio, s.ratio);
        best = std::max(best, s.ratio);
        sum += s.ratio;
        ++counted;
        falseVote = falseVote || s.ratio > threshold;
    }
    if (variant_ == ClickVariant::kAlone) {
        // With no axis counted there is no mean ratio: the value is 0 rather than 0/0.
        const float mean = counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
        // Ratios of 3, 6 and 9 with threshold 5 give 6 / 5 * 0.03 = 0.036. The vote looks at
        // single axes, so one strong axis can vote while the mean stays below the threshold.
        SetVerdict(mean / threshold * ValueThreshold(), falseVote ? 1 : 0);
        return kDone;
    }
    // The value is scaled by the threshold times the largest ratio, as stored results have it.
    SetVerdict(threshold * best * ValueThreshold(), falseVote ? 1 : 0);
    return kDone;
}

CFalseEventPolarization::CFalseEventPolarization()
    : CCustomFalseEvent({0x1C, 64, 0x29, 64}, {{"Time averaging for matrix elements, sec", 0.2f, {}, 0.1f, 1},
                                               {"Time averaging for signal, sec", 10, {}, 1, 60},
                                               {"Time pre-history, sec", 20, {}, 1, 100}}) {
    weight = 1.0f;
}

// Builds the covariance matrix of the window and solves its characteristic cubic in closed form,
// without iteration. The caller runs it once for nearly each sample of the event window.
bool CFalseEventPolarization::WindowMaxEigen(const float* x, const float* y, const float* z, int w, double* out) {
    if (x == nullptr || y == nullptr || z == nullptr || w < 1 || out == nullptr) return false;
    double m[3] = {};
    const float* axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < w; ++i)
            m[k] += axes[k][i];
        m[k] /= w;
    }
    // The matrix is symmetric, so the upper triangle is enough.
    double c[3][3] = {};
    for (int i = 0; i < w; ++i) {
        const double d[3] = {x[i] - m[0], y[i] - m[1], z[i] - m[2]};
        for (int r = 0; r < 3; ++r)
            for (int s = r; s < 3; ++s)
                c[r][s] += d[r] * d[s];
    }
    const double xx = c[0][0] / w, xy = c[0][1] / w, xz = c[0][2] / w, yy = c[1][1] / w, yz = c[1][2] / w,
                 zz = c[2][2] / w;
    // These are the coefficients of t³ + a·t² + b·t + cc, whose roots are the eigenvalues: a is
    // minus the trace, b the sum of the principal 2 × 2 minors and cc minus the determinant.
    const double a = -(xx + yy + zz);
    const double b = xx * yy + xx * zz + yy * zz - xy * xy - yz * yz - xz * xz;
    const double det = xx * (yy * zz - yz * yz) - xy * (xy * zz - yz * xz) + xz * (xy * yz - yy * xz);
    const double cc = -det;
    const double q = (a * a - 3 * b) / 9;
    const double r = (2 * a * a * a - 9 * a * b + 27 * cc) / 54;
    // A positive d means three distinct real roots. For a diagonal matrix with 1, 2 and 3: a = -6,
    // b = 11, cc = -6, so q = 1/3, r = 0 and d = 1/27, and the cosines below give 1, 3 and 2.
    const double d = q * q * q - r * r;
    double roots[3];
    if (d > 0) {
        if (q > 0) {
            // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
            const double theta = std::acos(std::clamp(r / (std::sqrt(q) * q), -1.0, 1.0));
            const double sq = -2 * std::sqrt(q);
            roots[0] = sq * std::cos(theta / 3) - a / 3;
            roots[1] = sq * std::cos(theta / 3 + 2 * std::numbers::pi / 3) - a / 3;
            roots[2] = sq * std::cos(theta / 3 - 2 * std::numbers::pi / 3) - a / 3;
        } else {
            roots[0] = roots[1] = roots[2] = -a / 3;
        }
    } else if (d == 0) {
        // Here at least two roots coincide. With s = 0 all three do, as for equal variances and no
        // covariance.
        const double s = std::cbrt(r);
        roots[0] = roots[1] = s - a / 3;
        roots[2] = -2 * s - a / 3;
    } else {
        // The roots of a symmetric matrix are real, so a negative d stems from rounding; NaN also
        // ends up here.
        return false;
    }
    if (!(roots[0] > 0 && roots[1] > 0 && roots[2] > 0)) return false;
    *out = std::max({roots[0], roots[1], roots[2]});
    return true;
}

// Fills AxisMax with the largest eigenvalue of a sliding window, then compares the peak of the
// whole signal with a level taken from its beginning. Motion that does not rise above that level
// gets the vote.
std::int32_t CFalseEventPolarization::Calculate(const float* x, const float* y, const float* z, std::uint32_t n) {
    ClearResults();
    // The old signal is wiped before the input is tested, so AxisMax does not show a previous
    // event after an early return.
    std::fill_n(axisMax_.Data(), axisMax_.Size(), 0.0f);
    if (rewritesConfiguration) WriteConfiguration();
    if (n == 0 || x == nullptr || y == nullptr || z == nullptr || n > 0x7FFFFFFFu) return kNoWindow;
    if (!axisMax_.ReSize(n)) return kDone;
    std::fill_n(axisMax_.Data(), n, 0.0f);
    const int count = static_cast<int>(n);
    // At least 21 samples are needed for one window.
    if (count - kWindow <= 0) return kDone;
    for (int k = 0; k < count - kWindow; ++k) {
        double v = 0;
        // Entry k describes the samples k to k + 19, so it looks ahead; a window without a usable
        // root counts as 0.
        axisMax_[std::uint32_t(k)] = WindowMaxEigen(x + k, y + k, z + k, kWindow, &v) ? static_cast<float>(v) : 0.0f;
    }
    // The last 20 entries have no window of their own and repeat the last computed one: for 100
    // samples, entries 80 to 99 copy entry 79.
    std::fill(axisMax_.Data() + count - kWindow, axisMax_.Data() + count, axisMax_[std::uint32_t(count - kWindow - 1)]);
    // The pre-event part never reaches past a short window.
    const int pre = std::min(kPreHistory, count);
    const float maxAxis = *std::max_element(axisMax_.Data(), axisMax_.Data() + count);
    const float maxAxisPre = *std::max_element(axisMax_.Data(), axisMax_.Data() + pre);
    float stdAxisPre = 0;
    if (ippsStdDev_32f(axisMax_.Data(), pre, &stdAxisPre, ippAlgHintFast) != ippStsNoErr) return kDone;
    SetDiagnostic(kMaxAxis, maxAxis);
    SetDiagnostic(kMaxAxisPre, maxAxisPre);
    SetDiagnostic(kStdAxisPre, stdAxisPre);
    // This protects the division below and leaves a signal without any spread before the event
    // unjudged, with its diagnostics already stored.
    if (!(maxAxis > 0) || !(maxAxisPre > 0) || !(stdAxisPre > 0)) return kDone;
    const float level = maxAxisPre + 2 * stdAxisPre;
    // With a pre-event peak of 4, a deviation of 1 and a peak of 12 the level is 6, the value 0.03
    // * 6 / 12 = 0.015 and there is no vote. A peak of 5 gives 0.036 and a vote.
    SetVerdict(ValueThreshold() * level / maxAxis, level > maxAxis ? 1 : 0);
    return kDone;
}

// Lifts a sample to the mean of its two neighbours when it lies below it: {4, 1, 2} becomes {4, 3,
// 2}. The first and last samples are not changed.
void CFalseEventPolarization::SmoothEnvelope(std::span<float> s) {
    const std::size_t n = s.size();
    // The three offsets visit the middle samples in turn, so each step sees what earlier steps
    // raised, and repeated passes let wide valleys fill. The work is 1000 passes whatever the
    // signal, and k + 2 < n keeps short signals out of the loop.
    for (int pass = 0; pass < 1000; ++pass)
        for (std::size_t o = 0; o < 3; ++o)
            for (std::size_t k = o; k + 2 < n; k += 3) {
                const float mean = (s[k] + s[k + 2]) / 2;
                if (mean > s[k + 1]) s[k + 1] = mean;
            }
}

}  // namespace jov::detectors::seismo
