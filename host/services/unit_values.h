// How the unit services turn stored settings into the numbers that unit parameters take. A float setting sent as an
// integer is truncated and held to the 32-bit range, a NaN giving 0 (tv::TruncateToInt32Saturated).
#pragma once

#include <QString>

#include <type_traits>
#include <variant>

namespace tv::services {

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
