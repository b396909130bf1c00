// Landen's descending sequence of moduli and the elliptic functions computed along it.
#include "components/detectors/common/elliptic.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jov::detectors {

namespace {

using Complex = std::complex<double>;

constexpr double kSmallModulus = 1e-9;
// The sequence falls quadratically; a modulus of 1, or rounded to 1, would never fall at all.
constexpr int kMaxSteps = 64;

double NextModulus(double v) {
    const double t = v / (1 + std::sqrt(1 - v * v));
    return t * t;
}

// v_1 .. v_M from v_0 = k, down to the first that is not above 1e-9.
std::vector<double> LandenModuli(double k) {
    std::vector<double> moduli;
    for (double v = k; v > kSmallModulus && moduli.size() < kMaxSteps;) {
        v = NextModulus(v);
        moduli.push_back(v);
    }
    return moduli;
}

// From the modulus 0, where sn and cd are a sine and a cosine, back up to k.
template <class T>
T Ascend(T w, double k) {
    const std::vector<double> v = LandenModuli(k);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        w = (1 + *it) * w / (1.0 + *it * w * w);
    return w;
}

}  // namespace

double EllipK(double k) {
    if (!(k < 1)) return std::numeric_limits<double>::infinity();
    double K = std::numbers::pi / 2;
    for (double v = k; v > kSmallModulus;) {
        v = NextModulus(v);
        K *= 1 + v;
    }
    return K;
}

double Sne(double u, double k) {
    return Ascend(std::sin(u * std::numbers::pi / 2), k);
}

Complex Sne(Complex u, double k) {
    return Ascend(std::sin(u * (std::numbers::pi / 2)), k);
}

double Cde(double u, double k) {
    return Ascend(std::cos(u * std::numbers::pi / 2), k);
}

Complex Cde(Complex u, double k) {
    return Ascend(std::cos(u * (std::numbers::pi / 2)), k);
}

Complex Asne(Complex w, double k) {
    const std::vector<double> v = LandenModuli(k);
    double previous = k;
    for (const double next : v) {
        w = 2.0 * w / ((1 + next) * (1.0 + std::sqrt(1.0 - previous * previous * w * w)));
        previous = next;
    }
    // asin(w) = -j ln(j w + sqrt(1 - w^2)).
    const Complex j{0, 1};
    const Complex arcsine = -j * std::log(j * w + std::sqrt(1.0 - w * w));
    return 2.0 / std::numbers::pi * arcsine;
}

}  // namespace jov::detectors
