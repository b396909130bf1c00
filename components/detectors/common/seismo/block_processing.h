// The station detector's per-second work on the reader's thread: the blocks of X, Y and Z aligned into sets, their
// quality, the band filter (and the differences of a velocimeter or seismometer), the peaks of each second and the
// step of the STA/LTA trigger.
#pragma once

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/sta_lta.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace jov::detectors::seismo {

// Quality bits of a block; 0 is good.
inline constexpr std::uint32_t kQualityEmpty = 8, kQualityNotRead = 16;

struct BlockRecord {
    double time = 0;  // server seconds of the read
    std::uint32_t quality = 0;
    std::vector<float> samples;
};

// A block as the server answered its read: 0 is checked against ±maxValue; any other answer marks the block not
// read, so that no earlier block's samples pass for this one, and so does a sample that is not a finite number.
BlockRecord MakeBlockRecord(double time, std::int32_t readResult, std::span<const float> samples, float maxValue);

struct BlockSet {
    double time = 0;
    std::uint32_t quality = 0;
    std::array<std::vector<float>, 3> samples;
};

// Three queues, one per axis, each spanning at most 10 seconds. A set is the earliest front of the three with the
// fronts of that time removed; it needs a block in every queue.
class BlockSynchronizer {
public:
    static constexpr double kSpan = 10;
    void Push(int channel, BlockRecord record);
    std::optional<BlockSet> Collect();
    void Clear();

private:
    std::array<std::deque<BlockRecord>, 3> queues_;
};

enum SensorType : std::uint32_t { kAccelerometer = 0, kVelocimeter = 1, kSeismometer = 2 };

class BlockProcessor {
public:
    static constexpr int kStartSets = 11;
    enum Outcome { kSkipped, kStarting, kProcessed };

    // The filters for a rate, a band and a sensor type; the start mode begins again. False when the band filter
    // could not be designed (the sets then pass unfiltered).
    bool Setup(double rate, float low, float high, std::uint32_t sensorType);
    void RestartStartMode() { startSets_ = 0; }

    // One collected set: a set of bad quality is skipped; the first sets after a start are only filtered; then the
    // peaks (X, Y, Z and the amplitude) are measured and the trigger takes the set.
    Outcome Process(BlockSet& set, CDetectorShiftSTA_LTA& trigger);

    const std::array<float, 4>& Peaks() const { return peaks_; }
    int TriggerState() const { return triggerState_; }
    int TriggerPosition() const { return triggerPosition_; }
    double Rate() const { return rate_; }

private:
    struct Axis {
        CIirFiltrBandDouble band;
        std::unique_ptr<CIirFiltrSimpleDouble> difference;
    };
    void Filter(Axis& axis, std::vector<float>& samples);

    double rate_ = 100;
    bool bandDesigned_ = false;
    int startSets_ = 0;
    int triggerState_ = 0;
    int triggerPosition_ = 0;
    std::array<float, 4> peaks_{};
    std::vector<double> work_;
    std::array<Axis, 3> axes_;
};

}  // namespace jov::detectors::seismo
