// The measurement server's channel list handed to a component on the rig, as the host pushes it.
#pragma once

#include "tests/support/rig.h"

#include <cstdint>

namespace rig {

// Gives the component the server's first `count` channels (all of them when negative) in the server's order, through
// a client of the server's control.
template <class Client>
void PushServerChannels(Instance& c, Client& server, std::int32_t count = -1) {
    const std::int32_t n = count < 0 ? server.GetChannelCount() : count;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t id = 0;
        server.GetChannelId(i, id);
        c.Call(u"fillChannels", {id, server.GetChannelName(i), server.GetChannelUnit(i), server.GetChannelFrequency(i),
                                 0.1f, server.GetChannelType(i)});
    }
}

}  // namespace rig
