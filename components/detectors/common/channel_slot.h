// One server channel that a detector's reader follows block by block: what the server said of it, its block length
// and buffer, and the timing that keeps each block's end time aligned with the server's clock.
#pragma once

#include "platform/automation/array.h"

#include <cstdint>

namespace tv {
class CDOstrel;
}

namespace jov::detectors {

// When blocks end. Whole-second mode fills each second with `blocksPerSecond` blocks of `duration` and then snaps to
// the next whole second; step mode snaps every `blocksPerSecond` blocks to a multiple of the alignment step.
struct BlockTiming {
    bool wholeSecond = true;
    std::int32_t counter = 0;
    std::int32_t blocksPerSecond = 10;
    std::int32_t startMode = 0;  // 0: blocks end 0.1 s into a second; 1: on it; 2: ten seconds back
    std::int32_t roundTo = 1;    // 10: start mode 2 starts on a multiple of ten seconds
    double next = 0;             // server seconds: the END of the next block
    std::int32_t seconds = 0;    // whole seconds of the block time
    std::int32_t secondsStep = 1;
    double duration = 0.1;  // seconds; in step mode also the offset added after alignment
    double alignStep = 0;   // seconds, step mode only
};

// The server time of the sample `before` places ahead of the newest one of a block or window, whose time is
// `newest`. The server's blocks end with a sample at the time asked for, so the first of n samples lies n - 1
// periods back.
constexpr double SampleTime(double newest, double before, double rate) {
    return newest - before / rate;
}

// Sets the end of the next block from the server time `t` (and one second later when asked).
void AlignBlockTime(BlockTiming& timing, double t, bool addSecond);
// Moves the end of the next block on after a block was read.
void AdvanceBlockTime(BlockTiming& timing);
// The end of the block after the one that ends at the timing's next block time: the slot's next block time as the
// owner's window reads it once the reader has moved on past a block whose result it posted.
double FollowingBlockEnd(const BlockTiming& timing);

struct ChannelSlot {
    bool found = false;    // the channel exists and its id was read
    bool enabled = false;  // set with found; the owner may clear it
    bool typeOk = false;   // the channel's type is readable (not 4, 5 or 7)
    bool lowRate = false;  // the frequency is below the reader's minimum
    bool sized = false;    // a block length has been computed
    std::int32_t channel = -1;
    std::int32_t id = -1;
    std::int32_t blockLength = 0;     // samples
    std::int32_t maxBlockLength = 0;  // half the server's history; 0 = no cap
    std::int32_t decimation = 0;
    std::int32_t lastResult = 0;  // of the last data request
    float frequency = 0;          // Hz
    tv::ArrayView buffer;         // at least blockLength floats
    BlockTiming timing;

    // The block just read: its first blockLength samples.
    std::span<const float> Block() const;
    // A copy that shares no buffer with this one.
    ChannelSlot Copy() const;
};

// Computes the block length from the frequency and the duration (rounded up for a low-rate channel, to nearest
// otherwise), capped at the maximum, and makes room in the buffer. False when the buffer cannot be had.
bool SetSlotBlockSize(ChannelSlot& slot);

// Whether the server reads a channel of this type: 4, 5 and 7 are not read (and -3 is no channel).
constexpr bool ReadableType(std::int32_t type) {
    return type != 4 && type != 5 && type != 7 && type != -3;
}

// The position of the channel whose id is `id`, walking the server's list; -1 when none.
std::int32_t FindChannelById(tv::CDOstrel& server, std::int32_t id);

}  // namespace jov::detectors
