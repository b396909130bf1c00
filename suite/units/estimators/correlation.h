// The cross-correlation of two channels sampled alike, averaged over segments: the function itself, normalised or in
// the channels' units squared, and its envelope, the magnitude of its analytic signal.
//
// R12(k) = E[x1(n) x2(n + k)], so a second channel that lags the first by d samples peaks at k = +d. Each segment of
// m samples loses its mean, is zero-padded to 2m and transformed, so that the lags up to ±m are free of wrap-around;
// lag k is divided by the m - |k| pairs that it sums (the unbiased estimate).
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

// How the averaged spectra are shaped before they are turned into a correlation.
struct CorrelationShaping {
    double rate = 0;      // of the samples pushed, Hz
    double highPass = 0;  // a fourth-order Butterworth high-pass at this cut-off; not applied outside (0, rate / 2)
    double lowPass = 0;   // the same low-pass
    bool removeLines = false;  // discrete lines of either channel's spectrum taken out
};

struct CorrelationFunction {
    std::vector<float> values, envelope;  // lags -points/2 .. points/2 - 1
    bool flat = false;                    // a channel without fluctuation: all zeros
};

class AveragedCorrelation {
public:
    // `segment` a power of two from 16; `averages` at least 1.
    AveragedCorrelation(std::size_t segment, std::size_t averages);

    // Both channels' next samples; only as many as both give are taken.
    void Push(std::span<const float> first, std::span<const float> second);
    void Reset();
    // Segments taken since the last reset. The first `averages` are averaged linearly, later ones exponentially
    // with the weight 1 / averages.
    std::size_t Taken() const { return taken_; }
    std::size_t SegmentLength() const { return segment_; }
    std::size_t Averages() const { return averages_; }

    // `points` (even, at most the segment length) lags of the averaged function. Normalised, it is the correlation
    // coefficient R12(k) / sqrt(R11(0) R22(0)). With `compensate`, the main peak (the largest magnitude, at k0 with
    // value c) is taken away as c R11(k - k0) / R11(0) would make it, so that weaker paths show. None before the
    // first segment.
    std::optional<CorrelationFunction> Function(std::size_t points, const CorrelationShaping& shaping, bool normalised,
                                                bool compensate) const;

private:
    void TakeSegment();
    std::vector<double> Weights(const CorrelationShaping& shaping) const;
    // The analytic function of a one-sided spectrum over lags -half .. half - 1, each lag divided by its pairs.
    std::vector<std::complex<double>> Analytic(std::span<const std::complex<double>> spectrum,
                                               std::span<const double> weights, std::size_t half) const;

    std::size_t segment_, averages_, taken_ = 0;
    std::vector<float> first_, second_;  // samples not yet in a whole segment
    // Bins 0 .. segment of the padded transforms: S11, S22 and S12 = conj(X1) X2.
    std::vector<double> s11_, s22_;
    std::vector<std::complex<double>> s12_;
};

// The line marks of a power spectrum: bins more than `ratio` times the median of the bins within `reach` of them, and
// `spread` bins on either side of each.
std::vector<bool> DiscreteLines(std::span<const double> power, double ratio = 10, std::size_t reach = 16,
                                std::size_t spread = 2);

}  // namespace tv::estimators
