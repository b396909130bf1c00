// The sensors' onset refinement and date conversion over the server control.
#include "components/detectors/common/sensor_server.h"

#include "components/detectors/common/wavelet_packets.h"

#include "suite/clients/ostrel.h"

#include <QDateTime>

#include <cmath>
#include <numeric>
#include <vector>

namespace jov::detectors {

double LocalOleDate(double secondsSince1970) {
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < 0) return 0;
    const auto whole = static_cast<qint64>(std::floor(secondsSince1970));
    const QDateTime local = QDateTime::fromSecsSinceEpoch(whole, Qt::LocalTime);
    if (!local.isValid()) return 0;
    // The local wall time counted as if it were UTC gives the days of the OLE date.
    const qint64 wall = whole + local.offsetFromUtc();
    constexpr double kEpochDate = 25569.0;  // 1970-01-01
    return kEpochDate + (static_cast<double>(wall) + (secondsSince1970 - static_cast<double>(whole))) / 86400.0;
}

double ServerTimeToDate(tv::CDOstrel& server, double t) {
    // The start counts in whole seconds, as every other date made of a server time does (the server time's texts),
    // so that a detector's event and the server time's text of the same moment agree.
    const double start = server.GetServerStartTime();
    return (start > 0 ? LocalOleDate(std::trunc(start)) : 0) + t / 86400.0;
}

std::optional<double> RefineEventStart(tv::CDOstrel& server, const ChannelSlot& slot) {
    const std::int32_t count = 10 * slot.blockLength;
    if (slot.blockLength <= 0 || !(slot.frequency > 0)) return std::nullopt;
    const tv::ArrayView buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
    if (server.GetData(slot.channel, 0, slot.timing.next, count, buffer) != 0) return std::nullopt;
    // The onset is looked for in the deviation from the noise stretch's mean, in the stretch followed by its mirror
    // image. The transform pads and wraps the stretch periodically: a steady level (a line's pressure), or a level
    // that an event has moved, would otherwise meet the padding and the stretch's start as a jump of its own, which
    // both spoils the noise thresholds and stands out as an onset near the end whatever the samples hold.
    const std::span<const float> samples = buffer.Floats().first(static_cast<std::size_t>(count));
    const auto noise = 8 * static_cast<std::size_t>(slot.blockLength);
    const double level = std::accumulate(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(noise), 0.0) /
                         static_cast<double>(noise);
    std::vector<float> mirrored(2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        mirrored[i] = mirrored[mirrored.size() - 1 - i] = static_cast<float>(samples[i] - level);
    int onset = 0;
    if (!FindWaveletOnset(mirrored, static_cast<int>(noise), onset) || onset >= count) return std::nullopt;
    return slot.timing.next - static_cast<double>(count - onset) / slot.frequency;
}

}  // namespace jov::detectors
