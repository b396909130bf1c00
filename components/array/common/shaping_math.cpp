// The shaping functions over spans: element-wise maps, short recurrences and picking one number out of an array.
#include "components/array/common/shaping_math.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace jov::array {

namespace {

// Taking the shorter length keeps the loops inside both spans, and an empty span gives 0.
std::size_t Common(std::span<const float> x, std::span<float> y) {
    return std::min(x.size(), y.size());
}

}  // namespace

std::size_t Absolute(std::span<const float> x, std::span<float> y) {
    const std::size_t n = Common(x, y);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::fabs(x[i]);
    return n;
}

std::size_t FirstDifference(std::span<const float> x, std::span<float> y) {
    // This test also keeps the unsigned x.size() - 1 below from wrapping round on an empty span.
    if (x.size() < 2) return 0;
    const std::size_t n = std::min(x.size() - 1, y.size());
    // Going upwards, step i reads only x[i] and x[i + 1], which earlier steps have not written, so
    // y may be x.
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x[i + 1] - x[i];
    return n;
}

std::size_t Integrate(std::span<const float> x, std::span<float> y, float dt, bool subtractMean) {
    const std::size_t n = Common(x, y);
    if (n == 0) return 0;
    float previous = x[0];  // kept aside, since y may be x
    y[0] = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        const float current = x[i];
        // For x = {1, 3, 5} and dt = 1 this gives {0, 2, 6}: 0, then (3 + 1) / 2, then (5 + 3) / 2
        // + 2.
        y[i] = (current + previous) * dt * 0.5f + y[i - 1];
        previous = current;
    }
    if (subtractMean) {
        // The sum is kept in double so that a long array does not lose small terms to rounding.
        // After the subtraction the first element is minus the mean and no longer 0.
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += y[i];
        const auto mean = static_cast<float>(sum / static_cast<double>(n));
        for (std::size_t i = 0; i < n; ++i)
            y[i] -= mean;
    }
    return n;
}

std::size_t NormaliseByMaximum(std::span<const float> x, std::span<float> y) {
    const std::size_t n = Common(x, y);
    if (n == 0) return 0;
    // The whole maximum is found before anything is written, as y may be x. A NaN in x[0] stays
    // the maximum, because no comparison with it is true, while a later NaN is passed over. For
    // {-4, -2} the maximum is -2 and the result {2, 1}.
    float m = x[0];
    for (std::size_t i = 1; i < n; ++i)
        if (x[i] > m) m = x[i];
    // The divisor must be told from zero: neither 0, nor a NaN, nor an infinity. Against zero the relative rule gives
    // that answer at any factor below one, so the system's serves.
    if (tv::BeyondTolerance(m, 0.0f)) {
        for (std::size_t i = 0; i < n; ++i)
            y[i] = x[i] / m;
    } else {
        std::copy_n(x.begin(), n, y.begin());
    }
    return n;
}

std::size_t LimitToBand(std::span<const float> x, std::span<float> y, float level, float width, bool toLevel) {
    const std::size_t n = Common(x, y);
    // Level 10 and width 4 give the bounds 12 and 8: 15 becomes 12, or 10 with `toLevel`.
    const float hi = level + width * 0.5f;
    const float lo = level - width * 0.5f;
    for (std::size_t i = 0; i < n; ++i) {
        float v = x[i];
        // A NaN fails both comparisons and is not clipped.
        if (v > hi) v = hi;
        if (v < lo) v = lo;
        if (toLevel) {
            // The test runs on the clipped value, so an element cut to a bound and one that lay on
            // it are treated alike.
            if (tv::WithinTolerance(v, hi)) v = level;
            if (tv::WithinTolerance(v, lo)) v = level;
        }
        y[i] = v;
    }
    return n;
}

std::size_t Decibels(std::span<const float> x, std::span<float> y, float reference, float factor) {
    const std::size_t n = Common(x, y);
    const float scale = 1.0f / reference;
    const auto ln10 = static_cast<float>(std::numbers::ln10);
    const auto toDecimal = static_cast<float>(1.0 / static_cast<double>(ln10));
    for (std::size_t i = 0; i < n; ++i) {
        // A level is capped at its reference: whatever lies above it reads 0 dB.
        const float v = x[i] > reference ? reference : x[i];
        // With reference 10 and factor 20, an element of 1 gives log10(0.1) * 20 = -20. An element
        // of 0 gives an infinity and a negative one NaN, for a positive reference.
        y[i] = std::log(v * scale) * toDecimal * factor;
    }
    return n;
}

ConstantOperation ConstantOperationOf(std::int32_t number) {
    // The range is checked before the cast; 6 needs no case of its own, since the fallback is the
    // logarithm as well.
    return number >= 0 && number <= 5 ? static_cast<ConstantOperation>(number) : ConstantOperation::Logarithm;
}

std::size_t ApplyConstant(std::span<const float> x, std::span<float> y, ConstantOperation operation, float c) {
    const std::size_t n = Common(x, y);
    // Each operation gets its own loop through this helper, so the switch is decided once and not
    // for every element.
    const auto each = [&](auto f) {
        for (std::size_t i = 0; i < n; ++i)
            y[i] = f(x[i]);
    };
    switch (operation) {
        case ConstantOperation::Addition:
            each([c](float v) { return v + c; });
            break;
        case ConstantOperation::Subtraction:
            each([c](float v) { return v - c; });
            break;
        case ConstantOperation::Multiplication:
            each([c](float v) { return v * c; });
            break;
        case ConstantOperation::Division: {
            // A constant of 0 makes the reciprocal infinite: nonzero elements become infinities
            // and zeros NaN.
            const float reciprocal = 1.0f / c;
            each([reciprocal](float v) { return v * reciprocal; });
            break;
        }
        case ConstantOperation::ConstantPower:
            // The two powers differ in which side is the base: with c = 2 and an element of 3,
            // this one gives 8 and ElementPower 9.
            each([c](float v) { return static_cast<float>(std::pow(static_cast<double>(c), static_cast<double>(v))); });
            break;
        case ConstantOperation::ElementPower:
            each([c](float v) { return static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(c))); });
            break;
        case ConstantOperation::Logarithm: {
            // For c = 2 an element of 8 gives 0.903 / 0.301 = 3. A constant of 1 makes the divisor
            // 0.
            const auto base = static_cast<float>(std::log10(static_cast<double>(c)));
            each([base](float v) { return static_cast<float>(std::log10(static_cast<double>(v))) / base; });
            break;
        }
    }
    return n;
}

std::optional<Cut> CutOf(std::int32_t n, std::int32_t size, bool left) {
    // Past these tests n - size lies between 0 and n, so the conversion to an unsigned count is
    // sound. For n = 10 and size = 3, a left cut gives offset 3 and a right cut offset 0, both
    // with 7 elements; size = n keeps none.
    if (size < 0 || n < 0 || size > n) return std::nullopt;
    const auto count = static_cast<std::size_t>(n - size);
    return Cut{left ? static_cast<std::size_t>(size) : 0, count};
}

std::int32_t FirstAtOrAbove(std::span<const float> x, float level) {
    // An empty span, or a level that is NaN, ends in -1.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] >= level) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace jov::array
