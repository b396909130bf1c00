// The merge of an earthquake detectors' group.
#include "components/detectors/common/quake_group.h"

#include <algorithm>
#include <initializer_list>

namespace jov::detectors::quake {

// Folds a group's table lines into one result in a single pass. MergeGroupResults first checks the
// members' states and may return nothing; otherwise it feeds each member's type through
// MergeEventType, starting from 0, which yields to whatever the first member brings. Running
// minima, a maximum and sums build up in the loop, and the sums become means after it.
int MergeEventType(int a, int b) {
    switch (a) {
        case 4:
            return 4;
        case 3:
            return b == 4 ? 4 : 3;
        case 2:
            return b == 3 || b == 4 ? b : 2;
        case 1:
            return b >= 2 && b <= 4 ? b : 1;
        case 5:
            return b >= 1 && b <= 4 ? b : 5;
        default:
            return b;
    }
}

std::optional<QuakeMerge> MergeGroupResults(std::span<const QuakeGroupEntry* const> members) {
    const auto in = [](const QuakeGroupEntry* e, std::initializer_list<int> states) {
        return std::ranges::find(states, e->state) != states.end();
    };
    if (std::ranges::any_of(members, [&](auto e) { return in(e, {kInEvent, kCalculating}); })) return std::nullopt;
    // A failed calculation counts as finished, so a group whose analyses all failed still merges,
    // with magnitude and distance -1. An empty span stops here.
    if (std::ranges::none_of(members, [&](auto e) { return in(e, {kResultReady, kCalculationFailed}); }))
        return std::nullopt;
    QuakeMerge m;
    double origin = 0;
    float magnitude = 0;
    double distanceSum = 0, periodSum[3] = {0, 0, 0};
    int distances = 0, periodCounts[3] = {0, 0, 0}, done = 0;
    // The first value is taken while the running one is not positive; then only a positive one not above it (and
    // below the ceiling) replaces it.
    const auto earliest = [](double& running, double value, double ceiling) {
        // Values 0, 5, 3, 0 leave running at 0, 5, 3, 3. The ceiling doesn't apply to a value
        // taken while running is not positive.
        if (!(running > 0) || (value > 0 && value <= running && value < ceiling)) running = value;
    };
    for (const QuakeGroupEntry* e : members) {
        m.eventType = MergeEventType(m.eventType, e->eventType);
        earliest(m.pDate, e->pDate, std::numeric_limits<double>::infinity());
        earliest(m.sDate, e->sDate, kOpenEnd);
        // Type and P and S dates above come from members in any state, failed ones included.
        if (e->state != kResultReady) continue;
        ++done;
        earliest(origin, e->originDate, std::numeric_limits<double>::infinity());
        magnitude = std::max(magnitude, e->magnitude);
        // Distances 40, -1 and 60 average to 50: the -1 enters neither sum nor count.
        if (e->distance > 0) {
            distanceSum += e->distance;
            ++distances;
        }
        for (int c = 0; c < 3; ++c)
            if (e->periods[c] > 0) {
                periodSum[c] += e->periods[c];
                ++periodCounts[c];
            }
    }
    m.originDate = done > 0 ? origin : 0;
    m.magnitude = done > 0 ? magnitude : -1;
    m.distance = distances > 0 ? static_cast<float>(distanceSum / distances) : -1;
    for (int c = 0; c < 3; ++c)
        m.periods[c] = periodCounts[c] > 0 ? static_cast<float>(periodSum[c] / periodCounts[c]) : 0;
    return m;
}

}  // namespace jov::detectors::quake
