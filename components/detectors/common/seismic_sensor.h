// What the seismic detectors share about their channels and their group: the choice of an axis's channel, and the
// table through which the instances of one library decide together.
#pragma once

#include "components/channels/common/server_client.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::detectors {

// The position of the first listed channel with the id of the text's first name; -1 when there is none.
inline std::int32_t FirstChannelPosition(const QString& text, const std::vector<ChannelRecord>& list) {
    const auto parsed = jov::channels::ParseChannelText(text, list);
    if (parsed.empty() || list.empty()) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == parsed.front().id) return static_cast<std::int32_t>(i);
    return -1;
}

// The group table of one library: each library is its own shared object, so its instances alone share it. An
// entry stays for ever once made, so that the positions the instances hold remain valid; `Entry` has the flags
// `member` and `ready`.
template <class Entry>
struct GroupTable {
    std::mutex lock;
    std::vector<Entry> entries;

    // Appends the entry of a new instance and gives its position.
    int Join(Entry entry) {
        std::lock_guard guard(lock);
        entries.push_back(std::move(entry));
        return static_cast<int>(entries.size()) - 1;
    }
    // An instance that is gone no longer holds its group back.
    void Leave(int index) {
        std::lock_guard guard(lock);
        if (index < 0 || index >= static_cast<int>(entries.size())) return;
        entries[static_cast<std::size_t>(index)].member = false;
        entries[static_cast<std::size_t>(index)].ready = false;
    }
};

}  // namespace jov::detectors
