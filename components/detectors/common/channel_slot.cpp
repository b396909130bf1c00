// Block timing and sizing of a reader's channel slot.
#include "components/detectors/common/channel_slot.h"

#include "suite/clients/ostrel.h"

#include <cmath>

namespace jov::detectors {

void AlignBlockTime(BlockTiming& timing, double t, bool addSecond) {
    timing.counter = 0;
    if (timing.wholeSecond) {
        auto s = static_cast<std::int32_t>(t < 0 ? 0 : std::floor(std::min(t, 2.0e9)));
        if (addSecond) ++s;
        if (timing.startMode == 2) {
            if (timing.roundTo == 10) s -= s % 10;
            s = std::max(s - 10, 0);
        }
        timing.next = s + (timing.startMode == 0 ? 0.1 : 0.0);
        timing.seconds = s;
        return;
    }
    const double step = timing.alignStep;
    // Only a whole step that divides an hour aligns to its multiples; any other aligns to whole seconds.
    const bool divides = step > 1 && std::floor(step) == step && std::floor(3600 / step) * step == 3600;
    const double base = divides ? std::floor(t / step) * step : std::floor(t);
    timing.next = timing.duration + base;
    if (timing.blocksPerSecond > 1) {
        // The block that ends one duration after the base is the second of the cycle that snaps to the base, so the
        // count starts at 1: from 0 the cycle's last block would end on the next snap and be read twice.
        timing.counter = 1;
        timing.seconds = static_cast<std::int32_t>(base);
    } else {
        timing.seconds = static_cast<std::int32_t>(std::floor(timing.next));
    }
}

void AdvanceBlockTime(BlockTiming& timing) {
    if (timing.wholeSecond && timing.duration >= 1) {
        timing.next += timing.duration;
        return;
    }
    if (++timing.counter < timing.blocksPerSecond) {
        timing.next += timing.duration;
        return;
    }
    timing.counter = 0;
    if (timing.wholeSecond) {
        ++timing.seconds;
        timing.next = timing.seconds + (timing.startMode == 0 ? 0.1 : 0.0);
    } else {
        timing.seconds += timing.secondsStep;
        timing.next = timing.seconds;
    }
}

double FollowingBlockEnd(const BlockTiming& timing) {
    BlockTiming after = timing;
    AdvanceBlockTime(after);
    return after.next;
}

std::span<const float> ChannelSlot::Block() const {
    const std::span<const float> all = buffer.Floats();
    return all.first(std::min(all.size(), static_cast<std::size_t>(std::max(blockLength, 0))));
}

ChannelSlot ChannelSlot::Copy() const {
    ChannelSlot copy = *this;
    const std::span<const float> samples = buffer.Floats();
    copy.buffer = tv::ArrayView::NewFloats(samples.size());
    std::copy(samples.begin(), samples.end(), copy.buffer.WritableFloats().begin());
    return copy;
}

bool SetSlotBlockSize(ChannelSlot& slot) {
    slot.sized = true;
    const double x = static_cast<double>(slot.frequency) * slot.timing.duration;
    if (!std::isfinite(x) || x < 0) {
        slot.blockLength = 0;
        return true;
    }
    const double n = slot.lowRate ? std::ceil(x) : std::floor(x + 0.5);
    auto length = static_cast<std::int32_t>(std::min(n, 1.0e9));
    if (slot.maxBlockLength > 0 && length > slot.maxBlockLength) length = slot.maxBlockLength;
    if (length <= 0) return true;
    if (slot.buffer.Floats().size() < static_cast<std::size_t>(length))
        slot.buffer = tv::ArrayView::NewFloats(static_cast<std::size_t>(length));
    slot.blockLength = length;
    return true;
}

std::int32_t FindChannelById(tv::CDOstrel& server, std::int32_t id) {
    const std::int32_t count = server.GetChannelCount();
    for (std::int32_t c = 0; c < count; ++c) {
        std::int32_t other = -1;
        if (server.GetChannelId(c, other) == 0 && other == id) return c;
    }
    return -1;
}

}  // namespace jov::detectors
