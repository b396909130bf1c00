// Look-ups of the model's tables that would otherwise search the whole table: records by window, identifier and
// GUID, links by the component at either end. Each key keeps its record indexes in ascending order, so a search
// through the index finds what a search through the table in table order finds.
#pragma once

#include "platform/window/handle.h"

#include <QHash>
#include <QUuid>

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace tv {

// The indexes of one key. Nearly every key has one or two, which stay in place; a key with more keeps them in a list
// of its own.
class IndexList {
public:
    void Insert(int index);
    void Erase(int index);
    std::span<const int> Items() const {
        return more_.empty() ? std::span<const int>(inPlace_.data(), static_cast<std::size_t>(count_))
                             : std::span<const int>(more_);
    }
    bool Empty() const { return count_ == 0 && more_.empty(); }

private:
    static constexpr int kInPlace = 2;
    int count_ = 0;  // of inPlace_, while more_ is empty
    std::array<int, kInPlace> inPlace_{};
    std::vector<int> more_;
};

struct GuidHash {
    std::size_t operator()(const QUuid& guid) const noexcept { return qHash(guid); }
};

struct IntegerHash {
    std::size_t operator()(std::uint32_t key) const noexcept {
        // Fibonacci hashing: handles and indexes come in runs, which must not fall into runs of neighbouring slots.
        return static_cast<std::size_t>((std::uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32);
    }
};

// An open-addressed table, linear probing and erasure by backward shift, in one block: a project of thousands of
// records makes no allocation for each of them, and emptying it frees one block rather than thousands of nodes.
template <class Key, class Hash = IntegerHash>
class MultiIndex {
public:
    void Insert(const Key& key, int index) {
        if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
        slots_[Place(key)].Take(key).list.Insert(index);
    }
    void Erase(const Key& key, int index) {
        const std::size_t at = SlotOf(key);
        if (at == kNone) return;
        slots_[at].list.Erase(index);
        if (slots_[at].list.Empty()) Remove(at);
    }
    // The indexes of a key, valid until the next change of the index (any key's: the table moves its slots).
    std::span<const int> Find(const Key& key) const {
        const std::size_t at = SlotOf(key);
        return at == kNone ? std::span<const int>() : slots_[at].list.Items();
    }
    void Clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }
    std::size_t KeyCount() const { return used_; }

private:
    struct Slot {
        Key key{};
        bool used = false;
        IndexList list;

        Slot& Take(const Key& k) {
            key = k;
            used = true;
            return *this;
        }
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kFirstSize = 16;

    std::size_t Home(const Key& key) const { return Hash{}(key) & (slots_.size() - 1); }

    std::size_t SlotOf(const Key& key) const {
        if (slots_.empty()) return kNone;
        for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            if (!slots_[at].used) return kNone;
            if (slots_[at].key == key) return at;
        }
    }

    // The slot of the key, taken when it is new.
    std::size_t Place(const Key& key) {
        for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            if (!slots_[at].used) {
                ++used_;
                return at;
            }
            if (slots_[at].key == key) return at;
        }
    }

    // Empties a slot and moves back the slots after it that probed past it, so that no search stops short.
    void Remove(std::size_t hole) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = (hole + 1) & mask; slots_[at].used; at = (at + 1) & mask) {
            const std::size_t home = Home(slots_[at].key);
            // The slot stays where it is when its home lies cyclically in (hole, at].
            if (((at - home) & mask) < ((at - hole) & mask)) continue;
            slots_[hole] = std::move(slots_[at]);
            hole = at;
        }
        slots_[hole] = Slot{};
        --used_;
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(old.empty() ? kFirstSize : old.size() * 2);
        used_ = 0;
        for (Slot& slot : old)
            if (slot.used) slots_[Place(slot.key)] = std::move(slot);
    }

    std::vector<Slot> slots_;  // a power of two in size, at most three quarters used
    std::size_t used_ = 0;
};

}  // namespace tv
