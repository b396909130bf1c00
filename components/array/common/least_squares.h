// Least-squares fits of y = f(x) to a pair of arrays: a straight line by its normal equations, and the power,
// exponential and two fractional models by a straight line through transformed values.
#pragma once

#include <optional>
#include <span>

namespace jov::array {

// The models in the order of their stored index.
enum class FitModel {
    Linear,              // y = K x + B
    Power,               // y = K x^B
    Exponential,         // y = B e^(K x)
    FractionalLinear,    // y = 1 / (K x + B)
    FractionalRational,  // y = x / (K x + B)
    Logarithmic,         // named, without a computation
    Hyperbolic,          // named, without a computation
};

struct FitCoefficients {
    float k = 0;
    float b = 0;
};

// Fits `model` to the points (x[i], y[i]) and writes the fitted y of every x into `fitted`; x, y and `fitted` have
// one length, at least 1. Null for the models without a computation. No values are checked: logarithms and
// reciprocals of values they do not suit, or a linear fit over equal x, give NaN or infinities.
std::optional<FitCoefficients> FitLeastSquares(FitModel model, std::span<const float> x, std::span<const float> y,
                                               std::span<float> fitted);

}  // namespace jov::array
