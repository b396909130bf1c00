// One server channel: its description, its history, and the source its samples come from.
#include "suite/server/channel.h"

#include <algorithm>
#include <cmath>

namespace tv::server {
namespace {

// Produced in pieces of this many samples, so the scratch buffers stay small.
constexpr std::int64_t kChunk = 8192;
// A time asked for lies on a sample when it is within this fraction of a sample after it.
constexpr double kTimeSlack = 1e-3;

}  // namespace

// Whether the channel is virtual is decided from the parameter, before source_ takes the pointer
// over, since members are initialised in declaration order. The event level is settled here too:
// limits of 10 and -10 with no level given make it 5.
Channel::Channel(std::int32_t id, ChannelSpec spec, std::int64_t startMs, std::shared_ptr<const Source> source)
    : id_(id),
      spec_(std::move(spec)),
      virtual_(source == nullptr),
      eventLevel_(spec_.eventLevel > 0 ? spec_.eventLevel
                                       : 0.5f * std::max(std::fabs(spec_.maxLevel), std::fabs(spec_.minLevel))),
      start_(static_cast<double>(startMs) / 1000.0),
      started_(!virtual_),
      source_(std::move(source)) {}

// One past the index of the newest sample due at nowMs; the caller holds mutex_. At 1000 Hz, 5 ms
// after the start gives floor(5.000001) + 1 = 6, samples 0 to 5; the small addend keeps a product
// rounded to just under 5 from losing a sample. The result is never below what the history holds,
// so a clock that steps back removes nothing.
std::int64_t Channel::TargetEnd(std::int64_t nowMs) const {
    if (virtual_ || !running_) return history_.End();
    const double elapsed = static_cast<double>(nowMs) / 1000.0 - start_;
    if (elapsed < 0) return history_.End();
    return std::max(history_.End(), static_cast<std::int64_t>(std::floor(elapsed * spec_.rate + 1e-6)) + 1);
}

void Channel::ProduceLocked(std::int64_t nowMs) {
    const std::int64_t target = TargetEnd(nowMs);
    if (target <= history_.End()) return;
    if (target - history_.End() > kCatchUpLimit) {
        // Restarting on a multiple of the coarsest decimation makes the first sample a whole index
        // at every level. A pending crossing belongs to the abandoned history, so it is dropped.
        const std::int64_t align = DecimationOf(kLevels - 1);
        history_.Restart((target - kCatchUpLimit) / align * align);
        pendingCrossing_ = -1;
    }
    while (history_.End() < target) {
        const std::int64_t first = history_.End();
        const std::int64_t n = std::min(kChunk, target - first);
        scratch_.resize(static_cast<std::size_t>(n));
        source_->FillAt(start_, first, spec_.rate, scratch_);
        AppendLocked(scratch_);
    }
}

void Channel::AppendLocked(std::span<const float> samples) {
    const std::int64_t first = history_.End();
    history_.Append(samples);
    // Event windows: a rising crossing of the event level, closed once the samples after it exist.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::int64_t index = first + static_cast<std::int64_t>(i);
        // Checked before this sample is compared with the level, so the sample kEventAfter past a
        // crossing can itself open the next window. Until then further crossings are ignored, as
        // only one can be pending.
        if (pendingCrossing_ >= 0 && index >= pendingCrossing_ + kEventAfter) CloseEventLocked();
        const bool above = std::fabs(samples[i]) >= eventLevel_;
        if (above && !above_ && pendingCrossing_ < 0) pendingCrossing_ = index;
        // Kept across calls, so a signal that stays above the level over a block border counts as
        // one crossing.
        above_ = above;
    }
    if (pendingCrossing_ >= 0 && history_.End() >= pendingCrossing_ + kEventAfter) CloseEventLocked();
}

void Channel::CloseEventLocked() {
    // A crossing at 1000 gives samples 800 to 1799; one at 50, in a history that begins at 0,
    // gives 0 to 849.
    const std::int64_t begin = std::max(history_.Level(0).Begin(), pendingCrossing_ - kEventBefore);
    event_ = {event_.key + 1, begin, static_cast<std::int32_t>(pendingCrossing_ + kEventAfter - begin)};
    pendingCrossing_ = -1;
}

double Channel::StartTime() {
    std::lock_guard lock(mutex_);
    return start_;
}

double Channel::Time(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Counts the samples due without producing them, so asking for the time does not run the
    // source.
    const std::int64_t end = TargetEnd(nowMs);
    if (!started_ || end == 0) return -1;
    return SampleTime(0, end - 1);
}

std::int32_t Channel::Read(int k, double time, std::int32_t count, std::span<float> out, std::int64_t nowMs) {
    if (k < 0 || k >= kLevels) return kBadDecimation;
    if (count < 1 || count > kHistoryLength) return kBadCount;
    if (out.size() < static_cast<std::size_t>(count)) return kNoBuffer;
    if (!std::isfinite(time)) return kBadTime;
    std::lock_guard lock(mutex_);
    ProduceLocked(nowMs);
    const Ring& ring = history_.Level(k);
    if (!started_ || ring.End() == 0) return kNotYet;
    // At 1000 Hz with k = 1 and sample 0 at time 0, time 0.5 is position 50, and a count of 10
    // copies samples 41 to 50.
    const double position = (time - start_) * spec_.rate / static_cast<double>(DecimationOf(k));
    if (position < -kTimeSlack) return kTooOld;
    const auto last = static_cast<std::int64_t>(std::floor(position + kTimeSlack));
    if (last >= ring.End()) return kNotYet;
    const std::int64_t first = last - count + 1;
    // Also met when the channel is younger than the count: last = 3 with a count of 10 gives first
    // = -6.
    if (first < ring.Begin()) return kTooOld;
    ring.Copy(first, out.first(static_cast<std::size_t>(count)));
    return kReadOk;
}

float Channel::Level(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    ProduceLocked(nowMs);
    const Ring& ring = history_.Level(0);
    const std::int64_t held = ring.End() - ring.Begin();
    const std::int64_t n = std::min(held, std::max<std::int64_t>(1, std::llround(0.1 * spec_.rate)));
    if (n <= 0) return 0;
    scratch_.resize(static_cast<std::size_t>(n));
    ring.Copy(ring.End() - n, scratch_);
    double sum = 0;
    for (float x : scratch_)
        sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
}

EventWindow Channel::LastEvent(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    ProduceLocked(nowMs);
    EventWindow event = event_;
    event.time = SampleTime(0, event.first);
    return event;
}

bool Channel::ReadEvent(std::int32_t key, std::span<float> out, double* time, std::int32_t* count, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    ProduceLocked(nowMs);
    // Key 0 needs its own test, because event_.key is 0 too until the first window closes.
    if (key == 0 || key != event_.key) return false;
    const Ring& ring = history_.Level(0);
    const std::int64_t n = std::min<std::int64_t>(event_.count, static_cast<std::int64_t>(out.size()));
    if (!ring.Copy(event_.first, out.first(static_cast<std::size_t>(n)))) return false;
    *time = SampleTime(0, event_.first);
    *count = static_cast<std::int32_t>(n);
    return true;
}

void Channel::SetSource(std::shared_ptr<const Source> source, std::int64_t nowMs) {
    if (virtual_ || source == nullptr) return;
    std::lock_guard lock(mutex_);
    // Samples due up to now must still come from the old source, so they are produced before the
    // swap.
    ProduceLocked(nowMs);
    source_ = std::move(source);
}

std::int32_t Channel::Write(double time, std::span<const float> samples) {
    if (!virtual_) return kNotVirtual;
    if (samples.empty() || static_cast<std::int64_t>(samples.size()) > kHistoryLength) return kBadCount;
    if (!std::isfinite(time)) return kBadTime;
    std::lock_guard lock(mutex_);
    const auto count = static_cast<std::int64_t>(samples.size());
    if (!started_) {
        // A first write of 100 samples at 1000 Hz ending at 2.0 s puts sample 0 at 1.901 s.
        start_ = time - static_cast<double>(count - 1) / spec_.rate;
        started_ = true;
    }
    const std::int64_t last = std::llround((time - start_) * spec_.rate);
    std::int64_t first = last - count + 1;
    const std::int64_t end = history_.End();
    if (first > end + kHistoryLength) {
        // Too long a gap to hold a value across: the history begins again with this write.
        history_.Restart(0);
        start_ = time - static_cast<double>(count - 1) / spec_.rate;
        pendingCrossing_ = -1;
        above_ = false;
        first = 0;
    } else if (first > end) {
        float held = 0;
        if (end > 0) history_.Level(0).Copy(end - 1, std::span<float>(&held, 1));
        // With 100 samples held and a write starting at index 150, the 50 missing ones repeat
        // sample 99.
        scratch_.assign(static_cast<std::size_t>(first - end), held);
        AppendLocked(scratch_);
    }
    // Read after the gap is filled, since that moves the end. With 100 held, 50 samples starting
    // at 90 lose their first 10; a write wholly in the past adds nothing and still returns
    // kReadOk.
    const std::int64_t skip = std::max<std::int64_t>(0, history_.End() - first);
    if (skip < count) AppendLocked(samples.subspan(static_cast<std::size_t>(skip)));
    return kReadOk;
}

void Channel::Stop(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (virtual_ || !running_) return;
    // Must come before running_ is cleared, because TargetEnd then stands still and the last
    // samples would be lost.
    ProduceLocked(nowMs);
    running_ = false;
}

void Channel::Start(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (virtual_ || running_) return;
    running_ = true;
    start_ = static_cast<double>(nowMs) / 1000.0;
    history_.Restart(0);
    pendingCrossing_ = -1;
    above_ = false;
}

}  // namespace tv::server
