// The order in which a project's components start and stop: the run entries that the run command builds at every
// start and keeps until the next one, and their sort by load order.
#pragma once

#include "platform/window/handle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tv {

// One component instance that receives the run mode.
struct RunEntry {
    WindowHandle window = 0;
    std::int32_t queue = 20;  // the component's `queue`, read at the start
};

// The run groups (a component's QueOnRun), in the order in which they are asked for resends after a start or a load.
inline constexpr std::array<std::int32_t, 3> kRunGroups{3, 2, 1};

struct RunLists {
    std::vector<RunEntry> components;  // sorted by queue
    std::vector<RunEntry> scripts;     // in table order; they start after the others and stop before them
};

// Ascending by queue with the program's shell sort (gaps n/2, n/4, ... 1, neighbours a gap apart swapped while the
// later queue is strictly smaller). Equal queues keep the order that this sort gives them, which stored projects
// have always run in.
void SortRunEntries(std::vector<RunEntry>& entries);

}  // namespace tv
