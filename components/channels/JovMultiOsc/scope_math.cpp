// The multichannel oscilloscope's plain rules.
#include "components/channels/JovMultiOsc/scope_math.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace jov::scope {

// Works out channel selections, read lengths, trigger positions and colours from plain arguments,
// with no state kept between calls. The limits computed from history and rate are meant to be
// passed on to the clamp; the other functions stand alone.
std::vector<Selected> SelectChannels(const QString& text, const std::vector<ChannelRecord>& channels) {
    std::vector<Selected> selected;
    for (const QString& name : text.split(u';', Qt::SkipEmptyParts))
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].name == name) selected.push_back({name, static_cast<std::int32_t>(i)});
    return selected;
}

IntervalLimits LimitsFor(std::int32_t held, double rate) {
    constexpr std::int32_t kLongest = 500000;
    const std::int32_t half = held / 2;
    // Half the history, capped: 40000 held at 10000 Hz gives 20000 samples, or 2 s.
    const std::int32_t h = half <= kLongest ? half : kLongest;
    IntervalLimits limits;
    limits.maximum = static_cast<float>(h / rate);
    limits.minimum = static_cast<float>(10 / rate);
    if (limits.minimum < 0.001f) limits.minimum = 0.001f;
    return limits;
}

float ClampInterval(float interval, IntervalLimits limits) {
    if (interval > limits.maximum) interval = limits.maximum;
    // Coming last, the minimum wins when the limits cross: 10 held at 1000 Hz gives 0.005 and
    // 0.01, hence 0.01.
    if (!(interval >= limits.minimum)) interval = limits.minimum;  // a NaN too
    return interval;
}

std::optional<std::int32_t> TriggerOffset(std::span<const float> block, std::int32_t m, float level) {
    // A negative m must become 0 before the cast, or it would turn into a huge size.
    const auto end = std::min<std::size_t>(block.size(), static_cast<std::size_t>(std::max(0, m)));
    for (std::size_t j = 1; j < end; ++j)
        if (block[j] > level && block[j] > block[j - 1]) return static_cast<std::int32_t>(j);
    return std::nullopt;
}

std::int32_t ColourFromNumber(double value) {
    constexpr double kLowest = -2147483648.0, kPastHighest = 4294967296.0;
    // The negated test also catches NaN, and the range keeps the conversion below defined.
    if (!(value >= kLowest && value < kPastHighest)) return 0;
    // Both 4294967295 and -1 end as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

}  // namespace jov::scope
