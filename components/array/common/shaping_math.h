// One float array shaped into another, element by element or by a short recurrence, and one number picked out of an
// array: plain functions over spans. Each writes min(x, y) elements (one fewer for the difference) and returns how
// many it wrote; x and y may be the same span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace jov::array {

// y[i] = |x[i]|.
std::size_t Absolute(std::span<const float> x, std::span<float> y);

// y[i] = x[i + 1] - x[i]: one element fewer than x, none for fewer than two.
std::size_t FirstDifference(std::span<const float> x, std::span<float> y);

// The trapezoid integral from 0 at the first element with step `dt`, in single precision; with `subtractMean`,
// less its own mean.
std::size_t Integrate(std::span<const float> x, std::span<float> y, float dt, bool subtractMean);

// x divided by its maximum (signed, not the largest magnitude); a copy of x when the maximum is 0 or NaN.
std::size_t NormaliseByMaximum(std::span<const float> x, std::span<float> y);

// x held inside [level - width / 2, level + width / 2]; with `toLevel`, clipped elements and those on a bound become
// the level itself instead of the bound.
std::size_t LimitToBand(std::span<const float> x, std::span<float> y, float level, float width, bool toLevel);

// factor * log10(min(x, reference) / reference), in single precision: a level never reads above 0 dB.
std::size_t Decibels(std::span<const float> x, std::span<float> y, float reference, float factor);

// The operations with a constant, numbered as stored.
enum class ConstantOperation : std::int32_t {
    Addition = 0,
    Subtraction,
    Multiplication,
    Division,       // by the single-precision reciprocal of the constant
    ConstantPower,  // the constant to the power of each element
    ElementPower,   // each element to the power of the constant
    Logarithm,      // the logarithm of each element to the base of the constant
};
// A stored number outside the table is the logarithm.
ConstantOperation ConstantOperationOf(std::int32_t number);
std::size_t ApplyConstant(std::span<const float> x, std::span<float> y, ConstantOperation operation, float constant);

// The part of n elements that a cut of `size` elements keeps: from `size` when the left end is cut, else from 0;
// none when the cut is negative or longer than the array.
struct Cut {
    std::size_t offset;
    std::size_t count;
};
std::optional<Cut> CutOf(std::int32_t n, std::int32_t size, bool left);

// The index of the first element at or above `level` (a NaN never is), or -1.
std::int32_t FirstAtOrAbove(std::span<const float> x, float level);

// A float index truncated toward zero; NaN and values outside 32 bits give the least integer, as the processor's
// conversion does.

}  // namespace jov::array
