// The base of the programs behind the host's meter services, which measure one item per registered meter.
#include "suite/units/programs/item_meter_program.h"

#include "suite/units/programs/published_channel.h"

#include <algorithm>
#include <cmath>

namespace tv::units {

// Rows and channels are paired by index, and the shorter list ends the loop. The samples are only
// appended here; Serve trims the rows afterwards.
void ItemMeterProgram::Feed(State&, std::span<const std::vector<float>> fresh, std::span<std::vector<float>> rows) {
    for (std::size_t i = 0; i < rows.size() && i < fresh.size(); ++i)
        rows[i].insert(rows[i].end(), fresh[i].begin(), fresh[i].end());
}

void ItemMeterProgram::Compute(const UnitParameters& p, UnitOutput& output, std::stop_token stop) {
    const std::int32_t count = std::clamp(p.ItemCount(), 0, kMaxItems);
    // Shrinking drops the lanes past the new count, so an item that comes back later starts with
    // an empty lane; the lanes that remain keep their blocks.
    lanes_.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // A stop takes effect between items. The items not reached keep their lanes and catch up
        // on the next pass.
        if (stop.stop_requested()) return;
        Serve(Item{p, i}, lanes_[static_cast<std::size_t>(i)], output);
    }
}

void ItemMeterProgram::Serve(const Item& item, Lane& lane, UnitOutput& output) {
    server::Server& server = server::Server::Instance();
    std::vector<std::shared_ptr<server::Channel>> channels;
    std::vector<std::int32_t> ids;
    for (int c = 0; c < channels_; ++c) {
        channels.push_back(server.ChannelAt(item.Int(c, -1)));
        if (channels.back() == nullptr) {
            lane = Lane{};
            return;
        }
        ids.push_back(channels.back()->Id());
    }
    const double rate = channels.front()->Spec().rate;
    for (const auto& c : channels)
        if (c->Spec().rate != rate) {
            lane = Lane{};
            return;
        }
    // At least two samples, however low the rate: 0.1 s at 1000 Hz gives 100, at 5 Hz still 2.
    const auto length = static_cast<std::size_t>(std::max(2.0, std::round(BlockSeconds(item) * rate)));
    const std::int64_t key = RowsKey(item);
    // Rows gathered under other channels, rate, length or key can't be mixed with new ones, so any
    // difference rebuilds the lane. A null state does too, which retries Prepare on each pass.
    if (lane.ids != ids || lane.rate != rate || lane.length != length || lane.key != key || lane.state == nullptr) {
        lane = Lane{ids, rate, length, key, -1, Prepare(item, rate), std::vector<std::vector<float>>(rows_)};
        if (lane.state == nullptr) return;
    }

    // The newest time that every channel has, on the first channel's grid.
    const std::int64_t now = server.NowMs();
    const double first = channels.front()->Time(now);
    double newest = first;
    double start = channels.front()->StartTime();
    for (const auto& c : channels) {
        newest = std::min(newest, c->Time(now));
        start = std::max(start, c->StartTime());
    }
    if (newest < 0) return;
    // Round down to a whole step of the first channel's grid. At 1000 Hz with first 5.000 and
    // newest 4.9985 the lag is 1.5 samples, taken as 2, giving 4.998. The 1e-6 keeps rounding
    // error from turning an exact 2 into 3.
    newest = first - std::ceil((first - newest) * rate - 1e-6) / rate;

    // What is new since the last pass; a lane that fell behind the history starts afresh with the newest block.
    const std::int64_t held = std::min<std::int64_t>(static_cast<std::int64_t>(length), server::kHistoryLength);
    // A negative lastTime marks a lane that has read nothing yet.
    std::int64_t n = lane.lastTime < 0 ? held : std::llround((newest - lane.lastTime) * rate);
    if (n <= 0) return;
    if (n > server::kHistoryLength) {
        lane = Lane{ids, rate, length, key, -1, Prepare(item, rate), std::vector<std::vector<float>>(rows_)};
        n = held;
    }
    // Don't ask for times before the youngest channel began; the 1 counts the sample at the start
    // itself.
    n = std::min<std::int64_t>(n, std::llround((newest - start) * rate) + 1);
    if (n <= 0) return;

    times_.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < times_.size(); ++i)
        times_[i] = newest - static_cast<double>(times_.size() - 1 - i) / rate;
    fresh_.resize(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        fresh_[c].resize(times_.size());
        // Returning before lastTime moves leaves these samples to be asked for again on the next
        // pass.
        if (SampleChannel(*channels[c], times_, fresh_[c], now) != SampleStatus::Ok) return;
    }
    lane.lastTime = newest;
    Feed(*lane.state, fresh_, lane.rows);
    for (std::vector<float>& row : lane.rows)
        if (row.size() > length) row.erase(row.begin(), row.end() - static_cast<std::ptrdiff_t>(length));
    // The first row stands for all of them, so an override of Feed must lengthen every row alike.
    if (lane.rows.front().size() < length) return;

    std::vector<const server::ChannelSpec*> specs;
    specs.reserve(channels.size());
    for (const auto& c : channels)
        specs.push_back(&c->Spec());
    // The block only borrows the lane's rows and the specs, so Measure must not keep it.
    Measure(item, Block{lane.rows, specs, rate, newest}, output);
}

}  // namespace tv::units
