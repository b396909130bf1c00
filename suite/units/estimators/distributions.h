// Distributions of a block of samples: its moments and range, its histogram, the normal, sine (arcsine) and
// chi-square laws fitted to it by its mean and deviation, how far the histogram lies from each, and its entropy.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

// Moments about the mean with the 1/n normalisation. Skewness and excess kurtosis are 0 for a block without spread.
struct Moments {
    std::size_t count = 0;
    double mean = 0;
    double variance = 0;
    double deviation = 0;
    double skewness = 0;
    double kurtosis = 0;  // excess: 0 for the normal law
    double min = 0, max = 0;
    double peak = 0;  // the largest distance from the mean
};
// None for an empty block or one holding a value that is not finite.
std::optional<Moments> MomentsOf(std::span<const double> x);

// Counts in equal bins of `width`, bin j centred on (first + j) * width, from the bin holding the smallest value to
// the one holding the largest.
struct Histogram {
    double width = 1;
    long long first = 0;
    std::vector<double> counts;
    double total = 0;

    double Centre(std::size_t j) const { return (static_cast<double>(first) + static_cast<double>(j)) * width; }
    double LowerEdge(std::size_t j) const { return Centre(j) - width / 2; }
};
// The histogram of a block whose moments are known. When more than `maxBins` bins of `width` would be needed, the
// width grows by a whole factor until they fit. None for a width that is not positive and finite, or an empty block.
std::optional<Histogram> MakeHistogram(std::span<const double> x, const Moments& moments, double width,
                                       std::size_t maxBins);

// The fitted laws. Each takes the block's mean and deviation; the chi-square law with k degrees of freedom is shifted
// and scaled so that its mean and deviation are the block's.
enum class Law { Normal, Harmonic, ChiSquare };
struct Fit {
    Law law = Law::Normal;
    double mean = 0, deviation = 0;
    double dof = 1;
    // The probability of a value at or below x. Without spread, a step at the mean.
    double Cdf(double x) const;
};

double NormalCdf(double z);
// The distribution of A sin(phase) for a phase spread evenly: 0 below -A, 1 above A.
double ArcsineCdf(double x, double amplitude);
// The chi-square law with k degrees of freedom, k > 0: the regularised lower incomplete gamma P(k/2, x/2).
double ChiSquareCdf(double x, double k);

// The law's probability of each bin of the histogram.
std::vector<double> BinProbabilities(const Fit& fit, const Histogram& histogram);
// The largest difference between the histogram's cumulative share and the law's, over the bins' edges: 0 for a
// perfect fit, up to 1.
double CumulativeDistance(const Fit& fit, const Histogram& histogram);

// The differential entropy in nats estimated from the histogram: -sum p ln(p / width).
double Entropy(const Histogram& histogram);
// The entropy coefficient exp(entropy) / (2 deviation): about 2.07 for the normal law, 1.73 for the uniform, 1.11
// for a sine. 0 without spread.
double EntropyCoefficient(double entropy, double deviation);

}  // namespace tv::estimators
