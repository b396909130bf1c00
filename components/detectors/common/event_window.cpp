// The event window's amplitude, denoising and onset, and the fitting of the STA/LTA detector's windows.
#include "components/detectors/common/event_window.h"

#include "components/detectors/common/wavelet_packets.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace jov::detectors {
namespace {

// ExtractEvent takes a filled event record, writes the channels' amplitude, has DenoiseWavelet
// strip the noise from copies and lets FirstNonZero find the first sample that is left; from that
// index come the onset time and the range to send. The record's own channels stay as they came.
// FitWindowsToBuffer stands apart and turns window lengths in seconds into sample counts that a
// given capacity can hold. FilterBlock works on one block in place and relies on the state its
// filter carries from call to call. Seconds become samples through SamplesOf, which makes 0 of a
// negative product.
constexpr int kExtractionWavelet = 2;  // "db2"
constexpr int kExtractionLevel = 4;

// trunc(x) held to the range 0 .. INT_MAX; 0 for a NaN.
int SamplesOf(double x) {
    return std::max(tv::TruncateToInt32Saturated(x), 0);
}

// Seconds held as a float times a rate, cut to whole samples: a product short of a whole count by no more than the
// float's rounding (a relative 6e-8) is that count. 2.29 s at 100 Hz is 228.99999 as a float product, yet 229.
int WholeSamples(double x) {
    return SamplesOf(x + 1e-6 * std::fabs(x));
}

}  // namespace

int DenoiseWavelet(std::span<const std::span<const float>> sources, std::span<const std::span<float>> destinations,
                   int noiseSamples, int wavelet, int level, std::stop_token stop) {
    if (sources.empty() || destinations.size() < sources.size()) return kDenoiseSetupFailed;
    const std::size_t n = sources.front().size();
    for (std::size_t c = 0; c < sources.size(); ++c)
        if (sources[c].size() != n || destinations[c].size() < n) return kDenoiseSetupFailed;
    if (n == 0 || n > static_cast<std::size_t>(INT_MAX)) return kDenoiseSetupFailed;

    // The transform is set up once, for n samples, and serves all the channels in turn; that is
    // why a source of another length is refused above.
    COncePacketFDWT transform;
    if (transform.Setup(wavelet, level, true, static_cast<int>(n)) < 0) return kDenoiseSetupFailed;
    for (std::size_t c = 0; c < sources.size(); ++c) {
        if (stop.stop_requested()) return kDenoiseSetupFailed;
        // A transform that cannot start afresh would carry the last channel's states into this one.
        if (c > 0 && !transform.Restart()) return kDenoiseSetupFailed;
        if (!transform.Forward(sources[c])) return kDenoiseForwardFailed;
        if (!transform.CalcThresholds(noiseSamples)) return kDenoiseThresholdsFailed;
        if (!transform.ZeroBelowThresholds()) return kDenoiseZeroingFailed;
        if (!transform.InverseWanted() || !transform.Inverse(transform.Level0())) return kDenoiseInverseFailed;
        const std::span<const float> rebuilt = transform.Level0();
        if (rebuilt.size() < n) return kDenoiseInverseFailed;
        // The result is copied out once the channel has been through the whole transform, so a
        // destination may be its own source. A failure on a later channel leaves the earlier
        // destinations already written.
        std::copy_n(rebuilt.begin(), n, destinations[c].begin());
    }
    return kDenoised;
}

// The shortest channel ends the search, so no channel is read past its end, and a `from` beyond
// that end finds nothing.
std::optional<int> FirstNonZero(std::span<const std::span<const float>> channels, int from) {
    if (channels.empty() || from < 0) return std::nullopt;
    std::size_t end = channels.front().size();
    for (std::span<const float> channel : channels)
        end = std::min(end, channel.size());
    for (auto i = static_cast<std::size_t>(from); i < end; ++i)
        for (std::span<const float> channel : channels)
            if (!(channel[i] == 0.0f)) return static_cast<int>(i);
    return std::nullopt;
}

bool FilterBlock(CIirFiltrBandDouble& filter, std::span<float> block, std::vector<double>& scratch) {
    if (block.empty() || block.size() > static_cast<std::size_t>(INT_MAX)) return false;
    scratch.resize(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The whole block is tested and copied before the filter sees a sample, so a block refused
        // here leaves the filter's state untouched.
        if (!std::isfinite(block[i])) return false;
        scratch[i] = block[i];
    }
    if (!filter.Filtration(scratch.data(), static_cast<int>(block.size()))) return false;
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(scratch[i]);
    return true;
}

// Samples 3, 4 and 12 of three channels give sqrt(9 + 16 + 144) = 13. The shortest span sets how
// many values are written; the rest of `out` keeps what it held.
void Amplitude(std::span<const std::span<const float>> channels, std::span<float> out) {
    if (channels.size() == 1) {
        const std::size_t n = std::min(out.size(), channels.front().size());
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::fabs(channels.front()[i]);
        return;
    }
    std::size_t n = out.size();
    for (std::span<const float> channel : channels)
        n = std::min(n, channel.size());
    for (std::size_t i = 0; i < n; ++i) {
        float sum = 0;
        for (std::span<const float> channel : channels)
            sum += channel[i] * channel[i];
        out[i] = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    }
}

int ExtractEvent(StaLtaEvent& event, std::stop_token stop) {
    const int c = event.channels;
    const int n = event.length;
    if ((c != 1 && c != 3) || n <= 0 || event.arrays.size() < static_cast<std::size_t>(c) + 1 || !(event.frequency > 0))
        return kExtractionDenoiseFailed;
    // The spans below are cut to n samples with no further check, so each channel array and the
    // amplitude's must hold that many.
    for (int k = 0; k <= c; ++k)
        if (event.arrays[static_cast<std::size_t>(k)].size() < static_cast<std::size_t>(n))
            return kExtractionDenoiseFailed;

    std::vector<std::span<const float>> sources;
    sources.reserve(static_cast<std::size_t>(c));
    for (int k = 0; k < c; ++k)
        sources.emplace_back(event.arrays[static_cast<std::size_t>(k)].data(), static_cast<std::size_t>(n));
    // The amplitude is taken from the channels before denoising and written first, so it is there
    // even when a later step fails.
    Amplitude(sources, std::span(event.arrays[static_cast<std::size_t>(c)]).first(static_cast<std::size_t>(n)));

    // The trigger start lies about max(3 STA, before) after the window's start; the stretch before its short window
    // is the noise.
    const int m = SamplesOf((std::max(3 * event.staTime, event.timeBefore) - event.staTime) * event.frequency);
    std::vector<std::vector<float>> denoised(static_cast<std::size_t>(c),
                                             std::vector<float>(static_cast<std::size_t>(n)));
    std::vector<std::span<float>> destinations(denoised.begin(), denoised.end());
    if (DenoiseWavelet(sources, destinations, m, kExtractionWavelet, kExtractionLevel, stop) != kDenoised)
        return kExtractionDenoiseFailed;

    const std::vector<std::span<const float>> results(denoised.begin(), denoised.end());
    // The search starts where the noise reference ends. With an STA of 1 s, 2 s before the event
    // and 100 Hz, m is (3 - 1) * 100 = 200, so sample 200 is the earliest possible onset.
    const std::optional<int> onset = FirstNonZero(results, m);
    if (!onset) return kExtractionNoOnset;
    const int i = *onset;
    event.onsetTime = static_cast<double>(static_cast<float>(i) / event.frequency) + event.windowStart;
    event.sendCount = SamplesOf((event.timeAfter + event.timeBefore) * event.frequency);
    // The start is held at sample 0 when the onset lies nearer to it than the time before: at 100
    // Hz with 5 s before, an onset at 450 would start at -50.
    event.sendStart = std::max(i - SamplesOf(event.frequency * event.timeBefore), 0);
    if (static_cast<long long>(event.sendCount) + event.sendStart > n) event.sendCount = n - event.sendStart - 1;
    return kOnsetFound;
}

FittedWindows FitWindowsToBuffer(float staTime, float ltaTime, float timeBefore, float timeAfter, double frequency,
                                 int capacity) {
    FittedWindows w;
    // A capacity of 10000 gives 9500 usable samples and an STA of at most 475. Three STAs thus
    // take no more than about 15 % of the usable part, so shrinking the LTA alone is enough to end
    // the loop below.
    const int usable = SamplesOf(static_cast<float>(capacity) * 0.95f);
    w.sta = std::min(WholeSamples(staTime * frequency), SamplesOf(static_cast<float>(usable) * 0.05f));
    w.lta = WholeSamples(ltaTime * frequency);
    // Each pass takes the next smaller factor of what the last one left.
    float k = 0.95f;
    // With 9500 usable, an STA of 100 and an LTA of 10000, the factor 0.94 leaves about 9400,
    // still too long beside the 300 of three STAs; 0.93 of that, about 8740, fits.
    while (3LL * w.sta + w.lta > usable) {
        k -= 0.01f;
        w.lta = SamplesOf(static_cast<float>(w.lta) * k);
    }
    w.before = WholeSamples(timeBefore * frequency);
    // The stretch after the event is capped beside three STAs first, so that the loop below can
    // succeed by shortening `before` alone. The STA must therefore be final by this point.
    w.after = std::min(WholeSamples(timeAfter * frequency), usable - 3 * w.sta);
    k = 0.96f;
    while (static_cast<long long>(std::max(3 * w.sta, w.before)) + w.after > usable) {
        k -= 0.01f;
        w.before = SamplesOf(static_cast<float>(w.before) * k);
    }
    return w;
}

}  // namespace jov::detectors
