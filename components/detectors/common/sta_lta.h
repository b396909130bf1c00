// The STA/LTA trigger: per channel the ratio of the mean magnitude over a short window (N1 samples) to that over the
// long window just before it (N2 samples), kept over a sliding window of S samples that advances by blocks of B;
// and the detector that sums the ratios of several channels into one detection function, starts an event when it
// exceeds a threshold and ends it when the running sum of ln(k D) falls below zero or after N1 + N2 samples.
//
// Lengths, capacity and block size may be set one by one (projects restore them so); nothing is processed unless
// all are positive and N1 + N2 + B - 1 <= S, the room that the sums need inside the window.
#pragma once

#include "platform/window/handle.h"
#include "platform/window/messages.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace jov::detectors {

// The sliding window of one channel: each step moves it by B samples towards its start and writes the newest block
// into its last B samples.
class SlidingWindow {
public:
    // S samples, all zero, in blocks of B; false (and nothing held) when either is not positive or B > S.
    bool Create(int capacity, int block);
    // Zeroes the window in any case; false when the new geometry is not valid.
    bool SetCapacity(int capacity);
    bool SetBlockSize(int block);
    void Clear();
    // Moves S - B samples and copies the first B of `block`.
    void Push(std::span<const float> block);

    int Capacity() const { return capacity_; }
    int Block() const { return block_; }
    std::span<float> Samples() { return samples_; }
    std::span<const float> Samples() const { return samples_; }

private:
    bool Valid() const { return capacity_ > 0 && block_ > 0 && block_ <= capacity_; }
    std::vector<float> samples_;
    int capacity_ = 0;
    int block_ = 0;
};

// One channel of the trigger.
class CShiftBufferSTA_LTA {
public:
    // Fails, holding nothing, unless S, N1 and N2 are multiples of B, B < S and N1 + N2 < S.
    bool Create(int capacity, int block, int sta, int lta);

    // Each change starts the warm-up again with a zeroed window.
    void SetStaLength(int n);
    void SetLtaLength(int n);
    bool SetCapacity(int n);
    void SetBlockSize(int n);
    void Reset();

    // True when the window has room for both sums: all positive and N1 + N2 + B - 1 <= S.
    bool Valid() const;
    // Appends the newest block (B samples) and computes its B ratios; nothing when not Valid or the block is short.
    bool Push(std::span<const float> block);
    // The ratios of the newest block.
    std::span<const float> Ratios() const { return ratios_; }
    bool ReadyFlag() const { return ready_; }

    int StaLength() const { return sta_; }
    int LtaLength() const { return lta_; }
    const SlidingWindow& Window() const { return window_; }

private:
    void Update();
    void Restart();

    int sta_ = 0;  // N1
    int lta_ = 0;  // N2
    int warmUp_ = 0;
    std::vector<float> ratios_;
    bool ready_ = false;
    double staSum_ = 0;
    double ltaSum_ = 0;
    SlidingWindow window_;
};

class CDetectorShiftSTA_LTA {
public:
    static constexpr tv::Message kStartMessage = tv::UserMessage(511);
    static constexpr tv::Message kEndMessage = tv::UserMessage(512);
    enum Transition : int { kStarted = -1, kNone = 0, kEnded = 1 };

    // The time stamp of a position of the channel windows, for detectors that keep one.
    using TimeSource = std::function<double(int position)>;

    // C channels over windows of S samples in blocks of B. All channels are made even when one fails; on failure
    // the detector counts no channels. The notifications go to `notify` when it is not 0.
    bool Create(int channels, int capacity, int block, int sta, int lta, tv::WindowHandle notify = 0);
    // Makes the channels anew with the detector's geometry (after DestroyChannels, for a new channel count).
    bool CreateChannels(int channels);
    void DestroyChannels();
    // The channels anew for another count, at the detector's geometry as it stands: lengths set since the creation
    // need not be whole blocks. The channels are made in any case; false when that geometry cannot be processed
    // (until a later setting mends it).
    bool SetChannelCount(int channels);

    void SetStaLength(int n);
    void SetLtaLength(int n);
    bool SetBufferLength(int n);
    void SetBlockSize(int n);
    // Idle, every window zeroed, every channel warming up again.
    void Reset();

    void SetThreshold(float threshold) { threshold_ = threshold; }
    void SetEndFactor(float factor) { endFactor_ = factor; }
    void SetRemoveSingleChannelTriggers(bool on) { removeSingle_ = on; }
    void SetTimeSource(TimeSource source) { timeSource_ = std::move(source); }

    // One block of B samples for each channel, in channel order. Returns the last transition in the block:
    // kStarted, kEnded or kNone. `transition` gets the window position of a start, or of an end by the log-sum rule.
    // Posts kStartMessage (wParam the position, lParam the start time's bits) and kEndMessage (the position and the
    // end time's bits; 0 and 0 for an end by length) to the notify window. Nothing is done for the wrong number of
    // blocks, a short block, or a geometry without room for the sums.
    int Process(std::span<const std::span<const float>> blocks, int* transition = nullptr);

    bool Active() const { return active_; }
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    // Channel c, null outside; its window holds the samples an event is copied from.
    const CShiftBufferSTA_LTA* Channel(int c) const {
        return c >= 0 && c < ChannelCount() ? channels_[static_cast<std::size_t>(c)].get() : nullptr;
    }
    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    float Threshold() const { return threshold_; }
    int StaLength() const { return sta_; }
    int LtaLength() const { return lta_; }
    int Capacity() const { return capacity_; }
    int BlockSize() const { return block_; }
    // True when a block can be processed: a channel, and room in the window for both sums.
    bool CanProcess() const { return Valid(); }
    // The window of channel c (its samples as they were appended); empty outside the channels.
    std::span<const float> ChannelWindow(int c) const {
        return c >= 0 && c < ChannelCount() ? channels_[static_cast<std::size_t>(c)]->Window().Samples()
                                            : std::span<const float>();
    }
    // The detection function D over the window; D of the newest block's sample i is at S - B - N1 + i.
    std::span<const float> Detection() const { return detection_.Samples(); }

private:
    bool Valid() const;
    void Post(tv::Message message, int position, double time) const;

    bool active_ = false;
    int sta_ = 0;
    int lta_ = 0;
    int capacity_ = 0;
    int block_ = 0;
    int samplesSinceStart_ = 0;
    float endFactor_ = 0.8f;
    float threshold_ = 3.0f;
    bool removeSingle_ = false;
    double logSum_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;
    tv::WindowHandle notify_ = 0;
    TimeSource timeSource_;
    std::vector<float> ratioVector_;
    SlidingWindow detection_;
    std::vector<std::unique_ptr<CShiftBufferSTA_LTA>> channels_;
};

}  // namespace jov::detectors
