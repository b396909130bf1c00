// Following one server channel from a unit program's worker, so that each sample is taken once.
#include "suite/units/programs/channel_follower.h"

#include <algorithm>
#include <cmath>

namespace tv::units {

void ChannelFollower::Bind(std::int32_t id) {
    if (id != id_) Restart();
    id_ = id;
}

std::shared_ptr<server::Channel> ChannelFollower::Channel() const {
    return id_ != 0 ? server::Server::Instance().ChannelById(id_) : nullptr;
}

bool ChannelFollower::ReadNew(std::int64_t most, std::vector<float>& samples) {
    samples.clear();
    const std::shared_ptr<server::Channel> channel = Channel();
    if (channel == nullptr) {
        Restart();
        return false;
    }
    const std::int64_t now = server::Server::Instance().NowMs();
    const double t = channel->Time(now);
    if (t < 0 || (lastTime_ >= 0 && t <= lastTime_)) return false;
    const double rate = channel->Spec().rate;
    most = std::clamp<std::int64_t>(most, 1, server::kHistoryLength);
    std::int64_t n = lastTime_ >= 0 ? static_cast<std::int64_t>(std::floor((t - lastTime_) * rate + 0.5)) : most;
    n = std::clamp<std::int64_t>(n, 1, most);
    // A young channel holds fewer samples than asked for: halve until the read fits.
    for (; n >= 1; n /= 2) {
        samples.resize(static_cast<std::size_t>(n));
        if (channel->Read(0, t, static_cast<std::int32_t>(n), samples, now) == server::kReadOk) break;
    }
    if (n < 1) {
        samples.clear();
        return false;
    }
    for (float& v : samples)
        if (!std::isfinite(v)) v = 0;
    lastTime_ = t;
    return true;
}

}  // namespace tv::units
