// The multichannel oscilloscope's plain rules, apart from the control: which channels a list text selects, how long
// a read may be at a rate, where a block crosses the trigger level, and when two view values count as different.
#pragma once

#include "base/records.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace jov::scope {

inline constexpr int kSlots = 60;

// One selected channel: its name and its position in the component's channel list.
struct Selected {
    QString name;
    std::int32_t position = 0;
};

// Each name of the ";"-separated text (empty ones dropped), in text order, selects every listed channel of exactly
// that name (case counts), in list order; a name given twice selects its channels twice.
std::vector<Selected> SelectChannels(const QString& text, const std::vector<ChannelRecord>& channels);

// The shortest and the longest interval of one read, in seconds, at the rate after decimation `rate` with `held`
// samples in the server's history.
struct IntervalLimits {
    float minimum = 0, maximum = 0;
};
IntervalLimits LimitsFor(std::int32_t held, double rate);
// The interval kept within the limits: lowered to the maximum, then raised to the minimum.
float ClampInterval(float interval, IntervalLimits limits);

// The first j in 1 .. m-1 at which the block rises above the level; none when it does not.
std::optional<std::int32_t> TriggerOffset(std::span<const float> block, std::int32_t m, float level);

// A graph colour from a number of a colour text or of the chart: the 32 bits of its whole part, so that a colour
// given unsigned (up to 4294967295) or signed reads the same; 0 for what is no such number.
std::int32_t ColourFromNumber(double value);

}  // namespace jov::scope
