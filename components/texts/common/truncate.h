// A float read as an integer the way the platform's conversion does it: truncated toward zero, and the "indefinite"
// integer (the lowest one) for a value that is not a number or lies beyond the 32-bit range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace jov::texts {

constexpr std::int32_t TruncateToInt(double value) {
    constexpr double kLimit = 2147483648.0;  // 2^31
    if (!(value > -kLimit - 1.0 && value < kLimit)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace jov::texts
