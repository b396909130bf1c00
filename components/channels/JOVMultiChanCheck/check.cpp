// The multichannel check's arithmetic: the channel list's entries, the judging of averaged blocks, flag colours and
// maxima.
#include "components/channels/JOVMultiChanCheck/check.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace jov::channels::multicheck {

QStringList SplitEntries(const QString& list) {
    // Skipped pieces take no position: "a;;b" puts b at index 1, and the threshold, zero and width
    // arrays are matched by that index. Spaces are kept and count in the name match.
    return list.split(u';', Qt::SkipEmptyParts);
}

std::int32_t FindChannel(const QString& text, std::span<const QString> serverNames) {
    // Tested before the search, so a server channel whose own name begins with "-" cannot be
    // matched.
    if (text.startsWith(u'-')) return kOff;
    const auto at = std::find(serverNames.begin(), serverNames.end(), text);
    return at == serverNames.end() ? kNotOnServer : static_cast<std::int32_t>(at - serverNames.begin());
}

float StartMaximum(const Settings& settings) {
    if (!settings.byThreshold) return 0;
    // Starting far beyond ordinary values lets the first judged block replace it.
    return settings.above ? -1e9f : 1e9f;
}

void Evaluate(Entry& entry, std::span<const float> samples, const Settings& settings, std::int64_t now) {
    if (samples.empty()) return;
    if (std::ranges::any_of(samples, [](float x) { return std::isnan(x); })) {
        entry.colour = kNoSignal;
        entry.value = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    const double width = std::fabs(static_cast<double>(entry.width));
    // With zero 2 and width 4, a mean of 5 gives the value 3 in absolute mode and 75 in relative
    // mode.
    const double deviation = mean - entry.zero;
    if (settings.absolute)
        entry.value = static_cast<float>(deviation);
    else
        entry.value = width > 1e-4 ? static_cast<float>(deviation / width * 100) : 0.0f;

    // Strict comparisons keep the time of the first of equal maxima. They are also false for NaN,
    // so NaN never becomes a maximum, which the sort in MaximaOrder relies on.
    bool replace = false;
    if (!settings.byThreshold)
        replace = std::fabs(entry.value) > std::fabs(entry.maximum);
    else if (settings.above)
        replace = entry.value > entry.maximum;
    else
        replace = entry.value < entry.maximum;
    if (replace) {
        entry.maximum = entry.value;
        entry.maximumTime = now;
    }

    // The colour follows the held maximum, not the current value: an entry stays red until its
    // maximum is reset and another block is judged. In relative mode the limit is 100 % and the
    // threshold is not used.
    bool within = true;
    if (!settings.absolute)
        within = std::fabs(entry.maximum) <= 100;
    else if (settings.byThreshold)
        within = settings.above ? !(entry.maximum > entry.threshold) : !(entry.maximum < entry.threshold);
    else
        within = std::fabs(entry.maximum) <= std::fabs(entry.width);
    entry.colour = within ? kWithin : kOutside;
}

std::uint32_t WithQuality(std::uint32_t colour, std::int32_t channel, std::span<const float> flags) {
    if (colour == kNoSignal || channel < 0 || static_cast<std::size_t>(channel) >= flags.size()) return colour;
    const double flag = static_cast<double>(flags[static_cast<std::size_t>(channel)]) + 0.5;
    // Converting NaN or a huge value to int is undefined, so the range is checked before the
    // switch.
    if (!std::isfinite(flag) || std::fabs(flag) >= 3) return colour;
    switch (static_cast<int>(flag)) {
        case 0:
            return kQualityBad;
        case 1:
        case 2:
            return kQualityDoubtful;
        default:
            return colour;
    }
}

std::vector<std::size_t> MaximaOrder(std::span<const Entry> entries) {
    std::vector<std::size_t> order(entries.size());
    // Indices are sorted, not entries, because input arrays address entries by position. Maxima 3,
    // -7, 3 give the order 1, 0, 2.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return std::fabs(entries[a].maximum) > std::fabs(entries[b].maximum);
    });
    return order;
}

QString TimeText(std::int64_t secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1970)
        .toLocalTime()
        .toString(QStringLiteral("HH:mm:ss dd-MM-yyyy"));
}

}  // namespace jov::channels::multicheck
