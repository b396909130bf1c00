// Look-ups of the model's tables that would otherwise search the whole table: records by window, identifier and
// GUID, links by the component at either end. Each key keeps its record indexes in ascending order, so a search
// through the index finds what a search through the table in table order finds.
#pragma once

#include "platform/window/handle.h"

#include <QHash>
#include <QUuid>

#include <span>
#include <unordered_map>
#include <vector>

namespace tv {

class IndexList {
public:
    void Insert(int index);
    void Erase(int index);
    std::span<const int> Items() const { return items_; }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<int> items_;
};

struct GuidHash {
    std::size_t operator()(const QUuid& guid) const noexcept { return qHash(guid); }
};

template <class Key, class Hash = std::hash<Key>>
class MultiIndex {
public:
    void Insert(const Key& key, int index) { map_[key].Insert(index); }
    void Erase(const Key& key, int index) {
        auto it = map_.find(key);
        if (it == map_.end()) return;
        it->second.Erase(index);
        if (it->second.Empty()) map_.erase(it);
    }
    std::span<const int> Find(const Key& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? std::span<const int>() : it->second.Items();
    }
    void Clear() { map_.clear(); }

private:
    std::unordered_map<Key, IndexList, Hash> map_;
};

}  // namespace tv
