// The base of the meter programs: the newest samples every tenth of a second, turned into one reading.
#include "suite/units/programs/meter_program.h"

#include <algorithm>
#include <cmath>

namespace tv::units {
namespace {

enum Parameter : std::int32_t { kFirstChannel = 0, kSecondChannel = 1 };

// The published channel's samples a second.
constexpr double kPublishedRate = 10;

}  // namespace

// Code 2 also gets 1 s blocks; its longer average comes from ReadingsAveraged.
double MeterProgram::BlockSeconds(std::int32_t averaging) {
    return averaging == 0 || averaging == kNoAveraging ? 0.1 : 1.0;
}

std::size_t MeterProgram::ReadingsAveraged(std::int32_t averaging) {
    return averaging == 0 || averaging == 1 || averaging == kNoAveraging ? 1 : 100;
}

double MeterProgram::Average(const UnitParameters&, std::span<const double> readings) const {
    double sum = 0;
    for (double r : readings)
        sum += r;
    // No readings give 0 instead of a division by zero.
    return readings.empty() ? 0 : sum / static_cast<double>(readings.size());
}

void MeterProgram::Compute(const UnitParameters& p, UnitOutput& output, std::stop_token stop) {
    server::Server& server = server::Server::Instance();
    std::vector<std::shared_ptr<server::Channel>> channels;
    for (int i = 0; i < setup_.channels; ++i) {
        const std::int32_t at = p.Integer(i == 0 ? kFirstChannel : kSecondChannel, 0);
        channels.push_back(server.ChannelAt(at));
        if (channels.back() == nullptr) {
            // A missing channel also withdraws the published one, whereas unequal rates below
            // merely end the pass.
            published_.Remove();
            return;
        }
    }
    const double rate = channels.front()->Spec().rate;
    for (const auto& c : channels)
        if (c->Spec().rate != rate) return;

    const std::int32_t averaging = setup_.averaging == kNoAveraging ? kNoAveraging : p.Integer(setup_.averaging, 0);
    // Readings taken under another averaging code may come from blocks of another length, so they
    // are not averaged with the new ones.
    if (averaging != averaging_) {
        readings_.clear();
        averaging_ = averaging;
    }
    // The clamp is done in double, before the cast, and keeps the block between two samples and
    // the history's length.
    const auto count = static_cast<std::size_t>(std::clamp<double>(std::round(BlockSeconds(averaging) * rate), 2.0,
                                                                   static_cast<double>(server::kHistoryLength)));

    // The newest time all channels have, on the first channel's grid.
    const std::int64_t now = server.NowMs();
    double newest = channels.front()->Time(now);
    for (const auto& c : channels)
        newest = std::min(newest, c->Time(now));
    if (newest < 0 || newest <= lastTime_) return;
    const double first = channels.front()->Time(now);
    // Round down to the first channel's grid, so that a lagging channel isn't asked for a sample
    // it lacks: at 100 Hz, first 2.00 and newest 1.985 give 1.98.
    newest = first - std::ceil((first - newest) * rate - 1e-6) / rate;

    times_.resize(count);
    // Oldest first, ending exactly at newest. The whole block is read anew on each pass, so 1 s
    // blocks a tenth of a second apart overlap.
    for (std::size_t i = 0; i < count; ++i)
        times_[i] = newest - static_cast<double>(count - 1 - i) / rate;
    // Sized before the loop because the blocks hold spans into these vectors, which must not move
    // until Measure is done.
    samples_.resize(channels.size());
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        samples_[i].resize(count);
        if (SampleChannel(*channels[i], times_, samples_[i], now) != SampleStatus::Ok) return;
        blocks.push_back({samples_[i], &channels[i]->Spec(), times_.front()});
    }
    // Set only once all channels were read, so a failed read is tried again, but before Measure,
    // so a block that gives no reading is not.
    lastTime_ = newest;

    const std::optional<double> reading = Measure(p, blocks, rate);
    // A single NaN let into readings_ would spoil the mean until it dropped out, up to a hundred
    // readings later.
    if (!reading || !std::isfinite(*reading)) return;
    readings_.push_back(*reading);
    // Until the list is full the average covers what there is: three readings into a 10 s average,
    // it is the mean of three.
    while (readings_.size() > ReadingsAveraged(averaging))
        readings_.pop_front();
    // Average takes a span, which needs contiguous storage, and a deque has none.
    const std::vector<double> held(readings_.begin(), readings_.end());
    const double value = Average(p, held);
    output.Post(UnitResult::Value(0, static_cast<float>(value)));
    PostMore(p, value, output);
    if (!setup_.prefix.isEmpty()) Publish(p, channels.front()->Spec(), value, stop);
}

void MeterProgram::Publish(const UnitParameters& p, const server::ChannelSpec& measuring, double reading,
                           const std::stop_token& stop) {
    latest_ = reading;
    PublishedSpec spec = ChannelSpec(p);
    spec.name = setup_.prefix + measuring.name;
    spec.rate = kPublishedRate;
    const double now = server::Server::Instance().Time();
    // A new name or unit needs the channel created again; a change in the rest of the spec alone
    // does not reach a channel that already exists.
    if (!published_.Exists() || published_.Spec().name != spec.name || published_.Spec().unit != spec.unit) {
        if (!published_.Create(spec, now)) return;
    }
    published_.PublishUntil(
        now,
        [this](std::span<const double>, std::span<float> out) {
            // Every sample asked for gets the latest reading, so the published channel moves in
            // steps from one reading to the next.
            std::ranges::fill(out, static_cast<float>(latest_));
            return SampleStatus::Ok;
        },
        stop);
}

}  // namespace tv::units
