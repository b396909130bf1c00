// Window handles: nonzero 32-bit numbers from one process-wide table, never reused, tested for liveness in O(1).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tv {

class Window;

using WindowHandle = std::uint32_t;

namespace handles {

inline constexpr std::uint32_t kFirst = 0x10000;  // keeps handles apart from small numbers such as control ids
inline constexpr std::uint32_t kChunkBits = 12;
inline constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
inline constexpr std::uint32_t kChunkCount = 1u << 12;

struct Chunk {
    std::array<std::atomic<Window*>, kChunkSize> cells{};
};

// The table's chunks; a chunk, once there, stays for the life of the process.
extern std::array<std::atomic<Chunk*>, kChunkCount> chunks;

// Gives the window a new handle. Thread-safe.
WindowHandle Allocate(Window* window);
// Retires a handle for good; later look-ups find nothing. Called on the window's own thread.
void Retire(WindowHandle handle);

// The live window behind a handle, or null. Lock-free, and cheap enough for every send.
inline Window* Lookup(WindowHandle handle) {
    const std::uint32_t index = handle - kFirst;
    if (handle < kFirst || index >= kChunkSize * kChunkCount) return nullptr;
    Chunk* chunk = chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk == nullptr ? nullptr : chunk->cells[index & (kChunkSize - 1)].load(std::memory_order_acquire);
}

// The cell that holds a handle's window, or null for a number outside the table. A cell never moves and a handle
// is never reused, so a holder can keep the cell and test the handle's liveness later with one load.
inline const std::atomic<Window*>* Cell(WindowHandle handle) {
    const std::uint32_t index = handle - kFirst;
    if (handle < kFirst || index >= kChunkSize * kChunkCount) return nullptr;
    Chunk* chunk = chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk == nullptr ? nullptr : &chunk->cells[index & (kChunkSize - 1)];
}

}  // namespace handles

inline bool IsWindow(WindowHandle handle) {
    return handles::Lookup(handle) != nullptr;
}

// The liveness of one handle for whoever tests it on every send: the look-up is done once, when it is made.
class LiveHandle {
public:
    LiveHandle() = default;
    explicit LiveHandle(WindowHandle handle) : cell_(handles::Cell(handle)) {}

    bool IsAlive() const { return cell_ != nullptr && cell_->load(std::memory_order_acquire) != nullptr; }

private:
    const std::atomic<Window*>* cell_ = nullptr;
};

}  // namespace tv
