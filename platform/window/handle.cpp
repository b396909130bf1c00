// A two-level table of atomics: chunks are allocated on demand and kept for the life of the process, so a reader
// never sees one disappear.
#include "platform/window/handle.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tv::handles {
namespace {

struct Table {
    std::mutex allocation;
    std::uint32_t next = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // never destroyed: windows may retire during static destruction
    return *table;
}

}  // namespace

// Zero-initialised before any dynamic initialisation, so handles work during static construction too.
std::array<std::atomic<Chunk*>, kChunkCount> chunks{};

WindowHandle Allocate(Window* window) {
    Table& table = TheTable();
    std::lock_guard lock(table.allocation);
    const std::uint32_t index = table.next;
    if (index >= kChunkSize * kChunkCount) return 0;
    ++table.next;
    auto& chunkSlot = chunks[index >> kChunkBits];
    Chunk* chunk = chunkSlot.load(std::memory_order_relaxed);
    if (chunk == nullptr) {
        chunk = new Chunk;
        chunkSlot.store(chunk, std::memory_order_release);
    }
    chunk->cells[index & (kChunkSize - 1)].store(window, std::memory_order_release);
    return kFirst + index;
}

void Retire(WindowHandle handle) {
    const std::uint32_t index = handle - kFirst;
    if (handle < kFirst || index >= kChunkSize * kChunkCount) return;
    if (Chunk* chunk = chunks[index >> kChunkBits].load(std::memory_order_acquire))
        chunk->cells[index & (kChunkSize - 1)].store(nullptr, std::memory_order_release);
}

}  // namespace tv::handles
