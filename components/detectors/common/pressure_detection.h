// The leak-detection pressure sensor's detection: for every one-second block of its channel it checks the block,
// low-passes it, follows the block mean against an adaptive pressure band, detects pressure-drop events, judges
// stationarity over the last 300 blocks and renews the band. It knows no component: what it has to tell goes to a
// sink, and the onset refinement that needs the server is handed in.
#pragma once

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/lds_config.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace jov::detectors {

// Fault bits found in a block.
inline constexpr std::uint32_t kFaultNoSamples = 0x08;
inline constexpr std::uint32_t kFaultNotYet = 0x10;  // the server answered "later than the newest sample"
inline constexpr std::uint32_t kFaultBelowLower = 0x60;
inline constexpr std::uint32_t kFaultAboveUpper = 0xA0;
// Limits that stand for none.
inline constexpr float kNoLowerLimit = FLT_MIN;
inline constexpr float kNoUpperLimit = FLT_MAX;

// False, with the fault bits, when the block is empty or leaves the limits.
bool CheckBlockRange(std::span<const float> x, float lower, float upper, std::uint32_t& flags);

struct PressureBand {
    float lower = 0, upper = 0, mean = 0, half = 0;  // MPa
};

// The running statistics of one event.
struct EventStatistics {
    std::int32_t sign = -1;  // -1: drops (the pressure sensor), else rises
    float average = 0;
    float extreme = 0;  // carries over from earlier events until a hot start
    float intensity = 0;
    std::uint32_t count = 0;

    void Add(float x);
};

// The last 300 block means: their range decides stationarity, their mean and spread give the band.
class StationarityWindow {
public:
    static constexpr int kSize = 300;
    static constexpr float kBaseHalfWidth = 0.0015f;  // MPa, for one sample per value

    void Reset();
    // Stores a value; state is 0 until the window was filled with decisions on, then 1 when the range is within the
    // stationarity limit, else -1.
    void Add(float v, int& state, bool& changed);
    bool ComputeBand(PressureBand& band) const;

    bool filled = false;
    bool decisions = false;
    int samplesPerValue = 1;
    float minimum = FLT_MAX;
    float maximum = 0;
    float baseHalfWidth = kBaseHalfWidth;
    float configuredHalfWidth = 0;  // "DeltaPress_MPa"; 0 = none
    float halfWidthFloor = kBaseHalfWidth;
    float stationarityLimit = 0.003f;
    int state = 0;

private:
    void Recompute(int count);

    int position_ = 0;
    int minIndex_ = 0, maxIndex_ = 0;
    std::vector<float> values_ = std::vector<float>(kSize, 0.0f);
};

enum class EventStatus : std::int32_t { None = 0, Started = 1, Continues = 2, Ended = 3 };

// What the detection tells its component; called on the reader's thread.
class PressureDetectionSink {
public:
    virtual ~PressureDetectionSink() = default;
    virtual void Fault(std::uint32_t flags) = 0;
    virtual void StationarityChanged(int state) = 0;
    virtual void BandRenewed() = 0;
    // The band was renewed, in or out of the start mode; for traces.
    virtual void NewThresholds(const PressureBand& /*band*/) {}
};

// One block as the reader hands it over.
struct PressureBlock {
    std::span<float> samples;     // filtered in place
    std::int32_t readResult = 0;  // of the server's data request; 0 = read
    double end = 0;               // server seconds
    double duration = 1;          // seconds
};

class PressureDetection {
public:
    // Where an event that starts in the current block really began (server seconds), or nothing.
    using RefineStart = std::function<std::optional<double>()>;

    // The result that posts nothing and reads the next block at once, and the one that hands a block result over.
    static constexpr std::int32_t kNothing = 0x40000000;
    static constexpr std::int32_t kResult = 0;

    // The sensor's parameters and the line's constants; both must outlive the detection. Null means no sensor.
    void Bind(const lds::ParamSS* sensor, const lds::ConstLine* line);
    const lds::ParamSS* Sensor() const { return sensor_; }

    // Cold start: the filter designed at `rate`, the window emptied and scaled to `samplesPerBlock`.
    void Prepare(double rate, int samplesPerBlock);
    // Hot start: back to learning; a restart command also renews the band at once once the window is full.
    void Restart(bool renewBandNow);

    std::int32_t Process(PressureBlock block, PressureDetectionSink& sink, const RefineStart& refine);

    // State the component reads while the reader waits, and changes through the restart commands.
    bool reportPending = false;
    bool renewBandNow = false;
    bool countBlocksDuringEvents = false;
    bool startMode = false;
    int blockCounter = 0;
    int renewals = 0;
    int renewalsNeeded = 4;
    float blockMean = 0;
    float relative = std::numeric_limits<float>::quiet_NaN();
    bool bandValid = false;
    PressureBand band;
    EventStatistics statistics;
    EventStatus status = EventStatus::None;
    double eventStart = 0, eventEnd = 0;
    StationarityWindow window;

private:
    const lds::ParamSS* sensor_ = nullptr;
    const lds::ConstLine* line_ = nullptr;
    bool restartPending_ = true;
    double rate_ = 0;  // the filter reads it through a pointer
    CIirFiltrInternalDouble filter_;
    bool filterReady_ = false;
    std::vector<double> buffer_ = std::vector<double>(1000);
};

// The renewals a start mode of `minutes` lasts: one every 300 blocks of a second.
int RenewalsNeeded(int minutes);

}  // namespace jov::detectors
