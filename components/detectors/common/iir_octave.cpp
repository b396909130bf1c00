// Fractional-octave band design: the nominal centre, the elliptic prototypes and their bilinear transform.
#include "components/detectors/common/iir_octave.h"

#include "components/array/common/iir_filters_impl.h"
#include "components/detectors/common/elliptic.h"
#include "components/detectors/common/nominal_centres.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::detectors {

namespace {

using Complex = std::complex<double>;

constexpr Complex kJ{0, 1};
constexpr double kRippleDb = 0.1;

// 10^p, exact for p >= 0 as the bank's own cycle multipliers are.
double PowerOfTen(int p) {
    double scale = 1;
    for (int i = 0; i < std::abs(p); ++i)
        scale *= 10;
    // Negative powers take one reciprocal of the whole product, so only a single rounding occurs:
    // p = -2 gives 1 / 100.
    return p >= 0 ? scale : 1 / scale;
}

}  // namespace

const std::array<double, 5> HalfBandFactor = {std::numbers::sqrt2, std::pow(2.0, 1.0 / 6), std::pow(2.0, 1.0 / 12),
                                              std::pow(2.0, 1.0 / 24), std::pow(2.0, 1.0 / 48)};

bool EllipticPrototype(int kind, Polynom& numerator, Polynom& denominator, double wp, double ws, double ap, double as) {
    // Written as a negated conjunction so that a NaN argument is refused too.
    if (!(wp > 0 && ws > wp && ap > 0 && as > ap && std::isfinite(ws) && std::isfinite(as))) return false;
    const double ep = std::sqrt(std::pow(10.0, ap / 10) - 1);
    const double es = std::sqrt(std::pow(10.0, as / 10) - 1);
    const double k = wp / ws, k1 = ep / es;
    const double kc = std::sqrt(1 - k * k), k1c = std::sqrt(1 - k1 * k1);
    // Complementary moduli of 1 (in double) mean an order without bound.
    if (!(k1c < 1 && kc > 0)) return false;

    // Adding 1 before the truncation rounds the required order up. For 0.1 dB of ripple, 70 dB of
    // attenuation and ws / wp = sqrt 2, about 7.2 is needed, and the sum of 8.2 gives order 8.
    const double order = EllipK(k) * EllipK(k1c) / (EllipK(kc) * EllipK(k1)) + 1;
    // The negated test also catches NaN and keeps the conversion to int in range.
    if (!(order < kMaxEllipticOrder + 1)) return false;
    const int n = static_cast<int>(order);
    const int pairs = n / 2;
    const auto u = [n](int i) { return (2.0 * i - 1) / n; };

    // The degree equation: the selectivity that this whole order reaches exactly.
    double kp = std::pow(k1c, n);
    for (int i = 1; i <= pairs; ++i)
        kp *= std::pow(Sne(u(i), k1c), 4);
    const double selectivity = std::sqrt(1 - kp * kp);

    Polynom b(1.0);
    for (int i = 1; i <= pairs; ++i) {
        // The zeros lie on the imaginary axis, so -zero * zero is a positive real number and one
        // factor s^2 + w^2 covers the conjugate pair.
        const Complex zero = kJ / (selectivity * Cde(u(i), selectivity));
        b = b * Polynom(-zero * zero, 0.0, 1.0);
    }
    const Complex nu0 = -kJ * Asne(kJ / ep, k1) / static_cast<double>(n);
    Polynom a(1.0);
    for (int i = 1; i <= pairs; ++i) {
        // One quadratic with real coefficients stands for the pole and its conjugate.
        const Complex pole = kJ * Cde(u(i) - kJ * nu0, selectivity);
        a = a * Polynom(std::norm(pole), -2 * pole.real(), 1.0);
    }
    // An odd order has one more pole, on the real axis, with no partner.
    if (n % 2 == 1) a = a * Polynom(-kJ * Sne(kJ * nu0, selectivity), 1.0);

    const Complex gain = b(0.0) / a(0.0);
    // The gain is fixed at s = 0 so that the top of the ripple is 1. For an even order with 0.1 dB
    // of ripple, the value there is about 0.989.
    const double top = n % 2 == 1 ? 1 : 1 / std::sqrt(1 + ep * ep);
    b *= top / gain;
    if (kind == 1) {
        // H(1/s): both reversed, the numerator raised to the denominator's degree.
        const int lift = a.Degree() - b.Degree();
        b.Reverse();
        b = b * Polynom(0.0, 1.0).Power(lift);
        a.Reverse();
    }
    numerator = b;
    denominator = a;
    return true;
}

bool BilinearTransform(Polynom& numerator, Polynom& denominator, double e) {
    // The tangent below would be 0 at e = 0 and grows without bound towards 0.5.
    if (!(e > 0 && e < 0.5)) return false;
    const int n = std::max(numerator.Degree(), denominator.Degree());
    if (n < 0) return false;
    const auto size = static_cast<std::size_t>(n) + 1;
    // p[k][m] = [z^-m] (1 - z^-1)^k (1 + z^-1)^(n-k).
    std::vector<std::vector<double>> p(size, std::vector<double>(size, 0.0));
    p[0][0] = 1;
    // Row 0 holds the binomial coefficients of (1 + z^-1)^n, for n = 4: 1, 4, 6, 4, 1.
    for (std::size_t m = 1; m < size; ++m)
        p[0][m] = p[0][m - 1] * static_cast<double>(n - m + 1) / static_cast<double>(m);
    for (std::size_t k = 1; k < size; ++k) {
        p[k][0] = 1;
        // Each row is the previous one times (1 - z^-1) / (1 + z^-1), solved coefficient by
        // coefficient, so p[k][m - 1] must already be known. For n = 1, the row 1, 1 leads to 1,
        // -1.
        for (std::size_t m = 1; m < size; ++m)
            p[k][m] = p[k - 1][m] - p[k - 1][m - 1] - p[k][m - 1];
    }
    // Substituting s = (1 - z^-1) / (c (1 + z^-1)) with this c puts 1 rad/s exactly on e despite
    // the frequency warping; e = 0.25 gives c = 1. The powers of 1 / c enter through scale.
    const double c = std::tan(std::numbers::pi * e);
    const auto transform = [&](const Polynom& analog) {
        std::vector<Complex> digital(size);
        double scale = 1;
        for (std::size_t k = 0; k < size; ++k, scale /= c)
            for (std::size_t m = 0; m < size; ++m)
                digital[m] += analog[k] * scale * p[k][m];
        return digital;
    };
    std::vector<Complex> b = transform(numerator), a = transform(denominator);
    const Complex a0 = a[0];
    if (a0 == Complex{} || !std::isfinite(std::abs(a0))) return false;
    // Dividing both polynomials by the same number leaves the response unchanged and makes a[0]
    // equal to 1.
    for (std::size_t m = 0; m < size; ++m) {
        b[m] /= a0;
        a[m] /= a0;
    }
    numerator = Polynom(std::move(b));
    denominator = Polynom(std::move(a));
    return true;
}

CIirOctaveDouble::CIirOctaveDouble() = default;
CIirOctaveDouble::~CIirOctaveDouble() = default;

double CIirOctaveDouble::SnapCentre(double f, int fraction) const {
    const double fs = Rate();
    if (!(f > 0) || !(fs > 0)) return 0;
    fraction = std::clamp(fraction, 0, kFractionCount - 1);
    const double g = HalfBandFactor[fraction];
    // A candidate's upper edge may not pass half the rate. For octaves at 48000, centres from
    // about 533 to 16971 are allowed.
    const double low = fs / 90, high = fs / 2 / g;
    if (f < low)
        f = low;
    else if (g * f > fs / 2 - low / g)
        f = (fs / 2 - low / g) / g;

    double first = 0, best = 0;
    // The octave table is scaled by 10^-6, 10^-3, 1 and 10^3, the other tables by every power from
    // 10^-3 to 10^8.
    const int from = fraction == 0 ? -6 : -3, to = fraction == 0 ? 3 : 8, step = fraction == 0 ? 3 : 1;
    for (int p = from; p <= to; p += step) {
        const double scale = PowerOfTen(p);
        for (const double v : NominalCentres[fraction]) {
            const double candidate = v * scale;
            if (candidate < low || candidate > high) continue;
            if (first == 0) first = candidate;
            // The last match wins, so the candidates have to come in rising order for this to be
            // the nearest below. The small margin lets a request for a nominal centre match itself
            // despite rounding.
            if (candidate <= f * (1 + 1e-12)) best = candidate;
        }
    }
    // When every allowed centre lies above the request, the first one is taken.
    return best > 0 ? best : first;
}

bool CIirOctaveDouble::SetOctave(int fraction, double centre) {
    kind_ = kOctaveBandKind;
    fraction_ = static_cast<std::uint8_t>(std::clamp(fraction, 0, kFractionCount - 1));
    frequency_ = SnapCentre(centre, fraction_);
    valid_ = Design();
    return valid_;
}

bool CIirOctaveDouble::DesignHalf(int kind, double edge, std::vector<double>& taps,
                                  std::unique_ptr<array::IirState<double>>& state) {
    // Only the ratio of the edges shapes a prototype: the pass band ends at 1 rad/s, the stop band begins at sqrt 2.
    const bool octave = fraction_ == 0;
    const double wp = octave ? std::numbers::sqrt2 : HalfBandFactor[fraction_];
    // Only the high-pass of fractional bands is designed for 80 dB.
    const double attenuation = octave || kind == 0 ? 70 : 80;
    Polynom b, a;
    if (!EllipticPrototype(kind, b, a, wp, wp * std::numbers::sqrt2, kRippleDb, attenuation)) return false;
    if (!BilinearTransform(b, a, edge)) return false;
    const int order = static_cast<int>(std::max(b.Size(), a.Size())) - 1;
    // The numerator comes first: order 8 gives 18 values, with the denominator starting at index
    // 9.
    taps.assign(2 * static_cast<std::size_t>(order + 1), 0.0);
    for (int k = 0; k <= order; ++k) {
        taps[k] = b[k].real();
        taps[order + 1 + k] = a[k].real();
    }
    state.reset();
    return array::IirState<double>::Make(state, taps.data(), order) == ippStsNoErr;
}

bool CIirOctaveDouble::Design() {
    const double fc = frequency_, fs = Rate();
    if (!(fc > 0) || !(fs > 0)) return false;
    const double g = HalfBandFactor[fraction_];
    // For an octave at 1000 Hz and a rate of 48000, the edges are about 1414 and 707 Hz, or 0.0295
    // and 0.0147 of the rate. The high-pass is not attempted when the low-pass fails.
    const bool low = DesignHalf(0, g * fc / fs, lowTaps_, lowPass_);
    const bool high = low && DesignHalf(1, fc / (fs * g), highTaps_, highPass_);
    return low && high;
}

bool CIirOctaveDouble::Filtration(const double* src, double* dst, int n) {
    if (!valid_ || lowPass_ == nullptr || highPass_ == nullptr) return false;
    return lowPass_->Run(src, dst, n) == ippStsNoErr && highPass_->Run(dst, n) == ippStsNoErr;
}

bool CIirOctaveDouble::Filtration(double* data, int n) {
    if (!valid_ || lowPass_ == nullptr || highPass_ == nullptr) return false;
    return lowPass_->Run(data, n) == ippStsNoErr && highPass_->Run(data, n) == ippStsNoErr;
}

bool CIirOctaveDouble::Reset() {
    if (!valid_) return false;
    if (kind_ != kOctaveBandKind) {
        valid_ = false;
        return false;
    }
    // The centre is snapped again because the allowed range depends on the current rate. If no
    // centre fits, it becomes 0 and Design fails.
    frequency_ = SnapCentre(frequency_, fraction_);
    valid_ = Design();
    return valid_;
}

}  // namespace jov::detectors
