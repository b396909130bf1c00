// The parameters and result kinds of the histogram unit as its front-end and its program both number them.
// Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::histogram {

enum Index : std::int32_t {
    kCalcMode = 0,      // 0 volts, 1 converter codes
    kColumnWidth = 1,   // in the abscissa's unit
    kChannel = 2,       // the server channel's id
    kCalcType = 3,      // 0 counts, 1 probability density, 2 probability
    kInterval = 4,      // seconds between results
    kAverageTime = 5,   // seconds of signal in each result
    kNormal = 6,        // nonzero: the fitted normal distribution is sent
    kHarmonic = 7,      // nonzero: the fitted distribution of a sine is sent
    kChiSquare = 8,     // nonzero: the fitted chi-square distribution is sent
    kChiSquareDof = 9,  // the chi-square distribution's degrees of freedom
    kResultFile = 10,   // a text: where the next result is written
    kOn = 255,
    kOff = 127,
};

// Result blocks, each a float array.
enum Kind : std::int32_t {
    kAbscissa = 0,
    kValues = 1,
    kNormalFit = 2,
    kHarmonicFit = 3,
    kChiSquareFit = 4,
    kStatistics = 5,
};

// The statistics block, in this order.
enum Statistic : std::int32_t {
    kMean,
    kDeviation,
    kVariance,
    kSkewness,
    kKurtosis,
    kCrestFactor,
    kScatterField,
    kScatterCentre,
    kNormalDistance,
    kHarmonicDistance,
    kChiSquareDistance,
    kEntropy,
    kEntropyCoefficient,
    kStatisticCount,
};

inline constexpr const char* kProgramName = "Histogram";

}  // namespace tv::units::histogram
