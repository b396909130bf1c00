// The spectral estimators: window shapes, segment averaging of narrow-band and cross spectra, and band sums.
#include "suite/units/estimators/spectra.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <numeric>

namespace tv::estimators {
namespace {

// Cuts sample streams into half-overlapping segments, windows and transforms them, and averages
// the results into power and cross spectra; further functions lay out fractional-octave bands, sum
// bins into them and give gains by frequency. SegmentPowers does the work for AveragedSpectrum,
// while AveragedCrossSpectrum transforms two channels at once in TakeSegment; both paths share
// Prepare, WindowPower, OneSided and the per-thread transforms. The two averagers keep leftover
// samples and their latest segments between pushes, and rebuild the averages when a push completes
// a segment. The band and gain functions keep no state.
constexpr double kPi = std::numbers::pi;

// A forward transform of one length, its spec made once.
class Fourier {
public:
    explicit Fourier(std::size_t n) : n_(n) {
        // The order is the base-two logarithm of n, which holds only for a power of two: 1024
        // gives 10. UsableLength screens the lengths before they get here.
        const int order = std::countr_zero(n);
        if (ippsFFTInitAlloc_C_32fc(&spec_, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone) != ippStsNoErr)
            spec_ = nullptr;
    }
    ~Fourier() {
        if (spec_ != nullptr) ippsFFTFree_C_32fc(spec_);
    }
    // The object owns the raw spec pointer, so a copy would free it twice.
    Fourier(const Fourier&) = delete;
    Fourier& operator=(const Fourier&) = delete;

    // In place over n values; zeros when no transform could be made.
    void Forward(std::vector<Ipp32fc>& values) const {
        if (spec_ == nullptr || ippsFFTFwd_CToC_32fc_I(values.data(), spec_, nullptr) != ippStsNoErr)
            std::fill(values.begin(), values.end(), Ipp32fc{0, 0});
    }
    std::size_t Length() const { return n_; }

private:
    std::size_t n_;
    IppsFFTSpec_C_32fc* spec_ = nullptr;
};

// The transforms by length, one per thread: the units compute on workers of their own.
const Fourier& FourierOf(std::size_t n) {
    // The unique_ptr keeps each transform at a fixed address, so a reference handed out earlier
    // survives the vector's growth. An entry lives until its thread ends.
    thread_local std::vector<std::unique_ptr<Fourier>> cache;
    for (const auto& f : cache)
        if (f->Length() == n) return *f;
    cache.push_back(std::make_unique<Fourier>(n));
    return *cache.back();
}

double WindowPower(std::span<const float> window) {
    double sum = 0;
    for (float w : window)
        sum += static_cast<double>(w) * w;
    return sum;
}

// The segment without its mean, times the window, as the real or imaginary parts of `values`.
void Prepare(std::span<const float> x, std::span<const float> window, std::vector<Ipp32fc>& values, bool imaginary) {
    // A constant left in would leak through the window into the bins next to 0, so the mean goes
    // first. x must not be empty. Only one part of each value is written, which lets two calls
    // fill one buffer with two channels.
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto v = static_cast<float>((x[i] - mean) * window[i]);
        (imaginary ? values[i].im : values[i].re) = v;
    }
}

// One-sided bins double all but the first and the last.
double OneSided(std::size_t k, std::size_t n) {
    // For a real signal bin n - k mirrors bin k with equal power, so doubling accounts for the
    // half that is not kept. Bins 0 and n/2 are their own mirrors: with n = 8, bins 1 to 3 double
    // and 0 and 4 do not.
    return k == 0 || k == n / 2 ? 1.0 : 2.0;
}

bool UsableLength(std::size_t n) {
    return n >= 4 && std::has_single_bit(n);
}

}  // namespace

std::vector<float> MakeWindow(Window window, std::size_t n) {
    // Starting from ones leaves Rectangular nothing to do, and a code outside the enumeration gets
    // the same flat window.
    std::vector<float> w(n, 1.0f);
    const double length = static_cast<double>(n);
    // a0 - a1 cos x + a2 cos 2x - a3 cos 3x + a4 cos 4x.
    const auto cosines = [&](std::initializer_list<double> a) {
        for (std::size_t i = 0; i < n; ++i) {
            // Dividing by n and not n - 1 makes the window periodic: Hann with n = 4 gives 0, 0.5,
            // 1, 0.5, and the next period would start at 0 again.
            const double x = 2 * kPi * static_cast<double>(i) / length;
            double v = 0, sign = 1;
            int k = 0;
            for (double ak : a) {
                v += sign * ak * std::cos(k++ * x);
                sign = -sign;
            }
            w[i] = static_cast<float>(v);
        }
    };
    switch (window) {
        case Window::Rectangular:
            break;
        case Window::Hann:
            cosines({0.5, 0.5});
            break;
        case Window::Hamming:
            cosines({0.54, 0.46});
            break;
        case Window::Blackman:
            cosines({7938.0 / 18608, 9240.0 / 18608, 1430.0 / 18608});
            break;
        case Window::BlackmanStandard:
            cosines({0.42, 0.5, 0.08});
            break;
        case Window::Bartlett:
            // A triangle from 0 up to 1 at n/2: n = 4 gives 0, 0.5, 1, 0.5.
            for (std::size_t i = 0; i < n; ++i)
                w[i] = static_cast<float>(1 - std::abs(2.0 * static_cast<double>(i) / length - 1));
            break;
        case Window::Hanning:
            for (std::size_t i = 0; i < n; ++i)
                w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i + 1) / (length + 1)));
            break;
        case Window::Kaiser: {
            constexpr double beta = 8.6;
            for (std::size_t i = 0; i < n; ++i) {
                // r runs from -1 at the first sample through 0 at n/2, where the window is 1. The
                // max below keeps rounding from putting a negative number under the root.
                const double r = 2.0 * static_cast<double>(i) / length - 1;
                w[i] = static_cast<float>(std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) /
                                          std::cyl_bessel_i(0.0, beta));
            }
            break;
        }
        case Window::RifeVincent4:
            for (std::size_t i = 0; i < n; ++i)
                w[i] = static_cast<float>(std::pow(std::sin(kPi * static_cast<double>(i) / length), 8));
            break;
        case Window::BlackmanHarris3:
            cosines({0.42323, 0.49755, 0.07922});
            break;
        case Window::BlackmanHarris4:
            cosines({0.35875, 0.48829, 0.14128, 0.01168});
            break;
        case Window::Nuttall:
            cosines({0.355768, 0.487396, 0.144232, 0.012604});
            break;
        case Window::BlackmanNuttall:
            cosines({0.3635819, 0.4891775, 0.1365995, 0.0106411});
            break;
        case Window::FlatTop:
            cosines({0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368});
            break;
    }
    return w;
}

void SegmentPowers(std::span<const float> x, std::span<const float> window, std::span<double> out) {
    const std::size_t n = x.size();
    // An unsuitable length or a short output returns with `out` untouched, so a caller must not
    // take its contents as a result.
    if (!UsableLength(n) || window.size() != n || out.size() < n / 2 + 1) return;
    std::vector<Ipp32fc> values(n, Ipp32fc{0, 0});
    Prepare(x, window, values, false);
    FourierOf(n).Forward(values);
    // By Parseval's relation this makes the bins add up to a mean square. For 1, -1, 1, -1 and a
    // rectangular window, bin 2 is 4, the window's power is 4, and 16 / (4 * 4) gives 1.
    const double scale = 1.0 / (static_cast<double>(n) * WindowPower(window));
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double re = values[k].re, im = values[k].im;
        out[k] = OneSided(k, n) * (re * re + im * im) * scale;
    }
}

// segment_ is declared before the vectors and so is set first; the window and bin counts below
// follow the corrected length, not the argument. An unusable length becomes 4, and at least one
// average is kept so that the queue never empties after a segment.
AveragedSpectrum::AveragedSpectrum(std::size_t segment, Window window, std::size_t averages)
    : segment_(UsableLength(segment) ? segment : 4),
      averages_(std::max<std::size_t>(averages, 1)),
      window_(MakeWindow(window, segment_)),
      sum_(segment_ / 2 + 1, 0.0),
      average_(segment_ / 2 + 1, 0.0) {}

void AveragedSpectrum::Reset() {
    pending_.clear();
    spectra_.clear();
    std::fill(sum_.begin(), sum_.end(), 0.0);
    std::fill(average_.begin(), average_.end(), 0.0);
}

void AveragedSpectrum::Push(std::span<const float> samples) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    std::size_t start = 0;
    const std::size_t hop = segment_ / 2;
    // Each turn moves on by half a segment. With segments of 8 and 20 samples pending, they start
    // at 0, 4, 8 and 12, and the last 4 samples stay for the next push.
    while (pending_.size() - start >= segment_) {
        std::vector<double> powers(segment_ / 2 + 1);
        SegmentPowers(std::span(pending_).subspan(start, segment_), window_, powers);
        for (std::size_t k = 0; k < powers.size(); ++k)
            sum_[k] += powers[k];
        spectra_.push_back(std::move(powers));
        if (spectra_.size() > averages_) {
            for (std::size_t k = 0; k < sum_.size(); ++k)
                sum_[k] -= spectra_.front()[k];
            spectra_.pop_front();
        }
        start += hop;
    }
    // No segment was completed, so the previous average stands, and the division by the segment
    // count below cannot meet an empty queue.
    if (start == 0) return;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
    // A sum kept by adding and taking away drifts; the few segments are summed afresh.
    std::fill(sum_.begin(), sum_.end(), 0.0);
    for (const auto& s : spectra_)
        for (std::size_t k = 0; k < sum_.size(); ++k)
            sum_[k] += s[k];
    // Until the queue is full the average is over the segments held so far, not over averages_.
    const double count = static_cast<double>(spectra_.size());
    for (std::size_t k = 0; k < sum_.size(); ++k)
        average_[k] = std::max(sum_[k] / count, 0.0);
}

AveragedCrossSpectrum::AveragedCrossSpectrum(std::size_t segment, Window window, std::size_t averages)
    : segment_(UsableLength(segment) ? segment : 4),
      averages_(std::max<std::size_t>(averages, 1)),
      window_(MakeWindow(window, segment_)),
      s11_(segment_ / 2 + 1, 0.0),
      s22_(segment_ / 2 + 1, 0.0),
      s12_(segment_ / 2 + 1) {}

void AveragedCrossSpectrum::Reset() {
    first_.clear();
    second_.clear();
    segments_.clear();
    std::fill(s11_.begin(), s11_.end(), 0.0);
    std::fill(s22_.begin(), s22_.end(), 0.0);
    std::fill(s12_.begin(), s12_.end(), std::complex<double>());
}

void AveragedCrossSpectrum::Push(std::span<const float> first, std::span<const float> second) {
    // The surplus of the longer channel is dropped, not kept. Both queues therefore have equal
    // lengths and stay aligned, and the loop below need test only the first.
    const std::size_t n = std::min(first.size(), second.size());
    first_.insert(first_.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n));
    second_.insert(second_.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(n));
    bool took = false;
    while (first_.size() >= segment_) {
        TakeSegment();
        took = true;
    }
    if (!took) return;
    // These vectors hold finished averages between pushes, so they are cleared before serving as
    // accumulators and are divided by the count at the end.
    std::fill(s11_.begin(), s11_.end(), 0.0);
    std::fill(s22_.begin(), s22_.end(), 0.0);
    std::fill(s12_.begin(), s12_.end(), std::complex<double>());
    for (const Segment& s : segments_)
        for (std::size_t k = 0; k < s11_.size(); ++k) {
            s11_[k] += s.p11[k];
            s22_[k] += s.p22[k];
            s12_[k] += s.p12[k];
        }
    const double count = static_cast<double>(segments_.size());
    for (std::size_t k = 0; k < s11_.size(); ++k) {
        s11_[k] /= count;
        s22_[k] /= count;
        s12_[k] /= count;
    }
}

// Both segments in one transform, the first as the real part and the second as the imaginary part:
// X1[k] = (Z[k] + conj Z[n-k]) / 2 and X2[k] = (Z[k] - conj Z[n-k]) / 2i.
void AveragedCrossSpectrum::TakeSegment() {
    const std::size_t n = segment_;
    std::vector<Ipp32fc> z(n, Ipp32fc{0, 0});
    Prepare(std::span(first_).first(n), window_, z, false);
    Prepare(std::span(second_).first(n), window_, z, true);
    // The separation relies on both inputs being real, which gives each channel's spectrum
    // conjugate symmetry; one transform then does for two.
    FourierOf(n).Forward(z);
    const double scale = 1.0 / (static_cast<double>(n) * WindowPower(window_));
    Segment s{std::vector<double>(n / 2 + 1), std::vector<double>(n / 2 + 1),
              std::vector<std::complex<double>>(n / 2 + 1)};
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const std::complex<double> a(z[k].re, z[k].im);
        // The remainder turns n back into 0 for k = 0, since bin 0 is its own mirror and z[n] does
        // not exist.
        const std::size_t m = (n - k) % n;
        const std::complex<double> b(z[m].re, -z[m].im);
        const std::complex<double> x1 = (a + b) / 2.0;
        const std::complex<double> x2 = (a - b) / std::complex<double>(0, 2);
        const double f = OneSided(k, n) * scale;
        s.p11[k] = f * std::norm(x1);
        s.p22[k] = f * std::norm(x2);
        // Conjugating the first channel makes the phase that of the second relative to the first,
        // as Transfer needs when it divides by s11_.
        s.p12[k] = f * std::conj(x1) * x2;
    }
    segments_.push_back(std::move(s));
    if (segments_.size() > averages_) segments_.pop_front();
    // Only half a segment goes; the rest is the overlap with the next. This removal also brings
    // the loop in Push to its end.
    const auto hop = static_cast<std::ptrdiff_t>(n / 2);
    first_.erase(first_.begin(), first_.begin() + hop);
    second_.erase(second_.begin(), second_.begin() + hop);
}

std::vector<double> AveragedCrossSpectrum::Coherence() const {
    std::vector<double> c(s11_.size(), 0.0);
    for (std::size_t k = 0; k < c.size(); ++k) {
        const double d = s11_[k] * s22_[k];
        // With a single segment this is 1 wherever both channels have power, whatever the signals,
        // so the figure says something only after averaging several. The limit of 1 takes off
        // rounding excess.
        if (d > 0) c[k] = std::min(std::norm(s12_[k]) / d, 1.0);
    }
    return c;
}

std::vector<std::complex<double>> AveragedCrossSpectrum::Transfer() const {
    std::vector<std::complex<double>> h(s11_.size());
    for (std::size_t k = 0; k < h.size(); ++k)
        if (s11_[k] > 0) h[k] = s12_[k] / s11_[k];
    return h;
}

std::vector<Band> FractionalOctaveBands(int fraction, double lowest, double highest, std::size_t maxBands) {
    std::vector<Band> bands;
    // The negated comparisons also turn away NaN limits.
    if (fraction < 1 || !(highest > 0) || !(highest >= lowest)) return bands;
    const double g = std::pow(10.0, 0.3);
    const bool even = fraction % 2 == 0;
    const double b = fraction;
    // The exponent of G at band x: x / b for odd fractions, (2x + 1) / 2b for even ones, whose centres straddle 1 kHz.
    const auto exponent = [&](double x) { return even ? (2 * x + 1) / (2 * b) : x / b; };
    // The inverse of `exponent`, giving a fractional band index for a frequency.
    const auto indexOf = [&](double f) {
        const double e = std::log(f / 1000) / std::log(g);
        return even ? (e * 2 * b - 1) / 2 : e * b;
    };
    // The floor on `lowest` keeps the logarithm finite for 0 or below. One spare band at each end
    // absorbs rounding, and the test on the exact centre decides.
    const double from = std::floor(indexOf(std::max(lowest, 1e-3))) - 1, to = std::ceil(indexOf(highest)) + 1;
    static constexpr double kPreferred[10] = {1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8};
    for (double x = from; x <= to; ++x) {
        const double centre = 1000 * std::pow(g, exponent(x));
        // The limits apply to exact centres, not nominal ones: the third labelled 20 Hz has its
        // centre at 19.95 Hz, so a `lowest` of 20 leaves it out, while a `highest` of 20000 keeps
        // the one at 19953 Hz. The tolerance saves a centre equal to a limit from rounding.
        if (centre < lowest * (1 - 1e-9) || centre > highest * (1 + 1e-9)) continue;
        Band band;
        band.centre = centre;
        // Half a step either way, so neighbours share an edge: the third at 1000 Hz runs from
        // 891.25 to 1122.02 Hz.
        band.lower = centre * std::pow(g, -1 / (2 * b));
        band.upper = centre * std::pow(g, 1 / (2 * b));
        if (fraction == 1 || fraction == 3) {
            // Thirds step by exactly a tenth of a decade, so the preferred number repeats every ten bands.
            const auto third = static_cast<long long>(fraction == 1 ? 3 * x : x);
            // Division rounded down, since C++ rounds towards zero and would give a negative table
            // index. The octave below 1 kHz has third = -3, decade = -1 and index 7, hence 5 *
            // 1000 / 10 = 500 Hz.
            const long long decade = third >= 0 ? third / 10 : -((-third + 9) / 10);
            band.nominal = kPreferred[third - decade * 10] * 1000 * std::pow(10.0, static_cast<double>(decade));
        } else {
            // The scale is the place value of the third significant digit: a centre of 1029.2 Hz
            // gives 10 and the label 1030.
            const double scale = std::pow(10.0, std::floor(std::log10(centre)) - 2);
            band.nominal = std::round(centre / scale) * scale;
        }
        bands.push_back(band);
    }
    // The bands were added in rising order, so the lowest are at the front.
    if (bands.size() > maxBands)
        bands.erase(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(bands.size() - maxBands));
    return bands;
}

std::vector<double> BandPowers(std::span<const double> bins, double binWidth, std::span<const Band> bands) {
    std::vector<double> powers(bands.size(), 0.0);
    if (!(binWidth > 0) || bins.empty()) return powers;
    const auto last = static_cast<double>(bins.size() - 1);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double lo = bands[i].lower / binWidth, hi = bands[i].upper / binWidth;  // in bins
        // The bins that contain the two edges, held within the spectrum. A band wholly above the
        // last bin gets first > final and a power of 0.
        const double first = std::max(std::floor(lo + 0.5), 0.0), final = std::min(std::floor(hi + 0.5), last);
        double sum = 0;
        for (double k = first; k <= final; ++k) {
            const double from = std::max(k - 0.5, 0.0), to = k + 0.5;
            // For bins 10 Hz wide and a band from 22 to 48 Hz, lo = 2.2 and hi = 4.8: bins 2 and 5
            // give 0.3 each, bins 3 and 4 count whole. Bin 0 is only half as wide, hence the
            // division by its own width.
            const double share = (std::min(hi, to) - std::max(lo, from)) / (to - from);
            if (share > 0) sum += share * bins[static_cast<std::size_t>(k)];
        }
        powers[i] = sum;
    }
    return powers;
}

double WeightingDb(Weighting weighting, double f) {
    if (weighting == Weighting::None) return 0;
    // Stands in for the logarithm of 0 and also catches NaN; as a power factor it is 1e-40. None
    // has already returned, so it stays at 0 dB even at 0 Hz.
    if (!(f > 0)) return -400;
    const double f2 = f * f;
    const double c1 = 20.598997 * 20.598997, c4 = 12194.217 * 12194.217;
    switch (weighting) {
        case Weighting::A: {
            const double r =
                c4 * f2 * f2 /
                ((f2 + c1) * std::sqrt((f2 + 107.65265 * 107.65265) * (f2 + 737.86223 * 737.86223)) * (f2 + c4));
            // r is an amplitude ratio, hence 20 and not 10. The added constant brings the curve to
            // about 0 dB at 1 kHz; for C, r is about 0.9929 there, or -0.06 dB.
            return 20 * std::log10(r) + 2.0;
        }
        case Weighting::B: {
            const double r = c4 * f2 * f / ((f2 + c1) * std::sqrt(f2 + 158.5 * 158.5) * (f2 + c4));
            return 20 * std::log10(r) + 0.17;
        }
        case Weighting::C: {
            const double r = c4 * f2 / ((f2 + c1) * (f2 + c4));
            return 20 * std::log10(r) + 0.06;
        }
        case Weighting::D: {
            const double h = ((1037918.48 - f2) * (1037918.48 - f2) + 1080768.16 * f2) /
                             ((9837328 - f2) * (9837328 - f2) + 11723776 * f2);
            // No offset follows for D, because the divisor already makes r about 1 at 1 kHz.
            const double r = f / 6.8966888496476e-5 * std::sqrt(h / ((f2 + 79919.29) * (f2 + 1345600)));
            return 20 * std::log10(r);
        }
        case Weighting::None:
            break;
    }
    return 0;
}

double WeightingPowerGain(Weighting weighting, double f) {
    return std::pow(10.0, WeightingDb(weighting, f) / 10);
}

double ProcessingPowerGain(int order, double f) {
    if (order == 0) return 1;
    const double w = 2 * kPi * f;
    // Integration divides by w, so 0 Hz would give an infinite factor that spoils a sum over bins.
    // Order -1 at 50 Hz gives 1 / 314.16², about 1.01e-5.
    if (order < 0 && !(w > 0)) return 0;
    return std::pow(w, 2.0 * order);
}

}  // namespace tv::estimators
