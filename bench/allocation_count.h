// Every allocation of the process is counted, so that a benchmark can show that its loop allocates nothing.
#pragma once

#include <cstdint>

namespace bench {

// Allocations through operator new so far, in this process and every library it loaded.
std::uint64_t AllocationCount();

}  // namespace bench
