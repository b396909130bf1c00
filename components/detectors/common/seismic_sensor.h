// What the seismic detectors share about their channels and their group: the choice of an axis's channel and how it
// is followed through a renumbering, and the table through which the instances of one library decide together.
#pragma once

#include "components/channels/common/server_client.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::detectors {

// The wait, in ms, before a detector reads its channels' times again: at its start and whenever the server's times
// jump (the list changed, a device started again, the time began anew), which its control tells by an event. The
// wait runs on the clock as a one-shot window timer; a detector that reads its blocks on a window timer reads none
// meanwhile, and the one with a reader lets the reader go on with the times it has.
inline constexpr std::int64_t kResyncDelay = 100;

// The position of the first listed channel with the id of the text's first name; -1 when there is none.
inline std::int32_t FirstChannelPosition(const QString& text, const std::vector<ChannelRecord>& list) {
    const auto parsed = jov::channels::ParseChannelText(text, list);
    if (parsed.empty() || list.empty()) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == parsed.front().id) return static_cast<std::int32_t>(i);
    return -1;
}

// The axes' channels after the server's list changed: each chosen axis (its id not 0) takes the position where its
// id is now, -1 when the channel is gone.
struct FollowedChannels {
    bool moved = false;    // a position changed
    bool wasGone = false;  // a chosen axis had no channel before
    bool gone = false;     // a chosen axis has none now
};
inline FollowedChannels FollowChannelIds(tv::CDOstrel& server, const std::int32_t (&ids)[3],
                                         std::int32_t (&positions)[3]) {
    FollowedChannels result;
    const std::int32_t count = server.GetChannelCount();
    for (int axis = 0; axis < 3; ++axis) {
        if (ids[axis] == 0) continue;
        std::int32_t position = -1;
        for (std::int32_t i = 0; i < count && position < 0; ++i) {
            std::int32_t id = 0;
            server.GetChannelId(i, id);
            if (id == ids[axis]) position = i;
        }
        result.moved = result.moved || position != positions[axis];
        result.wasGone = result.wasGone || positions[axis] < 0;
        result.gone = result.gone || position < 0;
        positions[axis] = position;
    }
    return result;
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
