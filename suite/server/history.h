// The history of one channel: a bounded ring of samples at each decimation k = 0 .. kLevels-1 (rate / 10^k), fed
// through one ÷10 stage per level. Level k sample m is stamped with the time of level 0 sample m 10^k, the newest
// input it depends on, as a hardware decimator's output is; its content lags by the filters' delay (GroupDelay).
// No locks: the channel that owns a history guards it.
#pragma once

#include "suite/server/decimator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tv::server {

inline constexpr int kLevels = 5;
// Samples held at every decimation, the same for all channels.
inline constexpr std::int64_t kHistoryLength = 1 << 17;

// 10^k.
constexpr std::int64_t DecimationOf(int k) {
    std::int64_t f = 1;
    for (int i = 0; i < k; ++i)
        f *= kDecimationFactor;
    return f;
}

// Seconds by which the content of level k lags its time stamps at the given input rate.
double GroupDelay(int k, double rate);

// A ring of the newest samples of one level; indices count from the level's first sample.
class Ring {
public:
    Ring();
    std::int64_t End() const { return end_; }  // one past the newest index
    std::int64_t Begin() const;                // the oldest index still held
    void Append(std::span<const float> samples);
    // Starts again at `index`, empty.
    void Restart(std::int64_t index);
    // Copies [from, from + out.size()); false, copying nothing, unless all of it is held.
    bool Copy(std::int64_t from, std::span<float> out) const;

private:
    std::unique_ptr<float[]> data_;
    std::int64_t start_ = 0;  // first index since the last restart
    std::int64_t end_ = 0;
};

class History {
public:
    // The number of level 0 samples appended so far (the next index).
    std::int64_t End() const { return rings_[0].End(); }
    const Ring& Level(int k) const { return rings_[static_cast<std::size_t>(k)]; }
    // Appends level 0 samples and every decimated sample they complete.
    void Append(std::span<const float> samples);
    // Starts again at level 0 index `index`, a multiple of 10^(kLevels-1); everything held is dropped.
    void Restart(std::int64_t index);

private:
    std::array<Ring, kLevels> rings_;
    std::array<Decimator, kLevels - 1> stages_;
    std::vector<float> scratch_[2];
};

}  // namespace tv::server
