// A channel's history: bounded rings of samples at each decimation, fed through one ÷10 stage per level.
#include "suite/server/history.h"

#include <algorithm>
#include <cstring>

namespace tv::server {

// Builds a pyramid of sample rates from one input stream, each level kept in a ring whose slot is
// the absolute sample index modulo kHistoryLength. An append writes level 0 and then hands each
// stage's output to the next stage as input, so a short append reaches only the first levels.
// Readers copy by absolute index and are refused when part of the range is no longer held. Restart
// has to move rings and stages together, because a stage's phase decides which index its next
// output belongs to.
double GroupDelay(int k, double rate) {
    double delay = 0;
    // A stage delays by a fixed number of its own input samples, and those grow tenfold per level:
    // at 251 samples a stage, level 2 lags 251 * (1 + 10) = 2761 level 0 samples.
    for (int level = 1; level <= k; ++level)
        delay += static_cast<double>(DecimationDelay()) * static_cast<double>(DecimationOf(level - 1)) / rate;
    return delay;
}

// Committed at once, so that a channel's memory stays flat however long it runs.
Ring::Ring() : data_(std::make_unique<float[]>(kHistoryLength)) {}

std::int64_t Ring::Begin() const {
    return std::max(start_, end_ - kHistoryLength);
}

void Ring::Restart(std::int64_t index) {
    start_ = end_ = index;
}

void Ring::Append(std::span<const float> samples) {
    // Only the last kHistoryLength samples can stay.
    if (static_cast<std::int64_t>(samples.size()) > kHistoryLength) {
        // The skipped samples still count, so later indices and ring slots stay aligned with the
        // stream.
        end_ += static_cast<std::int64_t>(samples.size()) - kHistoryLength;
        samples = samples.last(static_cast<std::size_t>(kHistoryLength));
    }
    std::size_t done = 0;
    while (done < samples.size()) {
        const std::size_t at = static_cast<std::size_t>(end_ % kHistoryLength);
        // A piece stops at the physical end of the buffer; the next pass goes on at slot 0.
        const std::size_t n = std::min(samples.size() - done, static_cast<std::size_t>(kHistoryLength) - at);
        std::memcpy(data_.get() + at, samples.data() + done, n * sizeof(float));
        done += n;
        end_ += static_cast<std::int64_t>(n);
    }
}

bool Ring::Copy(std::int64_t from, std::span<float> out) const {
    const auto count = static_cast<std::int64_t>(out.size());
    if (from < Begin() || from + count > end_) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t at = static_cast<std::size_t>((from + static_cast<std::int64_t>(done)) % kHistoryLength);
        const std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(kHistoryLength) - at);
        std::memcpy(out.data() + done, data_.get() + at, n * sizeof(float));
        done += n;
    }
    return true;
}

void History::Append(std::span<const float> samples) {
    rings_[0].Append(samples);
    std::span<const float> input = samples;
    for (int k = 1; k < kLevels && !input.empty(); ++k) {
        // Two buffers take turns because `input` still views the one the level before filled;
        // clearing that one would destroy the samples being filtered.
        std::vector<float>& out = scratch_[k % 2];
        out.clear();
        stages_[static_cast<std::size_t>(k - 1)].Push(input, out);
        rings_[static_cast<std::size_t>(k)].Append(out);
        input = out;
    }
}

void History::Restart(std::int64_t index) {
    for (int k = 0; k < kLevels; ++k)
        rings_[static_cast<std::size_t>(k)].Restart(index / DecimationOf(k));
    for (Decimator& stage : stages_)
        stage.Reset();
}

}  // namespace tv::server
