// Window handles: nonzero 32-bit numbers from one process-wide table, never reused, tested for liveness in O(1).
#pragma once

#include <cstdint>

namespace tv {

class Window;

using WindowHandle = std::uint32_t;

namespace handles {

// Gives the window a new handle. Thread-safe.
WindowHandle Allocate(Window* window);
// Retires a handle for good; later look-ups find nothing. Called on the window's own thread.
void Retire(WindowHandle handle);
// The live window behind a handle, or null. Lock-free.
Window* Lookup(WindowHandle handle);

}  // namespace handles

inline bool IsWindow(WindowHandle handle) { return handles::Lookup(handle) != nullptr; }

}  // namespace tv
