// A two-level table of atomics: chunks are allocated on demand and kept for the life of the process, so a reader
// never sees one disappear.
#include "platform/window/handle.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tv::handles {
namespace {

constexpr std::uint32_t kFirst = 0x10000;  // keeps handles apart from small numbers such as control ids
constexpr std::uint32_t kChunkBits = 12;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kChunkCount = 1u << 12;

struct Chunk {
    std::array<std::atomic<Window*>, kChunkSize> cells{};
};

struct Table {
    std::array<std::atomic<Chunk*>, kChunkCount> chunks{};
    std::mutex allocation;
    std::uint32_t next = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // never destroyed: windows may retire during static destruction
    return *table;
}

}  // namespace

WindowHandle Allocate(Window* window) {
    Table& table = TheTable();
    std::lock_guard lock(table.allocation);
    const std::uint32_t index = table.next;
    if (index >= kChunkSize * kChunkCount) return 0;
    ++table.next;
    auto& chunkSlot = table.chunks[index >> kChunkBits];
    Chunk* chunk = chunkSlot.load(std::memory_order_relaxed);
    if (chunk == nullptr) {
        chunk = new Chunk;
        chunkSlot.store(chunk, std::memory_order_release);
    }
    chunk->cells[index & (kChunkSize - 1)].store(window, std::memory_order_release);
    return kFirst + index;
}

static std::atomic<Window*>* SlotOf(WindowHandle handle) {
    if (handle < kFirst) return nullptr;
    const std::uint32_t index = handle - kFirst;
    if (index >= kChunkSize * kChunkCount) return nullptr;
    Chunk* chunk = TheTable().chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk == nullptr ? nullptr : &chunk->cells[index & (kChunkSize - 1)];
}

void Retire(WindowHandle handle) {
    if (auto* slot = SlotOf(handle)) slot->store(nullptr, std::memory_order_release);
}

Window* Lookup(WindowHandle handle) {
    auto* slot = SlotOf(handle);
    return slot == nullptr ? nullptr : slot->load(std::memory_order_acquire);
}

}  // namespace tv::handles
