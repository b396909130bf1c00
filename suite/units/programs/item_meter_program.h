// What the programs behind the host's meter services share: one program measures for every meter registered with
// its service, each an item of its own (parameter -1 the count, -2 the item that later writes go to). Every tenth of
// a second each item takes the samples of its one or two channels that arrived since its last pass, on one grid of
// times, passes them through the meter's rows (the samples themselves, or what a meter makes of them) and keeps the
// newest block of each row, as long as the item's averaging time. Once the block is full the meter turns it into
// its result for that item.
//
// An item whose channel is missing, or whose channels are of unequal rates, starts afresh and hands out nothing; so
// does one that has fallen behind its channels' history. A pass without new samples hands out nothing.
#pragma once

#include "suite/server/server.h"
#include "suite/units/frame/unit_program.h"

#include <memory>
#include <span>
#include <vector>

namespace tv::units {

class ItemMeterProgram : public UnitProgram {
public:
    static constexpr Clock::Ms kPeriod = 100;
    // Items beyond this count are not served.
    static constexpr std::int32_t kMaxItems = 1024;

    // One item's parameters.
    struct Item {
        const UnitParameters& parameters;
        std::int32_t number;
        double Value(std::int32_t index, double fallback = 0) const {
            return parameters.ItemValue(number, index, fallback);
        }
        std::int32_t Int(std::int32_t index, std::int32_t fallback = 0) const {
            return TruncateToInt32(Value(index, fallback));
        }
    };

    // What a meter keeps for an item between passes besides its blocks.
    struct State {
        virtual ~State() = default;
    };

    struct Block {
        std::span<const std::vector<float>> rows;
        std::span<const server::ChannelSpec* const> channels;
        double rate = 0;
        double time = 0;  // server time of the newest sample
    };

    // `channels` channels at parameters 0 and 1, their samples made into `rows` rows.
    ItemMeterProgram(int channels, int rows) : channels_(channels), rows_(rows) {}

protected:
    // The block's length in seconds for the item's settings.
    virtual double BlockSeconds(const Item& item) const = 0;
    // A number that changes when the item's rows must be made afresh (a filter chosen anew).
    virtual std::int64_t RowsKey(const Item&) const { return 0; }
    // The item's state for a fresh start; null when the item cannot be measured at this rate.
    virtual std::unique_ptr<State> Prepare(const Item&, double /*rate*/) { return std::make_unique<State>(); }
    // Appends the rows' values for the fresh samples of each channel; by default each channel is a row.
    virtual void Feed(State& state, std::span<const std::vector<float>> fresh, std::span<std::vector<float>> rows);
    // The item's result from its full block.
    virtual void Measure(const Item& item, const Block& block, UnitOutput& output) = 0;

private:
    struct Lane {
        std::vector<std::int32_t> ids;
        double rate = 0;
        std::size_t length = 0;
        std::int64_t key = 0;
        double lastTime = -1;
        std::unique_ptr<State> state;
        std::vector<std::vector<float>> rows;
    };

    void OnStarted() override { ComputeEvery(kPeriod); }
    void Compute(const UnitParameters& p, UnitOutput& output, std::stop_token stop) override;
    void Serve(const Item& item, Lane& lane, UnitOutput& output);

    const int channels_;
    const int rows_;
    // The worker's own.
    std::vector<Lane> lanes_;
    std::vector<double> times_;
    std::vector<std::vector<float>> fresh_;
};

}  // namespace tv::units
