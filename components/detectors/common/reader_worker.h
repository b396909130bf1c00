// The reader of a detector: a worker that follows one or more server channels, each in its slot, and hands every
// block it reads to the owner's block routine on its own thread. A routine's result goes to the owner's window as
// message 1525, and the reader reads nothing more until the owner says that it has used that result (the
// handshake), so the owner may read the slot's buffer in its handler. The reader calls the server directly and never
// needs the GUI thread; it stops cooperatively and is joined before its slots are freed.
#pragma once

#include "components/detectors/common/channel_slot.h"

#include "platform/window/handle.h"
#include "platform/window/messages.h"
#include "platform/window/worker.h"
#include "platform/window/worker_signal.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tv {
class CDOstrel;
}

namespace jov::detectors {

// Messages from the detectors' workers to their owner's window.
enum WorkerMessage : tv::Message {
    kBlockResult = 1525,        // wParam the slot, lParam the routine's result
    kChannelGone = 1528,        // the reader has ended
    kCalculationFailed = 1529,  // wParam the negative result
    kCalculationDone = 1530,    // wParam the result
};

// Bits of a block routine's result.
inline constexpr std::int32_t kPostNothing = 0x40000000;  // no message, and the next block is read at once
inline constexpr std::int32_t kWaitAnyway = 0x20000000;   // with kPostNothing: still wait for the owner

struct BlockCall {
    ChannelSlot& slot;
    int index;
    bool current;  // the owner's current slot
};

class CThreadOstrelmultiSelf {
public:
    using BlockRoutine = std::function<std::int32_t(const BlockCall&)>;

    CThreadOstrelmultiSelf() = default;
    ~CThreadOstrelmultiSelf() { Stop(); }
    CThreadOstrelmultiSelf(const CThreadOstrelmultiSelf&) = delete;
    CThreadOstrelmultiSelf& operator=(const CThreadOstrelmultiSelf&) = delete;

    // Binds the reader to the owner's window and server control with `slotCount` slots of default settings. False
    // without a server or a routine or with no slot; the thread starts with the first Resume.
    bool Create(QString name, tv::WindowHandle owner, tv::CDOstrel* server, int slotCount, BlockRoutine routine);

    // Starts the reader, or lets a paused one go on. -1 when it has ended (a lost channel): make a new reader.
    int Resume();
    // The reader stops reading at the end of its pass until Resume.
    void RequestPause() {
        pauseRequested_ = true;
        ownerSignal_.Wake();
    }
    // Ends the thread and joins it. 1 when it had ended already (or none was made), else 0: also for a reader made and
    // never resumed.
    int Stop();

    bool IsRunning() const { return started_ && !ended_ && !paused_; }
    // A reader made and not yet resumed counts as paused: it waits for its first Resume.
    bool IsPaused() const { return server_ != nullptr && !ended_ && (!started_ || paused_); }
    bool Ended() const { return ended_; }
    const QString& Name() const { return name_; }

    // The handshake. The owner calls SetConsumed when it has used a posted result. Around a change of the slots (or
    // of what the block routine uses) it calls Hold, which returns once the reader is outside the block routine and
    // keeps it from starting another or reading the slots, and then SetConsumed, unless a posted result is still
    // pending: its handler lets the reader go.
    void SetConsumed() {
        resultPending_ = false;
        consumed_ = true;
        ownerSignal_.Wake();
    }
    void Hold();
    // A result was posted and the owner has not used it yet: the reader waits for the owner, outside the block
    // routine, so the owner may read what the routine left. A hot start's SetConsumed drops it.
    bool ResultPending() const { return resultPending_; }
    // The owner has used the posted result but still holds the reader (a change waits): Release is its to call.
    void ResultUsed() { resultPending_ = false; }

    // Slots; the owner changes them only while it holds the reader (or before the first Resume).
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    ChannelSlot& Slot(int index) { return slots_.at(static_cast<std::size_t>(index)); }
    int CurrentSlot() const { return current_; }
    void SetCurrentSlot(int index) { current_ = index; }
    void SetMinFrequency(float hz) { minFrequency_ = hz; }
    void SetReadAll(bool on) { readAll_ = on; }

    // Binds the current slot to channel `channel`; false when there is no such channel or its id cannot be read.
    bool SetChannel(std::int32_t channel);
    // Follows the slots' channels after the server's list changed: a slot whose number now holds another id moves to
    // where its id went; frequencies are read again. True when something changed. The owner holds the reader around
    // it and lets it go when nothing else keeps it waiting.
    bool RefreshChannels();
    // Aligns every slot to its channel's current time.
    void SetTime();

    // The channel's time to 0.1 s (kind 0), 1 s (kind 1) or 10 s (kind 2): half a step added and the rest cut off
    // towards zero, so that a negative time (an error code) may come out a step above the nearest.
    double ReadChannelTime(std::int32_t channel, int kind);

private:
    void Run(std::stop_token stop);
    // One pass over the slots; false when the reader has to end.
    bool Pass(std::stop_token stop);
    void ReadSlot(std::stop_token stop, int index);
    // Waits until the owner has used the last result; false when a pause or a stop came first.
    bool WaitForOwner(std::stop_token stop);
    void Post(tv::Message message, tv::WParam wParam, tv::LParam lParam) const;

    static constexpr int kMaxBlocksPerPass = 101;
    static constexpr double kRealignDistance = 60.0;  // seconds
    static constexpr std::chrono::milliseconds kSleep{20};

    QString name_;
    tv::WindowHandle owner_ = 0;
    tv::CDOstrel* server_ = nullptr;
    BlockRoutine routine_;
    std::vector<ChannelSlot> slots_;
    int current_ = 0;
    float minFrequency_ = 50.0f;
    bool readAll_ = true;

    std::atomic<bool> consumed_{true};
    std::atomic<bool> resultPending_{false};
    std::atomic<bool> pauseRequested_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> ended_{false};
    bool started_ = false;
    std::mutex blockMutex_;         // held by the reader while it reads a block and runs the routine
    tv::WorkerSignal ownerSignal_;  // woken by SetConsumed and RequestPause
    tv::Worker worker_;             // last: joined before everything it touches goes
};

}  // namespace jov::detectors
