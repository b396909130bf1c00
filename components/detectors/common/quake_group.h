// The table line of one earthquake detector of a group, and the merge of the members' results into the one result
// that the group sends.
#pragma once

#include <limits>
#include <optional>
#include <span>

namespace jov::detectors::quake {

inline constexpr double kNoEnd = 77788.0;  // a date far ahead that stands for "none"
inline constexpr double kOpenEnd = std::numeric_limits<double>::max();

enum EntryState : int { kIdle, kInEvent, kCalculating, kResultReady, kCalculationFailed, kTooShort, kTooLong };

// One detector's line in the library's group table.
struct QuakeGroupEntry {
    bool ready = false;
    bool started = false;
    bool member = false;
    bool sensorOk = false;
    int state = kIdle;
    int eventType = 0;
    float magnitude = 0;
    float distance = 0;
    double startDate = 0, endDate = kNoEnd, pDate = 0, sDate = kNoEnd, originDate = 0;
    float periods[3] = {0, 0, 0};

    bool Counts() const { return member && ready && sensorOk; }
};

// The rank of event types when a group merges them: 4, 3, 2, 1, 5; anything else gives way.
int MergeEventType(int a, int b);

struct QuakeMerge {
    int eventType = 0;
    double pDate = 0, sDate = 0, originDate = 0;
    float magnitude = -1, distance = -1;
    float periods[3] = {0, 0, 0};
};

// The group's result over its members in table order: the ranked type and the earliest P and S dates of all; the
// earliest origin, the largest magnitude, the mean positive distance and the mean positive period of each axis of
// those whose analysis gave a result. Nothing while a member is still in its event or its analysis, or when none
// has finished one.
std::optional<QuakeMerge> MergeGroupResults(std::span<const QuakeGroupEntry* const> members);

}  // namespace jov::detectors::quake
