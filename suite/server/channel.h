// One channel of the server: what callers ask of it (name, unit, rate, levels, ids), its history, and where its
// samples come from. A channel with a source is produced lazily up to the time it is asked for; a virtual channel
// grows only when its owner writes. Every member is safe to call from any thread.
#pragma once

#include "suite/server/history.h"
#include "suite/server/source.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace tv::server {

// Server channel types (GetChannelType). 0 = an input that may drive a virtual channel's time. A sensor network
// device (docs/simulated-sensors.md) delivers its first channel as type 6, which counts for the device's place in the
// device server's order, and the others as type 7.
enum class ChannelType : std::int32_t {
    Input = 0,
    GeneratorOutput = 1,
    Virtual = 3,
    NetworkDevice = 6,
    NetworkChannel = 7
};

// Results of the data calls. 0 is success; the failures leave the caller's buffer untouched.
enum ReadResult : std::int32_t {
    kReadOk = 0,
    kNotYet = 1,          // the asked time is later than the channel's newest sample at that decimation
    kNoChannel = -1,      // no channel at that position, or it is gone
    kBadDecimation = -2,  // a decimation outside 0 .. kLevels-1
    kBadCount = -8,       // a count below 1 or above what is held
    kBadTime = -12,       // a time that is not a number
    kNoBuffer = -13,      // no buffer, or one shorter than the count
    kTooOld = -14,        // the first asked sample is older than the history (or than the channel)
    kNotVirtual = -20,    // a write into a channel that is not the caller's own virtual channel
};

struct ChannelSpec {
    QString name;
    QString unit;
    double rate = 1000;  // Hz
    float maxLevel = 10;
    float minLevel = -10;
    float reference = 1;  // for decibels
    float offset = 0;     // DC offset
    float sensitivity = 1;
    ChannelType type = ChannelType::Input;
    QString infoFile;
    // A rising crossing of this magnitude opens an event window (GetEventWindow); 0 = half the maximum level.
    float eventLevel = 0;
};

// The last event window of a channel: samples around a rising crossing of its event level.
struct EventWindow {
    std::int32_t key = 0;    // 0 = none yet; counts up from 1
    std::int64_t first = 0;  // level 0 index of the first sample
    std::int32_t count = 0;
    double time = 0;  // server time of the first sample, seconds
};

class Channel {
public:
    // Samples before and after the crossing in an event window.
    static constexpr std::int32_t kEventBefore = 200;
    static constexpr std::int32_t kEventAfter = 800;

    // A channel whose sample 0 lies at server time startMs (milliseconds). Without a source it is virtual.
    Channel(std::int32_t id, ChannelSpec spec, std::int64_t startMs, std::shared_ptr<const Source> source);

    std::int32_t Id() const { return id_; }
    const ChannelSpec& Spec() const { return spec_; }  // fixed for the channel's life

    // Server time of sample 0, seconds.
    double StartTime();
    // Seconds of server time up to which data exist (the newest sample), or -1 before the first sample.
    double Time(std::int64_t nowMs);
    // Count samples at rate / 10^k, the last one at time (seconds of server time), into out.
    std::int32_t Read(int k, double time, std::int32_t count, std::span<float> out, std::int64_t nowMs);
    // The root mean square of the last 0.1 s.
    float Level(std::int64_t nowMs);
    EventWindow LastEvent(std::int64_t nowMs);
    // The samples of an event window still held; false when the key is not the last event's or it is gone.
    bool ReadEvent(std::int32_t key, std::span<float> out, double* time, std::int32_t* count, std::int64_t nowMs);

    // A channel with a source: from the next sample not yet produced (as of nowMs) on, samples come from `source`.
    void SetSource(std::shared_ptr<const Source> source, std::int64_t nowMs);
    // A virtual channel: appends samples whose last one lies at `time`. A write that starts before the newest sample
    // keeps only its newer part; one that leaves a gap holds the last value across it.
    std::int32_t Write(double time, std::span<const float> samples);

    // Stops and restarts a channel with a source (the device stopped and started): while stopped its time stands;
    // after a restart its samples count again from the restart.
    void Stop(std::int64_t nowMs);
    void Start(std::int64_t nowMs);

    // Level 0 samples produced ahead of a read are at most this many; a channel not read for longer starts its history
    // again that far back, so a read after hours of simulated time costs no more than one after minutes.
    static constexpr std::int64_t kCatchUpLimit = 100 * kHistoryLength;

private:
    double SampleTime(int k, std::int64_t index) const {
        return start_ + static_cast<double>(index) * static_cast<double>(DecimationOf(k)) / spec_.rate;
    }
    std::int64_t TargetEnd(std::int64_t nowMs) const;
    void ProduceLocked(std::int64_t nowMs);
    void AppendLocked(std::span<const float> samples);
    void CloseEventLocked();

    const std::int32_t id_;
    const ChannelSpec spec_;
    const bool virtual_;
    float eventLevel_;

    std::mutex mutex_;
    double start_;  // server time of sample 0, seconds
    bool running_ = true;
    bool started_;  // sample 0 has its time: from the start with a source, at the first write without
    std::shared_ptr<const Source> source_;
    History history_;
    std::vector<float> scratch_;
    // Event detection on level 0.
    bool above_ = false;
    std::int64_t pendingCrossing_ = -1;
    EventWindow event_;
};

}  // namespace tv::server
