// The synchronisation-control unit program: once a second it judges every channel of the measurement server by the
// samples that arrived since the last look and hands out three arrays indexed by server channel number: data
// quality, synchronisation quality and supply-network (mains) interference. Each element is a grade: 3 good, 2 fair,
// 1 poor, 0 no data.
#pragma once

#include "suite/units/frame/unit_program.h"

#include <map>
#include <span>

namespace tv::units {

namespace quality {

enum Grade : int { kNoData = 0, kPoor = 1, kFair = 2, kGood = 3 };

// Samples outside the channel's allowed levels (at or beyond them) or not finite.
Grade JudgeData(std::span<const float> samples, float minLevel, float maxLevel);
// How far the channel's newest sample lags behind the server's time, in seconds; a channel without samples yet
// (time below 0) has no data.
Grade JudgeSync(double channelTime, double serverTime);
// The share of the signal's AC power that lies at the mains frequency and its second and third harmonics (those
// below the Nyquist frequency), by Goertzel's algorithm; 0 for a signal without AC power.
double MainsShare(std::span<const float> samples, double rate);
Grade JudgeMains(double share);

inline constexpr double kMainsFrequency = 50;

}  // namespace quality

class SignalQualityProgram final : public UnitProgram {
public:
    static constexpr const char* kName = "SignalQuality";
    static constexpr std::int32_t kData = 0, kSync = 1, kMains = 2;
    // One element per server channel, for the first this many channels.
    static constexpr std::int32_t kMaxChannels = 400;
    static constexpr Clock::Ms kPeriod = 1000;

protected:
    void OnStarted() override { ComputeEvery(kPeriod); }
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    // The newest sample time seen of each channel, by id: the worker's own.
    std::map<std::int32_t, double> lastTimes_;
};

}  // namespace tv::units
