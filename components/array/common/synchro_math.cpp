// Level crossings with hysteresis in a float array, and the figures measured from them.
#include "components/array/common/synchro_math.h"

#include <algorithm>
#include <optional>

namespace jov::array {

namespace {

// The first index from `from` on where `beyond` holds.
template <class Beyond>
std::optional<std::size_t> FirstFrom(std::span<const float> p, std::size_t from, Beyond beyond) {
    for (std::size_t i = from; i < p.size(); ++i)
        if (beyond(p[i])) return i;
    return std::nullopt;
}

// The last index before `before` where `beyond` holds.
template <class Beyond>
std::optional<std::size_t> LastBefore(std::span<const float> p, std::size_t before, Beyond beyond) {
    for (std::size_t i = before; i-- > 0;)
        if (beyond(p[i])) return i;
    return std::nullopt;
}

}  // namespace

std::vector<float> MeasureEdges(std::span<const float> p, const EdgeSettings& settings) {
    std::vector<float> results;
    if (p.empty()) return results;
    const std::size_t n = p.size();
    const float up = settings.level + settings.width * 0.5f;
    const float down = settings.level - settings.width * 0.5f;
    const bool rising = settings.edge == Edge::Rising;

    // The front levels: hi lies 0.1 of the range below the maximum, lo 0.1 of (hi - min) above the minimum.
    const auto [minimum, maximum] = std::minmax_element(p.begin(), p.end());
    const float hi = *maximum - 0.1f * (*maximum - *minimum);
    const float lo = *minimum + 0.1f * (hi - *minimum);
    const auto aboveHi = [hi](float x) { return x > hi; };
    const auto belowLo = [lo](float x) { return x < lo; };

    bool above = p[0] > up;
    std::size_t lastRise = n, lastFall = n;
    std::size_t fronts = 0;
    for (std::size_t i = 1; i < n; ++i) {
        bool risingHere = false;
        if (above && p[i] < down) {
            above = false;
        } else if (!above && p[i] > up) {
            above = true;
            risingHere = true;
        } else {
            continue;
        }
        if (risingHere != rising) {
            // The opposite edge ends a pulse that the chosen edge began.
            const std::size_t start = rising ? lastRise : lastFall;
            if (settings.measure == EdgeMeasure::PulseWidth && start != n)
                results.push_back(static_cast<float>(i - start));
        } else {
            ++fronts;
            if (settings.measure == EdgeMeasure::FrontLength) {
                const auto f = rising ? FirstFrom(p, i + 1, aboveHi) : FirstFrom(p, i + 1, belowLo);
                const auto b = rising ? LastBefore(p, i, belowLo) : LastBefore(p, i, aboveHi);
                if (f && b) results.push_back(static_cast<float>(*f - *b));
            }
        }
        (risingHere ? lastRise : lastFall) = i;
    }
    switch (settings.measure) {
        case EdgeMeasure::PulseWidth:
            if (!results.empty()) results = {std::max(-1.0f, *std::max_element(results.begin(), results.end()))};
            break;
        case EdgeMeasure::FrontLength:
            break;
        case EdgeMeasure::FrontCount:
            results = {static_cast<float>(fronts)};
            break;
    }
    return results;
}

}  // namespace jov::array
