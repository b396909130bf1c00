// The fractional-octave spectrum unit program: reads one server channel as its samples arrive, passes them through
// a bank of 1/1, 1/3, 1/12 or 1/24-octave band filters and averages each band's power over the averaging time. Every
// calculation time it hands out one block of five arrays of the band count M (the current spectrum, the band series
// of nominal centres, the maximum, minimum and mean spectra since the statistics began) and two values, the integral
// level without and with the frequency correction: 5M + 2 floats in all (docs/units/spectra.md).
#pragma once

#include "suite/clients/octave_spectrum.h"
#include "suite/units/estimators/band_filters.h"
#include "suite/units/estimators/spectra.h"
#include "suite/units/frame/unit_program.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tv::units {

namespace octave {

// The settings a block is computed with, as the parameters give them.
struct Settings {
    double averagingSeconds = 1.0;
    int fraction = 3;      // 1, 3, 12 or 24
    bool peak = false;     // levels as peak values (RMS x sqrt 2) rather than RMS
    bool decibels = true;  // 20 lg (level / reference) rather than the level itself
    double reference = 1;  // the channel's level for 0 dB
    int processing = 0;    // differentiation (1, 2) or integration (-1, -2) order
    estimators::Weighting weighting = estimators::Weighting::None;
};

// The filtered bands of a channel sampled at `rate`: from the lowest at least kNarrowestBand Hz wide up to the
// highest whose upper edge lies below half the rate, at most kMaxBands (the lowest are left out).
std::vector<estimators::Band> FilterBandsFor(int fraction, double rate);
inline constexpr double kNarrowestBand = 1.0;

// The bands of a narrow-band spectrum of bins `binWidth` wide: centres from the bin width up, lower edges below half
// the rate, at most kMaxBands. The cross spectrum sums its lines into these.
std::vector<estimators::Band> BandsFor(int fraction, double rate, double binWidth);
// The segment length of a narrow-band spectrum for a rate and averaging time: the largest power of two within both
// half a second and the averaging time, from 256 to 65536 samples.
std::size_t SegmentFor(double rate, double averagingSeconds);

// A level as the settings show it; a power of 0 shows as -200 dB.
float Shown(double power, const Settings& settings);

inline constexpr std::size_t kMaxBands = 407;

}  // namespace octave

class FractionalOctaveProgram final : public UnitProgram {
public:
    static constexpr const char* kName = octave::kProgramName;
    static constexpr std::int32_t kSpectrumKind = 0;
    static constexpr Clock::Ms kTick = 25;

    std::uint32_t MaxBlockBytes() const override { return (5 * octave::kMaxBands + 2) * sizeof(float); }

protected:
    void OnStarted() override { ComputeEvery(kTick); }
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    struct Statistics {
        std::vector<double> max, min, sum;
        std::size_t count = 0;
    };
    void Restart();
    bool ReadNew(const UnitParameters& parameters, int fraction);
    void WriteResultFile(const QString& path, std::span<const float> block, std::size_t bands) const;

    // Written on the GUI thread, read on the worker.
    std::atomic<bool> on_{false}, restartStatistics_{false};
    // The id of the channel at the position last written: a channel that goes takes its spectrum with it.
    std::atomic<std::int32_t> boundId_{0};
    std::mutex pathMutex_;
    QString pendingPath_;

    // The worker's own.
    std::int32_t channelId_ = 0;
    double rate_ = 0, lastTime_ = -1, lastBlock_ = -1;
    int fraction_ = 0;
    std::unique_ptr<estimators::BandFilterBank> bank_;
    Statistics statistics_;
};

}  // namespace tv::units
