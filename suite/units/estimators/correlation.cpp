// The cross-correlation of two channels averaged over segments, normalised or in squared units, and its envelope.
#include "suite/units/estimators/correlation.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numeric>

namespace tv::estimators {
namespace {

// Transforms of one length both ways, unscaled, each set up once per thread and length.
class Transform {
public:
    explicit Transform(std::size_t n) : n_(n) {
        // The order handed to the library is log2 of the length, so `n` must be a power of two: 32
        // gives 5. Neither direction divides, so a forward and an inverse run together scale by n,
        // which Analytic divides out.
        if (ippsFFTInitAlloc_C_32fc(&spec_, std::countr_zero(n), IPP_FFT_NODIV_BY_ANY, ippAlgHintNone) != ippStsNoErr)
            spec_ = nullptr;
    }
    ~Transform() {
        if (spec_ != nullptr) ippsFFTFree_C_32fc(spec_);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    std::size_t Length() const { return n_; }
    // Zeros when no transform could be made.
    void Run(std::vector<Ipp32fc>& values, bool inverse) const {
        const IppStatus status = spec_ == nullptr ? ippStsNullPtrErr
                                 : inverse        ? ippsFFTInv_CToC_32fc_I(values.data(), spec_, nullptr)
                                                  : ippsFFTFwd_CToC_32fc_I(values.data(), spec_, nullptr);
        // Zeroed values add no power to the averages, so a failed run yields no spurious peak.
        if (status != ippStsNoErr) std::fill(values.begin(), values.end(), Ipp32fc{0, 0});
    }

    static const Transform& Of(std::size_t n) {
        // One cache per thread needs no lock. The entries are held by pointer, so a reference
        // handed out earlier stays valid when the vector grows.
        thread_local std::vector<std::unique_ptr<Transform>> cache;
        for (const auto& t : cache)
            if (t->Length() == n) return *t;
        cache.push_back(std::make_unique<Transform>(n));
        return *cache.back();
    }

private:
    std::size_t n_;
    IppsFFTSpec_C_32fc* spec_ = nullptr;
};

std::complex<double> Of(const Ipp32fc& v) {
    return {v.re, v.im};
}

// The power gain of a fourth-order Butterworth stage at f.
double ButterworthGain(double f, double cutoff, bool high) {
    // The exponent is twice the order because this is a power gain: at the cut-off r = 1 and
    // either form gives 1/2. Being real, it weights a cross-spectrum without shifting any lag.
    const double r = std::pow(f / cutoff, 8);
    return high ? r / (1 + r) : 1 / (1 + r);
}

}  // namespace

// A segment that is no power of two, or is below 16, becomes 16 and is not rounded: 100 gives 16,
// not 64. The spectra are sized from `segment_`, which must therefore stay declared ahead of them.
AveragedCorrelation::AveragedCorrelation(std::size_t segment, std::size_t averages)
    : segment_(std::has_single_bit(segment) && segment >= 16 ? segment : 16),
      averages_(std::max<std::size_t>(averages, 1)),
      s11_(segment_ + 1, 0.0),
      s22_(segment_ + 1, 0.0),
      s12_(segment_ + 1, 0.0) {}

// With `taken_` back at 0 the next segment gets weight 1. Samples waiting for a whole segment are
// dropped too, so old and new signal never share one.
void AveragedCorrelation::Reset() {
    taken_ = 0;
    first_.clear();
    second_.clear();
    std::fill(s11_.begin(), s11_.end(), 0.0);
    std::fill(s22_.begin(), s22_.end(), 0.0);
    std::fill(s12_.begin(), s12_.end(), 0.0);
}

void AveragedCorrelation::Push(std::span<const float> first, std::span<const float> second) {
    // The surplus of the longer channel is dropped, not kept for later. Both buffers thus stay
    // equally long and sample-aligned, and the loop below need test only the first.
    const std::size_t n = std::min(first.size(), second.size());
    first_.insert(first_.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n));
    second_.insert(second_.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(n));
    // Segments follow on without overlap; what was taken leaves the front.
    while (first_.size() >= segment_) {
        TakeSegment();
        first_.erase(first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(segment_));
        second_.erase(second_.begin(), second_.begin() + static_cast<std::ptrdiff_t>(segment_));
    }
}

// Each channel in a transform of its own, so that one without fluctuation has no power at all.
void AveragedCorrelation::TakeSegment() {
    const std::size_t m = segment_, l = 2 * m;
    const auto transform = [&](const std::vector<float>& x) {
        // The buffer may hold more than one segment, so the mean covers the first m samples only.
        const double mean =
            std::accumulate(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(m), 0.0) / static_cast<double>(m);
        std::vector<Ipp32fc> z(l, Ipp32fc{0, 0});
        for (std::size_t i = 0; i < m; ++i)
            z[i].re = static_cast<float>(x[i] - mean);
        Transform::Of(l).Run(z, false);
        return z;
    };
    const std::vector<Ipp32fc> a = transform(first_), b = transform(second_);
    // Counted before the weight is taken, so the divisor is at least 1. With `averages_` = 4 the
    // weights run 1, 1/2, 1/3, 1/4 and then stay at 1/4; the first one replaces the zeros
    // entirely.
    ++taken_;
    const double weight = 1.0 / static_cast<double>(std::min(taken_, averages_));
    // The input is real, so the bins above m mirror these as conjugates and need not be kept.
    for (std::size_t k = 0; k <= m; ++k) {
        const std::complex<double> x1 = Of(a[k]), x2 = Of(b[k]);
        s11_[k] += (std::norm(x1) - s11_[k]) * weight;
        s22_[k] += (std::norm(x2) - s22_[k]) * weight;
        // The conjugate sits on the first channel: a second channel late by d samples has its
        // phase turned by -2 pi k d / l, which the inverse transform puts at lag +d.
        s12_[k] += (std::conj(x1) * x2 - s12_[k]) * weight;
    }
}

std::vector<double> AveragedCorrelation::Weights(const CorrelationShaping& shaping) const {
    const std::size_t m = segment_;
    std::vector<double> w(m + 1, 1.0);
    // The padded length 2m sets the spacing: 1024 Hz with m = 512 gives bins 1 Hz apart, the last
    // of them at rate / 2.
    const double binWidth = shaping.rate / static_cast<double>(2 * m);
    const bool high = shaping.highPass > 0 && shaping.highPass < shaping.rate / 2;
    const bool low = shaping.lowPass > 0 && shaping.lowPass < shaping.rate / 2;
    for (std::size_t k = 0; k <= m; ++k) {
        const double f = static_cast<double>(k) * binWidth;
        if (high) w[k] *= ButterworthGain(f, shaping.highPass, true);
        if (low) w[k] *= ButterworthGain(f, shaping.lowPass, false);
    }
    if (shaping.removeLines) {
        // Lines are sought in the unfiltered averages, and one found in either channel removes the
        // bin from both, so numerator and normalisation keep the same bins.
        const std::vector<bool> a = DiscreteLines(s11_), b = DiscreteLines(s22_);
        for (std::size_t k = 0; k <= m; ++k)
            if (a[k] || b[k]) w[k] = 0;
    }
    return w;
}

std::vector<std::complex<double>> AveragedCorrelation::Analytic(std::span<const std::complex<double>> spectrum,
                                                                std::span<const double> weights,
                                                                std::size_t half) const {
    const std::size_t m = segment_, l = 2 * m;
    // Twice the positive frequencies, once 0 and the Nyquist bin, none of the negative ones: the real part is the
    // correlation, the magnitude its envelope.
    std::vector<Ipp32fc> a(l, Ipp32fc{0, 0});
    for (std::size_t k = 0; k <= m; ++k) {
        const std::complex<double> v = spectrum[k] * weights[k] * (k == 0 || k == m ? 1.0 : 2.0);
        a[k] = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
    }
    Transform::Of(l).Run(a, true);
    std::vector<std::complex<double>> out(2 * half);
    for (std::size_t i = 0; i < 2 * half; ++i) {
        const auto lag = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(half);
        // Negative lags lie at the end of the circular result: with l = 32, lag -1 is read at 31.
        const std::size_t at = lag >= 0 ? static_cast<std::size_t>(lag) : l - static_cast<std::size_t>(-lag);
        const auto pairs = static_cast<double>(m - static_cast<std::size_t>(std::abs(lag)));
        out[i] = Of(a[at]) / (static_cast<double>(l) * pairs);
    }
    return out;
}

std::optional<CorrelationFunction> AveragedCorrelation::Function(std::size_t points, const CorrelationShaping& shaping,
                                                                 bool normalised, bool compensate) const {
    if (taken_ == 0) return std::nullopt;
    const std::size_t m = segment_, l = 2 * m;
    // Rounds an odd count down: 7 points give half = 3 and six values, lags -3 to 2.
    const std::size_t half = std::min(points, m) / 2;
    const std::vector<double> w = Weights(shaping);
    // R(0) of a channel: the weighted two-sided spectrum summed, over the m pairs of lag 0.
    const auto power = [&](const std::vector<double>& s) {
        double sum = 0;
        for (std::size_t k = 0; k <= m; ++k)
            sum += s[k] * w[k] * (k == 0 || k == m ? 1.0 : 2.0);
        return sum / (static_cast<double>(l) * static_cast<double>(m));
    };
    const double p1 = power(s11_), p2 = power(s22_);

    CorrelationFunction f;
    f.values.assign(2 * half, 0.0f);
    f.envelope.assign(2 * half, 0.0f);
    const double scale = std::sqrt(p1 * p2);
    // Written as a negation so that NaN is caught along with zero. The zeros are returned before
    // anything is divided by `scale` or `p1`.
    if (!(scale > 0) || !std::isfinite(scale)) {
        f.flat = true;
        return f;
    }
    std::vector<std::complex<double>> r = Analytic(s12_, w, half);
    const double norm = normalised ? 1 / scale : 1.0;
    if (compensate) {
        // The autocorrelation of the first channel reaches the lags k - k0, up to twice as far as the function.
        const std::vector<std::complex<double>> auto11(s11_.begin(), s11_.end());
        const std::vector<std::complex<double>> a = Analytic(auto11, w, std::min(2 * half, m));
        const std::size_t centre = a.size() / 2;
        std::size_t k0 = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (std::abs(r[i].real()) > std::abs(r[k0].real())) k0 = i;
        // The autocorrelation is p1 at lag 0, so subtracting c times it brings the real part at k0
        // to zero, up to rounding.
        const double c = r[k0].real() / p1;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const auto at =
                static_cast<std::ptrdiff_t>(centre) + static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(k0);
            // i - k0 is at least 1 - 2 half, so entry 0 is never read; when 2 half = m that entry
            // is lag -m, which has no pairs. The subtraction is complex, so the envelope loses the
            // peak as well.
            if (at >= 0 && at < static_cast<std::ptrdiff_t>(a.size())) r[i] -= c * a[static_cast<std::size_t>(at)];
        }
    }
    for (std::size_t i = 0; i < r.size(); ++i) {
        f.values[i] = static_cast<float>(r[i].real() * norm);
        f.envelope[i] = static_cast<float>(std::abs(r[i]) * norm);
    }
    return f;
}

std::vector<bool> DiscreteLines(std::span<const double> power, double ratio, std::size_t reach, std::size_t spread) {
    const std::size_t n = power.size();
    std::vector<bool> line(n, false), marked(n, false);
    std::vector<double> around;
    // Bin 0 is never tested as a line itself, but the spread of a line at bin 1 or 2 can still
    // mark it.
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t from = k > reach ? k - reach : 0, to = std::min(n, k + reach + 1);
        // A fresh copy for each bin, since nth_element reorders what it works on. Near the ends
        // the window is cut short: bin 1 with a reach of 16 sees bins 0 to 17.
        around.assign(power.begin() + static_cast<std::ptrdiff_t>(from),
                      power.begin() + static_cast<std::ptrdiff_t>(to));
        const auto mid = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
        std::nth_element(around.begin(), mid, around.end());
        line[k] = power[k] > ratio * *mid && power[k] > 0;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!line[k]) continue;
        // Marks go to a separate array so that they don't spread in turn: a line at 40 with a
        // spread of 2 marks 38 to 42.
        for (std::size_t j = k > spread ? k - spread : 0; j <= std::min(n - 1, k + spread); ++j)
            marked[j] = true;
    }
    return marked;
}

}  // namespace tv::estimators
