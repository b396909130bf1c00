// A block's moments, range and histogram, and the normal, arcsine and chi-square laws fitted to it.
#include "suite/units/estimators/distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tv::estimators {
namespace {

// ln Γ(a) for a > 0. std::lgamma also writes the sign to a global, which units computing at once would share; the
// reentrant form keeps it local.
double LogGamma(double a) {
    int sign = 0;
    return ::lgamma_r(a, &sign);
}

// Bin j holds [(j - 1/2) w, (j + 1/2) w).
double BinOf(double x, double width) {
    return std::floor(x / width + 0.5);
}

// The regularised lower incomplete gamma P(a, x) for a > 0, x >= 0: its series below a + 1, else one minus the
// continued fraction of the upper one (modified Lentz).
double LowerGamma(double a, double x) {
    if (x <= 0) return 0;
    const double logPrefix = a * std::log(x) - x - LogGamma(a);
    constexpr int kSteps = 1000;
    constexpr double kEpsilon = 1e-15;
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < kSteps && std::abs(term) > std::abs(sum) * kEpsilon; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::clamp(sum * std::exp(logPrefix), 0.0, 1.0);
    }
    constexpr double kTiny = 1e-300;
    double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
    for (int n = 1; n < kSteps; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        if (std::abs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::abs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1) < kEpsilon) break;
    }
    return std::clamp(1 - std::exp(logPrefix) * h, 0.0, 1.0);
}

}  // namespace

std::optional<Moments> MomentsOf(std::span<const double> x) {
    if (x.empty()) return std::nullopt;
    Moments m;
    m.count = x.size();
    m.min = m.max = x.front();
    double sum = 0;
    for (double v : x) {
        if (!std::isfinite(v)) return std::nullopt;
        sum += v;
        m.min = std::min(m.min, v);
        m.max = std::max(m.max, v);
    }
    const auto n = static_cast<double>(x.size());
    m.mean = sum / n;
    double s2 = 0, s3 = 0, s4 = 0;
    for (double v : x) {
        const double d = v - m.mean, d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    }
    m.variance = s2 / n;
    m.deviation = std::sqrt(m.variance);
    m.peak = std::max(m.max - m.mean, m.mean - m.min);
    // Spread lost in rounding is no spread: a constant's mean may differ from it in the last bit.
    if (m.deviation > 1e-12 * std::max(std::abs(m.mean), std::numeric_limits<double>::min())) {
        m.skewness = s3 / n / (m.variance * m.deviation);
        m.kurtosis = s4 / n / (m.variance * m.variance) - 3;
    } else {
        m.variance = m.deviation = 0;
    }
    return m;
}

std::optional<Histogram> MakeHistogram(std::span<const double> x, const Moments& moments, double width,
                                       std::size_t maxBins) {
    if (x.empty() || maxBins == 0 || !(width > 0) || !std::isfinite(width)) return std::nullopt;
    constexpr double kFarthest = 1e15;  // bins from zero that an index still holds exactly
    const double far = std::max(std::abs(moments.min), std::abs(moments.max));
    if (far / width > kFarthest) return std::nullopt;
    double bins = BinOf(moments.max, width) - BinOf(moments.min, width) + 1;
    while (bins > static_cast<double>(maxBins)) {
        width *= std::ceil(bins / static_cast<double>(maxBins));
        bins = BinOf(moments.max, width) - BinOf(moments.min, width) + 1;
    }
    Histogram h;
    h.width = width;
    h.first = static_cast<long long>(BinOf(moments.min, width));
    h.counts.assign(static_cast<std::size_t>(bins), 0.0);
    for (double v : x) {
        const auto j = static_cast<long long>(BinOf(v, width)) - h.first;
        h.counts[static_cast<std::size_t>(std::clamp<long long>(j, 0, static_cast<long long>(bins) - 1))] += 1;
    }
    h.total = static_cast<double>(x.size());
    return h;
}

double NormalCdf(double z) {
    return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

double ArcsineCdf(double x, double amplitude) {
    if (x <= -amplitude) return 0;
    if (x >= amplitude) return 1;
    return 0.5 + std::asin(x / amplitude) / std::numbers::pi;
}

double ChiSquareCdf(double x, double k) {
    return k > 0 ? LowerGamma(k / 2, x / 2) : 0;
}

double Fit::Cdf(double x) const {
    // Left-continuous, so that a bin [lo, hi) holding the mean takes the whole step.
    if (!(deviation > 0)) return x > mean ? 1 : 0;
    switch (law) {
        case Law::Normal:
            return NormalCdf((x - mean) / deviation);
        case Law::Harmonic:
            return ArcsineCdf(x - mean, std::numbers::sqrt2 * deviation);
        case Law::ChiSquare: {
            const double k = dof > 0 ? dof : 1;
            const double scale = deviation / std::sqrt(2 * k);
            return ChiSquareCdf((x - mean) / scale + k, k);
        }
    }
    return 0;
}

std::vector<double> BinProbabilities(const Fit& fit, const Histogram& histogram) {
    std::vector<double> p(histogram.counts.size());
    double below = fit.Cdf(histogram.LowerEdge(0));
    for (std::size_t j = 0; j < p.size(); ++j) {
        const double upTo = fit.Cdf(histogram.LowerEdge(j) + histogram.width);
        p[j] = std::max(upTo - below, 0.0);
        below = upTo;
    }
    return p;
}

double CumulativeDistance(const Fit& fit, const Histogram& histogram) {
    if (histogram.total <= 0) return 0;
    double distance = fit.Cdf(histogram.LowerEdge(0)), cumulative = 0;
    for (std::size_t j = 0; j < histogram.counts.size(); ++j) {
        cumulative += histogram.counts[j];
        const double edge = histogram.LowerEdge(j) + histogram.width;
        distance = std::max(distance, std::abs(cumulative / histogram.total - fit.Cdf(edge)));
    }
    return distance;
}

double Entropy(const Histogram& histogram) {
    if (histogram.total <= 0) return 0;
    double h = 0;
    for (double c : histogram.counts) {
        if (c <= 0) continue;
        const double p = c / histogram.total;
        h -= p * std::log(p / histogram.width);
    }
    return h;
}

double EntropyCoefficient(double entropy, double deviation) {
    return deviation > 0 ? std::exp(entropy) / (2 * deviation) : 0;
}

}  // namespace tv::estimators
