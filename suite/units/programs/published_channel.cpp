// The computed channels' share: reading a channel on another channel's sample grid, and publishing one's own.
#include "suite/units/programs/published_channel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv::units {
namespace {

// Times within this fraction of a sample of a grid point lie on it.
constexpr double kSlack = 1e-6;

}  // namespace

SampleStatus SampleChannel(server::Channel& channel, std::span<const double> times, std::span<float> out,
                           std::int64_t nowMs) {
    if (times.empty()) return SampleStatus::Ok;
    const double rate = channel.Spec().rate;
    const double newest = channel.Time(nowMs);
    if (newest < 0 || (times.back() - newest) * rate > kSlack) return SampleStatus::NotYet;

    // The channel's samples lie at newest - j / rate: read from the one at or before the first time to the one at
    // or after the last.
    const auto jEnd = static_cast<std::int64_t>(std::floor((newest - times.back()) * rate + kSlack));
    const auto jBegin = static_cast<std::int64_t>(std::ceil((newest - times.front()) * rate - kSlack));
    const std::int64_t count = jBegin - jEnd + 1;
    if (count > server::kHistoryLength) return SampleStatus::TooOld;
    thread_local std::vector<float> samples;
    samples.resize(static_cast<std::size_t>(count));
    const std::int32_t read =
        channel.Read(0, newest - static_cast<double>(jEnd) / rate, static_cast<std::int32_t>(count), samples, nowMs);
    if (read == server::kNotYet) return SampleStatus::NotYet;
    if (read != server::kReadOk) return SampleStatus::TooOld;

    const double first = newest - static_cast<double>(jBegin) / rate;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double u = (times[i] - first) * rate;
        const auto at = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(u + kSlack)), 0, count - 1);
        const double fraction = u - static_cast<double>(at);
        const auto k = static_cast<std::size_t>(at);
        if (fraction <= kSlack || at + 1 >= count) {
            out[i] = samples[k];
        } else {
            out[i] = static_cast<float>(samples[k] + fraction * (static_cast<double>(samples[k + 1]) - samples[k]));
        }
    }
    return SampleStatus::Ok;
}

bool PublishedChannel::Create(const PublishedSpec& spec, double origin) {
    Remove();
    if (session_.InitVirtualChannels(1) != server::kReadOk) return false;
    // The server keeps the rate as a float; the grid follows it so that every write lands on its own samples.
    const auto rate = static_cast<float>(spec.rate);
    if (session_.CreateVirtualChannel(0, spec.name, spec.unit, rate, spec.maxLevel, spec.minLevel, spec.reference) !=
        server::kReadOk)
        return false;
    session_.VirtualChannelId(0, &id_);
    spec_ = spec;
    spec_.rate = rate;
    origin_ = origin;
    started_ = false;
    return true;
}

void PublishedChannel::Remove() {
    session_.RemoveVirtualChannels();
    id_ = 0;
}

void PublishedChannel::PublishUntil(double limit, const Fill& fill, const std::stop_token& stop) {
    if (!Exists() || !std::isfinite(limit)) return;
    const auto last = static_cast<std::int64_t>(std::floor((limit - origin_) * spec_.rate + kSlack));
    if (!started_) {
        next_ = last;
        started_ = true;
    }
    if (last < next_) return;
    const std::int64_t backlog = std::max<std::int64_t>(1, std::llround(kMaxBacklogSeconds * spec_.rate));
    if (last - next_ + 1 > backlog) next_ = last - backlog + 1;
    while (next_ <= last && !stop.stop_requested()) {
        const std::int64_t n = std::min(kBlock, last - next_ + 1);
        times_.resize(static_cast<std::size_t>(n));
        values_.resize(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            times_[static_cast<std::size_t>(i)] = TimeOf(next_ + i);
        const SampleStatus status = fill(times_, values_);
        if (status == SampleStatus::NotYet) return;
        // Inputs whose history no longer reaches this far: the block is passed over.
        if (status == SampleStatus::Ok) session_.WriteVirtualData(0, times_.back(), values_);
        next_ += n;
    }
}

}  // namespace tv::units
