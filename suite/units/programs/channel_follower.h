// Follows one server channel from a unit program's worker: each look hands out the samples that arrived since the
// one before, so that a stream is taken once and whole.
#pragma once

#include "suite/server/server.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tv::units {

class ChannelFollower {
public:
    // The channel with this id (0: none); another id starts afresh.
    void Bind(std::int32_t id);
    std::int32_t Id() const { return id_; }
    // The bound channel, or null when there is none or it has gone.
    std::shared_ptr<server::Channel> Channel() const;
    // The next look starts from the newest samples again.
    void Restart() { lastTime_ = -1; }
    // The time of the newest sample taken.
    double LastTime() const { return lastTime_; }

    // The samples since the last look, at most `most` (the first look takes the newest `most`); non-finite ones read
    // as 0. False when none arrived or the channel has gone.
    bool ReadNew(std::int64_t most, std::vector<float>& samples);

private:
    std::int32_t id_ = 0;
    double lastTime_ = -1;
};

}  // namespace tv::units
