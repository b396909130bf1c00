// The two cross spectrum unit programs: both read a pair of server channels as their samples arrive and average
// their cross spectrum. The narrow-band one hands out each line's cross power, its real and imaginary parts, phase,
// coherence and transfer function as one block per result kind; the fractional-octave one sums the lines into bands
// and hands out one block of six sections (docs/units/cross-spectra.md).
#pragma once

#include "suite/clients/cross_spectrum.h"
#include "suite/units/estimators/spectra.h"
#include "suite/units/frame/unit_program.h"

#include <atomic>
#include <complex>
#include <memory>
#include <mutex>
#include <vector>

namespace tv::units {

namespace cross {

// Two server channels read alike on a unit's worker: the samples of both that arrived since the last read, at one
// decimation, over the same stretch of time. Each side is bound to the channel at a position when it is written, so
// a channel that goes takes its results with it.
class ChannelPair {
public:
    enum class Outcome {
        Nothing,  // no new samples yet
        Samples,  // new samples of both
        Broken,   // a side names no channel, or the two are sampled at different rates
    };

    // GUI thread: side 0 or 1 to the channel now at the position, or to none.
    void Bind(int side, std::int32_t position);

    // Worker: what is new at rate / 10^decimation; the first read of a stretch reaches `firstSeconds` back, and at
    // least `firstSamples` (so that a segment longer than the averaging time has its samples at once). `fresh`
    // tells that this read began a new stretch (another channel, rate or decimation, or one that fell behind the
    // history): what was averaged before belongs to other samples.
    Outcome Read(int decimation, double firstSeconds, std::size_t firstSamples, std::vector<float>& first,
                 std::vector<float>& second, bool& fresh);
    // The next read begins a new stretch.
    void Forget() { next_ = -1; }
    // Of the last read: the rate of its samples and each channel's level for 0 dB.
    double Rate() const { return rate_; }
    double Reference(int side) const { return references_[side]; }

private:
    std::atomic<std::int32_t> ids_[2] = {0, 0};

    // The worker's own.
    std::int32_t readIds_[2] = {0, 0};
    int decimation_ = -1;
    double rate_ = 0, baseRate_ = 0;
    double references_[2] = {1, 1};
    std::int64_t next_ = -1;  // the first channel's next sample at the decimation
};

// The cross spectrum averaged linearly over the last m segments, or exponentially with the weight of m segments (the
// first m averaged linearly), as it grows segment by segment.
class CrossAverage {
public:
    CrossAverage(std::size_t segment, estimators::Window window, std::size_t averages, bool exponential);

    // Both channels' next samples; true when at least one new segment came in.
    bool Push(std::span<const float> first, std::span<const float> second);
    std::size_t Segment() const { return segment_; }
    std::size_t Averages() const { return averages_; }
    estimators::Window WindowKind() const { return window_; }
    bool Exponential() const { return exponential_; }

    const std::vector<double>& First() const { return exponential_ ? s11_ : spectrum_.First(); }
    const std::vector<double>& Second() const { return exponential_ ? s22_ : spectrum_.Second(); }
    const std::vector<std::complex<double>>& Cross() const { return exponential_ ? s12_ : spectrum_.Cross(); }

private:
    std::size_t segment_, averages_;
    estimators::Window window_;
    bool exponential_;
    estimators::AveragedCrossSpectrum spectrum_;  // of one segment at a time when exponential
    std::size_t untilSegment_;                    // samples still to come before the next segment is taken
    std::size_t taken_ = 0;
    std::vector<double> s11_, s22_;
    std::vector<std::complex<double>> s12_;
};

// The averaged spectra of a pair as the results take them. A channel whose power is nothing beside the other's
// (below the rounding of the transform, which lends a silent channel a trace of the other) is taken as silent: its
// powers and the cross powers are 0. So is a line that holds nothing beside its channel's whole power.
struct PairSpectra {
    std::vector<double> s11, s22;
    std::vector<std::complex<double>> s12;
};
PairSpectra SpectraOf(const CrossAverage& average);

// |S12|² / (S11 S22), 0 where either power is 0.
double CoherenceOf(double s11, double s22, std::complex<double> s12);
// The phase of a cross power in degrees, -180 .. 180.
double PhaseDegrees(std::complex<double> s12);

// The segment of the narrow-band unit for a line count: the power of two from twice the count.
std::size_t SegmentForLines(std::int32_t lines);

}  // namespace cross

// Shared by both programs: the switch, the restart, the channel writes and the result-file path.
class CrossProgramBase : public UnitProgram {
protected:
    struct Indices {
        std::int32_t first, second, restart, file, on, off;
    };
    explicit CrossProgramBase(Indices indices) : indices_(indices) {}

    void OnStarted() override { ComputeEvery(kTick); }
    void OnParameter(std::int32_t index) override;
    // The worker's view of the switch and the restart: false while switched off, and the average is dropped when it
    // is off or was asked to start afresh.
    bool Running();
    // The path that arrived since the last result, taken once.
    QString TakePath();

    static constexpr Clock::Ms kTick = 100;

    cross::ChannelPair pair_;
    std::unique_ptr<cross::CrossAverage> average_;  // the worker's

private:
    Indices indices_;
    std::atomic<bool> on_{false}, restart_{false};
    std::mutex pathMutex_;
    QString pendingPath_;
};

class CrossSpectrumProgram final : public CrossProgramBase {
public:
    static constexpr const char* kName = cross::narrow::kProgramName;
    CrossSpectrumProgram();
    std::uint32_t MaxBlockBytes() const override { return cross::narrow::kMaxLines * sizeof(float); }

protected:
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;
};

class CrossOctaveProgram final : public CrossProgramBase {
public:
    static constexpr const char* kName = cross::octave::kProgramName;
    static constexpr std::size_t kMaxBands = 407;
    CrossOctaveProgram();
    std::uint32_t MaxBlockBytes() const override { return cross::octave::kSections * kMaxBands * sizeof(float); }

protected:
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;
};

}  // namespace tv::units
