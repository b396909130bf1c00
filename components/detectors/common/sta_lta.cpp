// The STA/LTA trigger. The sums are kept incrementally: per sample two magnitudes leave and two enter, so that the
// long window ends at the oldest sample of the short one and the two share that sample.
#include "components/detectors/common/sta_lta.h"

#include "platform/window/post.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace jov::detectors {

// --- SlidingWindow ---------------------------------------------------------------------------------------------

bool SlidingWindow::Create(int capacity, int block) {
    capacity_ = capacity;
    block_ = block;
    Clear();
    return Valid();
}

bool SlidingWindow::SetCapacity(int capacity) {
    capacity_ = capacity;
    Clear();
    return Valid();
}

bool SlidingWindow::SetBlockSize(int block) {
    block_ = block;
    Clear();
    return Valid();
}

void SlidingWindow::Clear() {
    samples_.assign(Valid() ? static_cast<std::size_t>(capacity_) : 0u, 0.0f);
}

void SlidingWindow::Push(std::span<const float> block) {
    if (!Valid() || samples_.empty()) return;
    const auto b = static_cast<std::size_t>(block_);
    const std::size_t kept = samples_.size() - b;
    std::memmove(samples_.data(), samples_.data() + b, kept * sizeof(float));
    std::copy_n(block.begin(), std::min(b, block.size()), samples_.begin() + static_cast<std::ptrdiff_t>(kept));
}

// --- CShiftBufferSTA_LTA ---------------------------------------------------------------------------------------

bool CShiftBufferSTA_LTA::Create(int capacity, int block, int sta, int lta) {
    if (block <= 0 || capacity % block != 0 || sta % block != 0 || lta % block != 0 || block >= capacity || sta <= 0 ||
        lta <= 0 || sta + lta >= capacity)
        return false;
    sta_ = sta;
    lta_ = lta;
    if (!window_.Create(capacity, block)) return false;
    Restart();
    return true;
}

void CShiftBufferSTA_LTA::SetStaLength(int n) {
    if (n <= 0 || n == sta_) return;
    sta_ = n;
    window_.Clear();
    Restart();
}

void CShiftBufferSTA_LTA::SetLtaLength(int n) {
    if (n <= 0 || n == lta_) return;
    lta_ = n;
    window_.Clear();
    Restart();
}

bool CShiftBufferSTA_LTA::SetCapacity(int n) {
    const bool ok = window_.SetCapacity(n);
    Restart();
    return ok;
}

void CShiftBufferSTA_LTA::SetBlockSize(int n) {
    window_.SetBlockSize(n);
    Restart();
}

void CShiftBufferSTA_LTA::Reset() {
    window_.Clear();
    Restart();
}

void CShiftBufferSTA_LTA::Restart() {
    ratios_.assign(static_cast<std::size_t>(std::max(window_.Block(), 0)), 0.0f);
    ready_ = false;
    staSum_ = ltaSum_ = 0;
    warmUp_ = 0;
}

bool CShiftBufferSTA_LTA::Valid() const {
    const int s = window_.Capacity(), b = window_.Block();
    return sta_ > 0 && lta_ > 0 && b > 0 && s > 0 && static_cast<long long>(sta_) + lta_ + b - 1 <= s;
}

bool CShiftBufferSTA_LTA::Push(std::span<const float> block) {
    if (!Valid() || block.size() < static_cast<std::size_t>(window_.Block())) return false;
    window_.Push(block);
    Update();
    return true;
}

void CShiftBufferSTA_LTA::Update() {
    const std::span<const float> x = window_.Samples();
    const int b = window_.Block();
    const int o = window_.Capacity() - b - sta_;  // the short window of the block's first sample begins at o + 1
    const double lengthFactor = static_cast<double>(lta_) / static_cast<double>(sta_);
    auto at = [&](int i) { return std::fabs(static_cast<double>(x[static_cast<std::size_t>(i)])); };
    for (int i = 0; i < b; ++i) {
        ltaSum_ += at(o + i + 1) - at(o + i + 1 - lta_);
        staSum_ += at(o + i + sta_) - at(o + i);
        double ratio = 1.0;
        if (ready_) {
            if (ltaSum_ != 0) ratio = staSum_ / ltaSum_ * lengthFactor;
        } else if (warmUp_ < sta_ + lta_ - 1) {
            ++warmUp_;
        } else {
            ready_ = true;
        }
        ratios_[static_cast<std::size_t>(i)] = static_cast<float>(ratio);
    }
}

// --- CDetectorShiftSTA_LTA -------------------------------------------------------------------------------------

bool CDetectorShiftSTA_LTA::Create(int channels, int capacity, int block, int sta, int lta, tv::WindowHandle notify) {
    capacity_ = capacity;
    block_ = block;
    sta_ = sta;
    lta_ = lta;
    if (!detection_.Create(capacity, block)) return false;
    if (!CreateChannels(channels)) return false;
    samplesSinceStart_ = 0;
    notify_ = notify;
    timeSource_ = nullptr;
    return true;
}

bool CDetectorShiftSTA_LTA::CreateChannels(int channels) {
    DestroyChannels();
    if (channels <= 0) return false;
    std::vector<std::unique_ptr<CShiftBufferSTA_LTA>> made;
    bool ok = true;
    for (int c = 0; c < channels; ++c) {
        made.push_back(std::make_unique<CShiftBufferSTA_LTA>());
        ok = made.back()->Create(capacity_, block_, sta_, lta_) && ok;
    }
    if (!ok) return false;
    channels_ = std::move(made);
    ratioVector_.assign(static_cast<std::size_t>(channels), 0.0f);
    return true;
}

bool CDetectorShiftSTA_LTA::SetChannelCount(int channels) {
    DestroyChannels();
    if (channels <= 0) return false;
    // Shaped setting by setting rather than through Create, which asks for whole blocks: a start at another rate
    // leaves lengths that need not be, and the channels must still be there for the next start to fit them.
    std::vector<std::unique_ptr<CShiftBufferSTA_LTA>> made;
    for (int c = 0; c < channels; ++c) {
        auto& channel = made.emplace_back(std::make_unique<CShiftBufferSTA_LTA>());
        channel->SetCapacity(capacity_);
        channel->SetBlockSize(block_);
        channel->SetStaLength(sta_);
        channel->SetLtaLength(lta_);
    }
    channels_ = std::move(made);
    ratioVector_.assign(static_cast<std::size_t>(channels), 0.0f);
    detection_.Clear();
    return Valid();
}

void CDetectorShiftSTA_LTA::DestroyChannels() {
    channels_.clear();
    ratioVector_.clear();
}

void CDetectorShiftSTA_LTA::SetStaLength(int n) {
    for (auto& channel : channels_)
        channel->SetStaLength(n);
    sta_ = n;
}

void CDetectorShiftSTA_LTA::SetLtaLength(int n) {
    for (auto& channel : channels_)
        channel->SetLtaLength(n);
    lta_ = n;
}

bool CDetectorShiftSTA_LTA::SetBufferLength(int n) {
    if (n == capacity_) return true;
    capacity_ = n;
    bool ok = detection_.SetCapacity(n);
    for (auto& channel : channels_)
        ok = channel->SetCapacity(n) && ok;
    return ok;
}

void CDetectorShiftSTA_LTA::SetBlockSize(int n) {
    if (n == block_) return;
    block_ = n;
    detection_.SetBlockSize(n);
    for (auto& channel : channels_)
        channel->SetBlockSize(n);
}

void CDetectorShiftSTA_LTA::Reset() {
    active_ = false;
    detection_.Clear();
    for (auto& channel : channels_)
        channel->Reset();
}

bool CDetectorShiftSTA_LTA::Valid() const {
    return sta_ > 0 && lta_ > 0 && block_ > 0 && capacity_ > 0 &&
           static_cast<long long>(sta_) + lta_ + block_ - 1 <= capacity_ && !channels_.empty();
}

void CDetectorShiftSTA_LTA::Post(tv::Message message, int position, double time) const {
    if (notify_ != 0)
        tv::PostMessage(notify_, message, static_cast<tv::WParam>(position), std::bit_cast<tv::LParam>(time));
}

int CDetectorShiftSTA_LTA::Process(std::span<const std::span<const float>> blocks, int* transition) {
    if (!Valid() || blocks.size() != channels_.size()) return kNone;
    const auto b = static_cast<std::size_t>(block_);
    if (std::any_of(blocks.begin(), blocks.end(), [b](auto block) { return block.size() < b; })) return kNone;

    for (std::size_t c = 0; c < channels_.size(); ++c)
        channels_[c]->Push(blocks[c]);
    detection_.Push({});

    const int channelCount = static_cast<int>(channels_.size());
    const std::span<float> detection = detection_.Samples();
    int result = kNone;
    for (int i = 0; i < block_; ++i) {
        for (std::size_t c = 0; c < channels_.size(); ++c)
            ratioVector_[c] = channels_[c]->Ratios()[static_cast<std::size_t>(i)];
        if (removeSingle_) {
            const auto above =
                std::count_if(ratioVector_.begin(), ratioVector_.end(), [this](float r) { return r > threshold_; });
            if (above == 1)
                for (float& r : ratioVector_)
                    if (r > threshold_) r = 1.0f;
        }
        float d = 0;
        for (float r : ratioVector_)
            d += r;
        d -= static_cast<float>(channelCount - 1);
        const int at = capacity_ - block_ - sta_ + i;
        detection[static_cast<std::size_t>(at)] = d;

        const int position = capacity_ - block_ + i;
        if (active_) {
            const float positive = d < 0 ? 0.001f : d;
            logSum_ += static_cast<double>(std::log(endFactor_ * positive));
            if (logSum_ < 0) {
                active_ = false;
                result = kEnded;
                if (timeSource_) endTime_ = timeSource_(position);
                if (transition != nullptr) *transition = position;
                Post(kEndMessage, position, endTime_);
            }
            // The length rule also applies on the sample that the log-sum rule ended.
            if (++samplesSinceStart_ >= sta_ + lta_) {
                active_ = false;
                result = kEnded;
                if (notify_ != 0) tv::PostMessage(notify_, kEndMessage, 0, 0);
            }
        } else if (d > threshold_) {
            active_ = true;
            logSum_ = 0;
            samplesSinceStart_ = 0;
            result = kStarted;
            if (timeSource_) startTime_ = timeSource_(position);
            if (transition != nullptr) *transition = position;
            Post(kStartMessage, position, startTime_);
        }
    }
    return result;
}

}  // namespace jov::detectors
