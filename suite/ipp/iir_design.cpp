// Low-pass and high-pass IIR designs: analogue Butterworth or Chebyshev poles, mapped by the bilinear transform.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "suite/ipp/checks.h"

namespace {

using Complex = std::complex<double>;

constexpr int kMaxOrder = 12;

enum class Band { kLow, kHigh };

// Poles of the analogue low-pass prototype with its band edge at 1 rad/s, all in the left half-plane.
std::vector<Complex> PrototypePoles(int order, IppsIIRFilterType type, double epsilon) {
    std::vector<Complex> poles;
    const double pi = std::numbers::pi;
    const double spread = type == ippChebyshev1 ? std::asinh(1 / epsilon) / order : 0;
    for (int k = 0; k < order; ++k) {
        const double angle = pi * (2 * k + 1) / (2 * order);
        if (type == ippButterworth)
            poles.push_back({-std::sin(angle), std::cos(angle)});
        else
            poles.push_back({-std::sinh(spread) * std::sin(angle), std::cosh(spread) * std::cos(angle)});
    }
    return poles;
}

// Coefficients of prod (1 - root z^-1), lowest power of z^-1 first.
std::vector<double> FromRoots(const std::vector<Complex>& roots) {
    std::vector<Complex> c{1.0};
    for (const Complex& root : roots) {
        c.push_back(0.0);
        for (std::size_t i = c.size() - 1; i > 0; --i)
            c[i] -= root * c[i - 1];
    }
    std::vector<double> real;
    real.reserve(c.size());
    for (const Complex& value : c)
        real.push_back(value.real());
    return real;
}

// The polynomial's value at z = 1 (sign +1) or z = -1 (sign -1).
double ValueAt(const std::vector<double>& c, double sign) {
    double sum = 0;
    double power = 1;
    for (const double value : c) {
        sum += value * power;
        power *= sign;
    }
    return sum;
}

IppStatus Design(Band band, Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps, IppsIIRFilterType type) {
    if (pTaps == nullptr) return ippStsNullPtrErr;
    if (order < 1 || order > kMaxOrder) return ippStsIIROrderErr;
    if (!(rFreq > 0 && rFreq < 0.5)) return ippStsFilterFrequencyErr;
    if (type != ippButterworth && type != ippChebyshev1) return ippStsBadArgErr;
    if (type == ippChebyshev1 && !(ripple > 0)) return ippStsBadArgErr;
    const double epsilon = type == ippChebyshev1 ? std::sqrt(std::pow(10.0, ripple / 10) - 1) : 0;

    // Pre-warped so that the digital band edge lands on rFreq; the bilinear map is s = (z - 1) / (z + 1).
    const double edge = std::tan(std::numbers::pi * rFreq);
    std::vector<Complex> poles;
    for (const Complex& p : PrototypePoles(order, type, epsilon)) {
        const Complex analogue = band == Band::kLow ? edge * p : edge / p;
        poles.push_back((1.0 + analogue) / (1.0 - analogue));
    }
    const std::vector<Complex> zeros(order, band == Band::kLow ? -1.0 : 1.0);
    std::vector<double> b = FromRoots(zeros);
    const std::vector<double> a = FromRoots(poles);

    // Unit gain where the pass band is flat: at DC for a low-pass, at Nyquist for a high-pass. An even-order
    // Chebyshev filter starts at the bottom of its ripple there.
    const double where = band == Band::kLow ? 1 : -1;
    double target = 1;
    if (type == ippChebyshev1 && order % 2 == 0) target = 1 / std::sqrt(1 + epsilon * epsilon);
    const double gain = target * ValueAt(a, where) / ValueAt(b, where);
    for (int i = 0; i <= order; ++i) {
        pTaps[i] = gain * b[i];
        pTaps[order + 1 + i] = a[i];
    }
    return ippStsNoErr;
}

}  // namespace

IppStatus ippsIIRGenLowpass_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps, IppsIIRFilterType filterType) {
    return Design(Band::kLow, rFreq, ripple, order, pTaps, filterType);
}

IppStatus ippsIIRGenHighpass_64f(Ipp64f rFreq, Ipp64f ripple, int order, Ipp64f* pTaps, IppsIIRFilterType filterType) {
    return Design(Band::kHigh, rFreq, ripple, order, pTaps, filterType);
}
