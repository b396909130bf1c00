// The seismic detectors' choice of a channel on an axis pin: the channel that a channel text names in the list the
// host pushed, and axes that follow their channels by server id when the server's list moves.
#pragma once

#include "components/channels/common/server_client.h"
#include "components/detectors/common/channel_slot.h"

#include <algorithm>
#include <span>

namespace jov::detectors {

// The position in the list, and the server id, of the first channel that a text names; -1 and 0 when it names
// none in that list.
struct ChannelChoice {
    std::int32_t position = -1;
    std::int32_t id = 0;
};

inline ChannelChoice ChooseChannel(const QString& text, const std::vector<ChannelRecord>& channels) {
    const std::vector<jov::channels::ParsedChannel> parsed = jov::channels::ParseChannelText(text, channels);
    if (parsed.empty() || channels.empty() || parsed.front().id == 0) return {};
    const std::optional<std::int32_t> position = jov::channels::LastPositionById(channels, parsed.front().id);
    return position ? ChannelChoice{*position, parsed.front().id} : ChannelChoice{};
}

// Each position whose id is known moves to where that id stands now in the server's list: -1 once it is gone, which
// holds the reading until it is back.
inline void FollowChannels(tv::CDOstrel& server, std::span<std::int32_t> positions, std::span<const std::int32_t> ids) {
    for (std::size_t i = 0; i < std::min(positions.size(), ids.size()); ++i)
        if (ids[i] != 0) positions[i] = FindChannelById(server, ids[i]);
}

}  // namespace jov::detectors
