// Grading the server's channels: data, time and mains interference.
#include "suite/units/programs/signal_quality.h"

#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv::units {
namespace quality {
namespace {

// Data: up to this share of clipped samples is fair.
constexpr double kFairClipped = 0.01;
// Time: lags up to these are good and fair.
constexpr double kGoodLag = 0.1, kFairLag = 1.0;
// Mains: shares below these are good and fair.
constexpr double kGoodMains = 0.1, kFairMains = 0.5;

// |X(f)|² of the samples at frequency f by Goertzel's recurrence.
double GoertzelPower(std::span<const float> x, double mean, double f, double rate) {
    const double w = 2 * std::numbers::pi * f / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s = (v - mean) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace

Grade JudgeData(std::span<const float> samples, float minLevel, float maxLevel) {
    if (samples.empty()) return kNoData;
    std::size_t clipped = 0;
    for (float v : samples) {
        if (!std::isfinite(v)) return kPoor;
        if (v >= maxLevel || v <= minLevel) ++clipped;
    }
    if (clipped == 0) return kGood;
    return static_cast<double>(clipped) <= kFairClipped * static_cast<double>(samples.size()) ? kFair : kPoor;
}

Grade JudgeSync(double channelTime, double serverTime) {
    if (!(channelTime >= 0)) return kNoData;
    const double lag = serverTime - channelTime;
    return lag <= kGoodLag ? kGood : lag <= kFairLag ? kFair : kPoor;
}

double MainsShare(std::span<const float> samples, double rate) {
    const std::size_t n = samples.size();
    if (n < 2 || !(rate > 0)) return 0;
    double mean = 0;
    for (float v : samples)
        mean += v;
    mean /= static_cast<double>(n);
    double total = 0;
    for (float v : samples)
        total += (v - mean) * (v - mean);
    if (!(total > 0)) return 0;
    // Parseval: a component of |X|² carries 2|X|²/N of the N-sample energy.
    double mains = 0;
    for (int h = 1; h <= 3; ++h) {
        const double f = h * kMainsFrequency;
        if (f >= rate / 2) break;
        mains += 2 * GoertzelPower(samples, mean, f, rate) / static_cast<double>(n);
    }
    return std::min(mains / total, 1.0);
}

Grade JudgeMains(double share) {
    return share < kGoodMains ? kGood : share < kFairMains ? kFair : kPoor;
}

}  // namespace quality

namespace {

const ProgramRegistration<SignalQualityProgram> registration(QString::fromLatin1(SignalQualityProgram::kName));

// The samples since `since` (all the history holds when nothing was seen), up to the channel's time `t`.
std::vector<float> NewSamples(server::Channel& channel, double since, double t, std::int64_t nowMs) {
    const double rate = channel.Spec().rate;
    const double seconds = since < 0 ? SignalQualityProgram::kPeriod / 1000.0 : t - since;
    auto n = static_cast<std::int64_t>(std::floor(seconds * rate + 0.5));
    n = std::min<std::int64_t>(n, server::kHistoryLength);
    std::vector<float> samples;
    // A channel younger than the window holds fewer samples: halve until the read fits.
    for (; n >= 1; n /= 2) {
        samples.resize(static_cast<std::size_t>(n));
        if (channel.Read(0, t, static_cast<std::int32_t>(n), samples, nowMs) == server::kReadOk) return samples;
    }
    return {};
}

}  // namespace

void SignalQualityProgram::Compute(const UnitParameters&, UnitOutput& out, std::stop_token stop) {
    server::Server& server = server::Server::Instance();
    const std::int32_t count = std::min(server.ChannelCount(), kMaxChannels);
    std::vector<float> data(static_cast<std::size_t>(std::max(count, 0)), quality::kNoData);
    std::vector<float> sync = data, mains = data;
    std::map<std::int32_t, double> seen;
    for (std::int32_t i = 0; i < count && !stop.stop_requested(); ++i) {
        const std::shared_ptr<server::Channel> channel = server.ChannelAt(i);
        if (channel == nullptr) continue;
        const std::int64_t now = server.NowMs();
        const double t = channel->Time(now);
        const auto k = static_cast<std::size_t>(i);
        sync[k] = quality::JudgeSync(t, server.Time());
        const auto last = lastTimes_.find(channel->Id());
        const double since = last != lastTimes_.end() ? last->second : -1;
        seen[channel->Id()] = t;
        // Nothing new since the last look is no data, whatever came before.
        if (t < 0 || (since >= 0 && t <= since)) continue;
        const std::vector<float> samples = NewSamples(*channel, since, t, now);
        const server::ChannelSpec& spec = channel->Spec();
        data[k] = quality::JudgeData(samples, spec.minLevel, spec.maxLevel);
        const double share = quality::MainsShare(samples, spec.rate);
        if (!samples.empty() && std::isfinite(share)) mains[k] = quality::JudgeMains(share);
    }
    lastTimes_ = std::move(seen);
    out.Post(UnitResult::Floats(kData, data));
    out.Post(UnitResult::Floats(kSync, sync));
    out.Post(UnitResult::Floats(kMains, mains));
}

}  // namespace tv::units
