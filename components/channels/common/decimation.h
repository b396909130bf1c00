// The decimation factor that the channel readers and analysers take as a text: a power of ten, kept as its decade
// exponent.
#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace jov::channels {

// The exponent's bound either way: the factor is shown as "%d" of an integer, which holds 10^9 and not 10^10.
inline constexpr std::int32_t kMostDecimationExponent = 9;

// The decade exponent of a factor text: k = log10(x) + 0.5 cut toward zero, x being the number the text begins with
// as "%f" reads it, so that 100 and 50 give 2, 30 gives 1 and 1 gives 0. Nothing when the text does not begin with a
// positive number, or names a factor beyond 10^±9; the setters then keep the exponent in use.
std::optional<std::int32_t> DecimationExponent(QStringView text);

// A stored exponent under the setters' bound: one beyond 10^±9, which no setter gives, keeps the exponent in use.
constexpr std::int32_t StoredDecimationExponent(std::int32_t stored, std::int32_t inUse) {
    return stored >= -kMostDecimationExponent && stored <= kMostDecimationExponent ? stored : inUse;
}

}  // namespace jov::channels
