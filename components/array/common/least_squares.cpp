// The least-squares fits: the straight line by its normal equations and the transformed models through it.
#include "components/array/common/least_squares.h"

#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace jov::array {

namespace {

// The straight line through the points by its normal equations in double, over x shifted by its minimum so that
// the system stays well conditioned; the intercept is taken back to the unshifted x.
FitCoefficients FitLine(std::span<const float> x, std::span<const float> y, std::span<float> fitted) {
    const std::size_t n = x.size();
    const float lowest = *std::min_element(x.begin(), x.end());
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = x[i] - lowest;

    // m[r][c] = sum of v^(r + c), rhs[r] = sum of y v^r, the powers in single precision.
    double m[2][2] = {};
    double rhs[2] = {};
    for (std::size_t i = 0; i < n; ++i) {
        float power[3] = {1.0f, v[i], v[i] * v[i]};
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c)
                m[r][c] += static_cast<double>(power[r + c]);
            rhs[r] += static_cast<double>(y[i]) * static_cast<double>(power[r]);
        }
    }
    for (int j = 0; j < 2; ++j) {
        const int other = 1 - j;
        if (m[j][j] == 0 && m[other][j] != 0) {
            std::swap(m[j], m[other]);
            std::swap(rhs[j], rhs[other]);
        }
    }
    const double f = m[1][0] / m[0][0];
    m[1][1] -= f * m[0][1];
    rhs[1] -= f * rhs[0];
    const double a1 = rhs[1] / m[1][1];
    const double a0 = (rhs[0] - m[0][1] * a1) / m[0][0];
    for (std::size_t i = 0; i < n; ++i)
        fitted[i] = static_cast<float>(static_cast<double>(v[i]) * a1 + a0);
    const float k = static_cast<float>(a1);
    return {k, fitted[0] - x[0] * k};
}

float Sum(const std::vector<float>& values) {
    Ipp32f sum = 0;
    ippsSum_32f(values.data(), static_cast<int>(values.size()), &sum, ippAlgHintNone);
    return sum;
}

void Reciprocal(std::vector<float>& values) {
    for (float& value : values)
        value = 1.0f / value;
}

}  // namespace

std::optional<FitCoefficients> FitLeastSquares(FitModel model, std::span<const float> x, std::span<const float> y,
                                               std::span<float> fitted) {
    const std::size_t count = std::min({x.size(), y.size(), fitted.size()});
    x = x.first(count);
    y = y.first(count);
    fitted = fitted.first(count);
    if (count == 0) return std::nullopt;
    if (model == FitModel::Linear) return FitLine(x, y, fitted);
    if (model != FitModel::Power && model != FitModel::Exponential && model != FitModel::FractionalLinear &&
        model != FitModel::FractionalRational)
        return std::nullopt;

    // The straight line u = s v + c through the transformed points.
    const int n = static_cast<int>(count);
    std::vector<float> u(y.begin(), y.end());
    std::vector<float> v(x.begin(), x.end());
    if (model == FitModel::Power || model == FitModel::Exponential) {
        ippsLn_32f_I(u.data(), n);
    } else {
        Reciprocal(u);
    }
    if (model == FitModel::Power) ippsLn_32f_I(v.data(), n);
    if (model == FitModel::FractionalRational) Reciprocal(v);

    std::vector<float> work(count);
    const float sumU = Sum(u);
    const float sumV = Sum(v);
    ippsMul_32f(u.data(), v.data(), work.data(), n);
    const float sumUV = Sum(work);
    ippsSqr_32f(v.data(), work.data(), n);
    const float sumVV = Sum(work);
    ippsMulC_32f(v.data(), sumU, work.data(), n);
    const float sumVSumU = Sum(work);
    const float nf = static_cast<float>(n);
    const float s = (nf * sumUV - sumVSumU) / (nf * sumVV - sumV * sumV);
    const float c = (sumU - sumV * s) / nf;
    const auto exp = [](float value) { return static_cast<float>(std::exp(static_cast<double>(value))); };

    FitCoefficients fit;
    std::copy(x.begin(), x.end(), fitted.begin());
    Ipp32f* const out = fitted.data();
    switch (model) {
        case FitModel::Power:  // y = K exp(B ln x)
            fit = {exp(c), s};
            ippsLn_32f_I(out, n);
            ippsMulC_32f_I(fit.b, out, n);
            ippsExp_32f_I(out, n);
            ippsMulC_32f_I(fit.k, out, n);
            break;
        case FitModel::Exponential:  // y = B exp(K x)
            fit = {s, exp(c)};
            ippsMulC_32f_I(fit.k, out, n);
            ippsExp_32f_I(out, n);
            ippsMulC_32f_I(fit.b, out, n);
            break;
        case FitModel::FractionalLinear:  // y = 1 / (K x + B)
            fit = {s, c};
            for (float& value : fitted)
                value = 1.0f / (fit.k * value + fit.b);
            break;
        default:  // FractionalRational, y = x / (K x + B)
            fit = {c, s};
            for (float& value : fitted)
                value = value / (fit.k * value + fit.b);
            break;
    }
    return fit;
}

}  // namespace jov::array
