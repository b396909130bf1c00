// Float to 32-bit integer by truncation toward zero, defined for every input.
#pragma once

#include <cstdint>
#include <limits>

namespace jov::scalar {

// NaN and values outside the 32-bit range give the integer indefinite (-2147483648), as projects have always seen.
inline std::int32_t TruncToInt32(float x) {
    if (!(x > -2147483904.0f && x < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

}  // namespace jov::scalar
