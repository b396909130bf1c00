// Aligning, checking and filtering the seconds of the three axes.
#include "components/detectors/common/seismo/block_processing.h"

#include "components/detectors/common/pressure_detection.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors::seismo {

// Turns the reads of three axes into filtered samples, peaks and a trigger state, one set at a
// time. A read becomes a record with a quality word, waits in its axis's queue and leaves in a set
// whose quality is the OR of three records, so one bad axis makes the processor skip the whole
// set. The filters carry state from set to set, so sets have to be processed in time order after
// Setup.
BlockRecord MakeBlockRecord(double time, std::int32_t readResult, std::span<const float> samples, float maxValue) {
    BlockRecord record;
    record.time = time;
    if (readResult != 0) {
        record.quality = kQualityNotRead;
        if (readResult == 1) record.samples.assign(samples.begin(), samples.end());
        return record;
    }
    std::uint32_t flags = 0;
    CheckBlockRange(samples, -maxValue, maxValue, flags);
    record.quality = flags;
    record.samples.assign(samples.begin(), samples.end());
    // Assigned, not added: an empty block ends as exactly kQualityEmpty, since the finite test
    // below holds for a block without samples.
    if (samples.empty()) record.quality = kQualityEmpty;
    // A sample that is not a number passes no range test and would stay in the filters for good: the block is as
    // good as not read.
    if (!std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); }))
        record.quality |= kQualityNotRead;
    return record;
}

void BlockSynchronizer::Push(int channel, BlockRecord record) {
    if (channel < 0 || channel > 2) return;
    auto& queue = queues_[std::size_t(channel)];
    queue.push_back(std::move(record));
    // The test is strict: blocks at 0, 1 and so on to 10 all stay, and one at 11 drops the one at
    // 0.
    if (queue.back().time - queue.front().time > kSpan) queue.pop_front();
}

std::optional<BlockSet> BlockSynchronizer::Collect() {
    if (std::any_of(queues_.begin(), queues_.end(), [](const auto& q) { return q.empty(); })) return std::nullopt;
    BlockSet set;
    set.time = std::min({queues_[0].front().time, queues_[1].front().time, queues_[2].front().time});
    for (std::size_t k = 0; k < 3; ++k) {
        const BlockRecord& front = queues_[k].front();
        set.quality |= front.quality;
        set.samples[k] = front.samples;
    }
    // The set's time is a copy of one front's, so the exact comparison removes at least one block.
    // With fronts at 5, 5 and 6 the block at 6 stays for the next set, which is why samples are
    // copied above, not moved.
    for (auto& queue : queues_)
        if (queue.front().time == set.time) queue.pop_front();
    return set;
}

void BlockSynchronizer::Clear() {
    for (auto& queue : queues_)
        queue.clear();
}

bool BlockProcessor::Setup(double rate, float low, float high, std::uint32_t sensorType) {
    rate_ = rate;
    startSets_ = 0;
    triggerState_ = 0;
    bool designed = true;
    for (Axis& axis : axes_) {
        // The running result stands last, so that a failure on one axis does not keep the
        // following axes from being set up.
        designed = axis.band.SetSampleRate(&rate_) && axis.band.Init(low, high) && designed;
        if (sensorType <= kSeismometer) {
            axis.difference.reset();
            if (sensorType != kAccelerometer) {
                axis.difference = std::make_unique<CIirFiltrSimpleDouble>();
                axis.difference->SetSampleRate(&rate_);
                axis.difference->SetFilter(sensorType == kVelocimeter ? 2 : 3, 0);
            }
        }
        if (axis.difference) axis.difference->Reset();
    }
    bandDesigned_ = designed;
    return designed;
}

void BlockProcessor::Filter(Axis& axis, std::vector<float>& samples) {
    work_.assign(samples.begin(), samples.end());
    const int n = static_cast<int>(work_.size());
    if (bandDesigned_) axis.band.Filtration(work_.data(), n);
    if (axis.difference) axis.difference->Filtration(work_.data(), n);
    std::transform(work_.begin(), work_.end(), samples.begin(), [](double v) { return static_cast<float>(v); });
}

BlockProcessor::Outcome BlockProcessor::Process(BlockSet& set, CDetectorShiftSTA_LTA& trigger) {
    if (set.quality != 0) return kSkipped;
    const std::size_t n = set.samples[0].size();
    if (n == 0 || set.samples[1].size() != n || set.samples[2].size() != n) return kSkipped;
    for (std::size_t k = 0; k < 3; ++k)
        Filter(axes_[k], set.samples[k]);
    // Counted after filtering, so that the filters run in on these sets; skipped sets do not
    // count. Eleven sets return here and the twelfth is the first to be measured.
    if (startSets_ < kStartSets) {
        ++startSets_;
        return kStarting;
    }
    float amplitude = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto [lo, hi] = std::minmax_element(set.samples[k].begin(), set.samples[k].end());
        peaks_[k] = std::max(std::abs(*lo), std::abs(*hi));
    }
    // The longest vector at one sample, not the length made of the three peaks: (3, 0, 0) in one
    // sample and (0, 4, 0) in another give 4, not 5.
    for (std::size_t i = 0; i < n; ++i)
        amplitude = std::max(amplitude,
                             std::sqrt(set.samples[0][i] * set.samples[0][i] + set.samples[1][i] * set.samples[1][i] +
                                       set.samples[2][i] * set.samples[2][i]));
    peaks_[3] = amplitude;
    const std::span<const float> blocks[3] = {set.samples[0], set.samples[1], set.samples[2]};
    int position = 0;
    triggerState_ = trigger.Process(blocks, &position);
    triggerPosition_ = position;
    return kProcessed;
}

}  // namespace jov::detectors::seismo
