// The reader's passes. Each pass checks that every channel is still there, then reads, slot by slot, the blocks
// whose end the channel's time has passed (at most 101 a slot), handing each to the block routine, and sleeps 20 ms
// on the clock. A result posted to the owner holds the reader until the owner has used it.
#include "components/detectors/common/reader_worker.h"

#include "suite/clients/ostrel.h"

#include "platform/window/post.h"

#include <cmath>

namespace jov::detectors {

bool CThreadOstrelmultiSelf::Create(QString name, tv::WindowHandle owner, tv::CDOstrel* server, int slotCount,
                                    BlockRoutine routine) {
    if (server == nullptr || !routine || slotCount < 1 || started_) return false;
    name_ = std::move(name);
    owner_ = owner;
    server_ = server;
    routine_ = std::move(routine);
    slots_.assign(static_cast<std::size_t>(slotCount), ChannelSlot{});
    return true;
}

int CThreadOstrelmultiSelf::Resume() {
    if (ended_ || server_ == nullptr) return -1;
    pauseRequested_ = false;
    if (!started_) {
        started_ = true;
        worker_.Start([this](std::stop_token stop) { Run(stop); });
    }
    return 0;
}

int CThreadOstrelmultiSelf::Stop() {
    if (!started_) {
        // A reader never made has no thread to end; a made one that never ran ends here, as its thread would once
        // resumed to see the stop.
        if (ended_ || server_ == nullptr) return 1;
        ended_ = true;
        return 0;
    }
    const bool hadEnded = ended_;
    worker_.Stop();
    ended_ = true;
    return hadEnded ? 1 : 0;
}

void CThreadOstrelmultiSelf::Hold() {
    consumed_ = false;
    // The reader tests the flag under this lock before each block, so once the lock is had, no block is in progress
    // and none will start.
    std::lock_guard lock(blockMutex_);
}

void CThreadOstrelmultiSelf::Post(tv::Message message, tv::WParam wParam, tv::LParam lParam) const {
    if (owner_ != 0) tv::PostMessage(owner_, message, wParam, lParam);
}

void CThreadOstrelmultiSelf::Run(std::stop_token stop) {
    while (!stop.stop_requested() && Pass(stop)) {
        if (!tv::Worker::Wait(stop, kSleep)) break;
    }
}

bool CThreadOstrelmultiSelf::Pass(std::stop_token stop) {
    if (pauseRequested_) {
        paused_ = true;
        return true;
    }
    paused_ = false;
    {
        std::lock_guard lock(blockMutex_);
        for (const ChannelSlot& slot : slots_) {
            const bool live = slot.found && slot.enabled && slot.typeOk;
            if (server_->KeepChannelInUse(live ? slot.channel : 0) == -1) {
                Post(kChannelGone, 0, 0);
                ended_ = true;
                return false;
            }
        }
    }
    for (int i = 0; i < SlotCount(); ++i) {
        if (pauseRequested_) {
            paused_ = true;
            return true;
        }
        ReadSlot(stop, i);
    }
    return true;
}

void CThreadOstrelmultiSelf::ReadSlot(std::stop_token stop, int index) {
    ChannelSlot& slot = slots_[static_cast<std::size_t>(index)];
    // The slot is read and changed only under the block lock, which the owner takes to hold the reader before it
    // changes the slots; the lock is let go between blocks and while the reader waits for the owner.
    {
        std::lock_guard lock(blockMutex_);
        if (!slot.found || !slot.enabled || !slot.typeOk) return;
        // A channel time far from the slot's (a jump of the server's time, or no answer at all) aligns the slot anew.
        if (const double t = server_->GetChannelTime(slot.channel); std::fabs(t - slot.timing.next) > kRealignDistance)
            AlignBlockTime(slot.timing, t, false);
    }
    // The next block is complete (and the slot still read).
    const auto complete = [&] {
        return slot.found && slot.enabled && slot.typeOk && server_->GetChannelTime(slot.channel) >= slot.timing.next;
    };
    for (int round = 0; round < kMaxBlocksPerPass && !stop.stop_requested() && !pauseRequested_; ++round) {
        std::unique_lock lock(blockMutex_);
        if (!complete()) return;
        if (!consumed_) {
            // The last result is still with the owner: a fast channel has many blocks a second, so the reader waits
            // for the owner rather than for its next pass.
            lock.unlock();
            if (!WaitForOwner(stop)) return;
            lock.lock();
            if (!consumed_) return;   // the owner holds the reader again
            if (!complete()) return;  // and may have changed the slot meanwhile
        }
        if (!slot.lowRate || readAll_) {
            slot.lastResult =
                server_->GetData(slot.channel, slot.decimation, slot.timing.next, slot.blockLength, slot.buffer);
            const std::int32_t result = routine_(BlockCall{slot, index, index == current_});
            if ((result & kPostNothing) == 0) {
                // In this order: SetConsumed clears the pending mark before it lets the reader go.
                consumed_ = false;
                resultPending_ = true;
                Post(kBlockResult, static_cast<tv::WParam>(index), result);
            } else if ((result & kWaitAnyway) != 0) {
                consumed_ = false;
            }
        }
        AdvanceBlockTime(slot.timing);
    }
}

bool CThreadOstrelmultiSelf::WaitForOwner(std::stop_token stop) {
    return ownerSignal_.Wait(stop, [this] { return consumed_ || pauseRequested_; }) && !pauseRequested_;
}

bool CThreadOstrelmultiSelf::SetChannel(std::int32_t channel) {
    ChannelSlot& slot = slots_.at(static_cast<std::size_t>(current_));
    slot.channel = channel;
    const bool valid = channel >= 0 && channel < server_->GetChannelCount();
    if (valid) {
        slot.found = slot.enabled = server_->GetChannelId(channel, slot.id) == 0;
        if (slot.found) {
            slot.typeOk = ReadableType(server_->GetChannelType(channel));
            slot.frequency = server_->GetChannelFrequency(channel);
            slot.lowRate = slot.frequency < minFrequency_;
            slot.maxBlockLength = server_->GetBufferLength(slot.decimation) / 2;
            SetSlotBlockSize(slot);
            return true;
        }
    } else {
        slot.found = slot.enabled = false;
    }
    slot.id = -1;
    slot.typeOk = false;
    return false;
}

bool CThreadOstrelmultiSelf::RefreshChannels() {
    // No block is read while the slots change; the handshake stays as the owner has it.
    std::lock_guard lock(blockMutex_);
    bool changed = false;
    for (ChannelSlot& slot : slots_) {
        if (!slot.found) continue;
        std::int32_t id = -1;
        if (server_->GetChannelId(slot.channel, id) != 0 || id != slot.id) {
            // The slot follows its channel to wherever the list put it.
            slot.channel = FindChannelById(*server_, slot.id);
            changed = true;
        }
        slot.typeOk = slot.channel != -1 && ReadableType(server_->GetChannelType(slot.channel));
        if (!slot.typeOk) continue;
        const float frequency = server_->GetChannelFrequency(slot.channel);
        if (frequency != slot.frequency) {
            slot.frequency = frequency;
            slot.lowRate = frequency < minFrequency_;
            if (slot.sized) SetSlotBlockSize(slot);
            changed = true;
        }
    }
    return changed;
}

void CThreadOstrelmultiSelf::SetTime() {
    for (ChannelSlot& slot : slots_)
        AlignBlockTime(slot.timing, server_->GetChannelTime(slot.channel), false);
}

double CThreadOstrelmultiSelf::ReadChannelTime(std::int32_t channel, int kind) {
    if (channel >= 0) server_->GetChannelCount();
    const double t = server_->GetChannelTime(channel);
    const double units = kind == 1 ? 1.0 : kind == 2 ? 0.1 : 10.0;
    return std::trunc(t * units + 0.5) / units;
}

}  // namespace jov::detectors
