// The hydrophone's block analysers: a wavelet-packet tree that runs on across blocks and gives one value per band
// and block, a windowed real FFT, and the decimator by ten with its time-stamped output list.
#pragma once

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/wavelet_packets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

struct IppsFFTSpec_C_32fc;
struct Ipp32fc;

namespace jov::detectors {

// The hydrophone's signal classes take two times, or a designed band centre and its nominal frequency, as one when
// |a − b| ≤ 0.0005 · |a + b|: a rule of their own, ten times looser than the system's 5e-5 (tv::WithinTolerance),
// on which depends which blocks count as contiguous and which bands are made.
inline bool WithinSignalTolerance(double a, double b) {
    return std::abs(a - b) <= 0.0005 * std::abs(a + b);
}

// The decimator's test for a break between blocks, |a − b| > 0.0005 · |a + b|. As with tv::BeyondTolerance it is not
// the negation of WithinSignalTolerance: a NaN time passes neither, so it is taken as no break.
inline bool BeyondSignalTolerance(double a, double b) {
    return std::abs(a - b) > 0.0005 * std::abs(a + b);
}

// The wavelet-packet tree as one continuous transform over a sequence of blocks: every band's state keeps the tail
// of the previous block, and each block of s * 2^level samples leaves s samples in every deepest band, of which the
// first is the band's value for the block.
class CTimePacketFDWT final : public CCustomPacketFDWT {
public:
    CTimePacketFDWT() = default;
    ~CTimePacketFDWT() override = default;

    // Wavelet, level (1..13) and s, the samples per deepest band and block; the inverse is never made. The result
    // holds the flags of CCustomFDWT (negative when the states or buffers could not be made).
    int Setup(int wavelet, int level, bool inverseWanted, int samplesPerBand) override;
    bool Rebuild() override;

    // Transforms one block of `BlockLength()` samples; false, with all band values 0, when it cannot.
    bool ProcessBlock(std::span<const float> block);
    // The centre of deepest band j when fs / 2 is split into 2^level equal bands; -1 outside the bands.
    float BandFrequency(const float* fs, int band) const;

    void SetAbsoluteValues(bool on) { absolute_ = on; }
    int BlockLength() const { return samplesPerBlock_[0]; }
    // Samples of one band of level k in each block.
    int SamplesPerBlock(int level) const;
    std::span<const float> BandValues() const { return bandValues_; }

private:
    bool AllocStreamBuffers();

    // streams_[k][j]: band j of level k for the current block.
    std::vector<std::vector<std::vector<float>>> streams_;
    int samplesPerBand_ = 1;
    bool absolute_ = false;
    std::array<int, 32> samplesPerBlock_{};
    std::vector<float> bandValues_;
};

// Magnitudes of a windowed real FFT of 2^order samples, N / 2 bins, unscaled.
class CRealFFT {
public:
    enum Window { kNone = 0, kHamming = 1, kHann = 2, kBartlett = 3 };

    CRealFFT() = default;
    virtual ~CRealFFT();
    CRealFFT(const CRealFFT&) = delete;
    CRealFFT& operator=(const CRealFFT&) = delete;

    // Binds the sampling frequency (kept as a pointer), the order (below 32) and the window (0..3).
    void Bind(const float* fs, int order, int window);
    // A new order frees and rebuilds the plan and buffers; 0 or the current order changes nothing.
    bool SetOrder(int order);
    // Windows and transforms `Length()` samples of `block`; the magnitudes are then `Magnitudes()`.
    bool ProcessBlock(const float* block);
    // The centre of bin j, fs / N * (j + 0.5); 0 when not valid or outside the bins.
    float BinFrequency(int bin) const;

    bool Valid() const { return valid_; }
    int Order() const { return order_; }
    int Length() const { return length_; }
    std::span<const float> Magnitudes() const { return {input_.data(), static_cast<std::size_t>(length_ / 2)}; }

private:
    void Free();

    bool valid_ = false;
    int window_ = kHamming;
    const float* fs_ = nullptr;
    int order_ = 0;
    int length_ = 0;
    // The real block runs through the complex transform of the same length.
    IppsFFTSpec_C_32fc* spec_ = nullptr;
    std::vector<float> input_;
    std::vector<float> spectrum_;
};

// A sample of the time-stamped list: filled is 1 for a filler that stands for a missing sample.
template <typename Value>
struct TimedSample {
    double time = 0;
    int filled = 0;
    Value value{};
};

// The newest `capacity` samples of a stream of period 1 / rate, each with its time; missing samples are stood in
// for by fillers of value NaN, late samples replace the ones they belong to.
template <typename Value>
class CBufferForDataWithTime {
public:
    enum Error {
        kOk = 0,
        kNotValid = -1,
        kBadCount = -8,
        kAfterNewest = -11,
        kNegativeTime = -12,
        kNoDestination = -13,
        kBeforeOldest = -14
    };

    virtual ~CBufferForDataWithTime() = default;

    // True when both are positive; a larger capacity starts the list anew with that many fillers at time 0.
    bool Init(double rate, int capacity) {
        valid_ = capacity > 0 && rate > 0;
        if (valid_ && capacity > capacity_) {
            capacity_ = capacity;
            period_ = 1.0 / rate;
            samples_.assign(static_cast<std::size_t>(capacity), Filler(0));
        }
        return valid_;
    }

    void Add(const TimedSample<Value>& sample) {
        if (!valid_ || samples_.empty()) return;
        const double newest = samples_.back().time;
        const double expected = newest + period_;
        const double t = sample.time;
        if (WithinSignalTolerance(t, expected)) {
            Append(sample);
            return;
        }
        if (t > expected) {
            // Only the last capacity fillers could survive the sample that follows them.
            const double gap = std::floor((t - newest) / period_ + 0.5) - 1;
            const double fillers = std::min(gap, static_cast<double>(capacity_));
            for (double i = gap - fillers; i < gap; ++i)
                Append(Filler(expected + i * period_));
            Append(sample);
            return;
        }
        if (t < samples_.front().time) return;
        const double back = std::floor((newest - t) / period_ + 0.5);
        if (back < static_cast<double>(samples_.size())) {
            TimedSample<Value>& slot = samples_[samples_.size() - 1 - static_cast<std::size_t>(back)];
            slot.value = sample.value;
            slot.filled = sample.filled;
        }
    }

    // The n samples ending at the newest one not later than `time`, oldest first into `out`; NaN before the
    // oldest stored sample. 0 or one of the errors above.
    int GetValues(double time, int n, Value* out) const {
        if (!valid_) return kNotValid;
        if (out == nullptr) return kNoDestination;
        if (n <= 0 || n > capacity_) return kBadCount;
        if (time < 0) return kNegativeTime;
        if (samples_.empty() || time < samples_.front().time + n * period_) return kBeforeOldest;
        if (time > samples_.back().time) return kAfterNewest;
        auto at = samples_.rbegin();
        while (at != samples_.rend() && at->time > time)
            ++at;
        for (int i = n - 1; i >= 0; --i) {
            out[i] = at != samples_.rend() ? at->value : std::numeric_limits<Value>::quiet_NaN();
            if (at != samples_.rend()) ++at;
        }
        return kOk;
    }

    bool Valid() const { return valid_; }
    double Period() const { return period_; }
    int Capacity() const { return capacity_; }
    const std::deque<TimedSample<Value>>& Samples() const { return samples_; }

private:
    static TimedSample<Value> Filler(double time) { return {time, 1, std::numeric_limits<Value>::quiet_NaN()}; }

    void Append(const TimedSample<Value>& sample) {
        if (static_cast<int>(samples_.size()) >= capacity_) samples_.pop_front();
        samples_.push_back(sample);
    }

    bool valid_ = false;
    double period_ = 0;
    int capacity_ = 0;
    std::deque<TimedSample<Value>> samples_;
};

// Decimation by ten: a Butterworth low-pass at the output's Nyquist frequency, then every tenth sample, in phase
// with whole seconds, into a list of the last 300 s. A gap in the input restarts the filter and the phase.
class CDecimation {
public:
    CDecimation() = default;
    virtual ~CDecimation() = default;
    CDecimation(const CDecimation&) = delete;
    CDecimation& operator=(const CDecimation&) = delete;

    bool Init(double rate);
    // n samples whose last one is at `endTime` (server seconds).
    bool ProcessBlock(int n, const float* samples, double endTime);

    bool Valid() const { return valid_; }
    bool Locked() const { return locked_; }
    const CBufferForDataWithTime<double>& Output() const { return output_; }

private:
    bool valid_ = false;
    bool locked_ = false;
    std::uint8_t counter_ = 0;
    std::uint8_t factor_ = 10;
    double rate_ = 0;
    double period_ = 0;
    double lastEnd_ = 0;
    CBufferForDataWithTime<double> output_;
    CIirFiltrInternalDouble lowPass_;
    std::vector<double> work_;
};

}  // namespace jov::detectors
