// How the unit services turn stored settings into the numbers that unit parameters take.
#pragma once

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

namespace tv::services {

// A float setting sent as an integer: toward zero, within the 32-bit range (not a number gives 0).
inline std::int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLow = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

// Integers exactly, bools as 0 or 1, floats widened; a text has no number.
template <class... T>
double ToDouble(const std::variant<T...>& value) {
    return std::visit(
        [](const auto& v) -> double {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return 0.0;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? 1.0 : 0.0;
            } else {
                return static_cast<double>(v);
            }
        },
        value);
}

}  // namespace tv::services
