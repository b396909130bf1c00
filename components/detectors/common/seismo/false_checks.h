// The five false-event checks of the station detector: one axis much stronger than another, most energy above a
// boundary frequency, the axes almost perfectly correlated, a one-sided click, and motion that is not polarized
// above its pre-event level.
#pragma once

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/signal_arrays.h"

#include <memory>

namespace jov::detectors::seismo {

class CAmplRatio final : public CCustomFalseEvent {
public:
    enum Param { kThresholdAmpl, kThresholdEnergy };
    enum Diag { kRatioAmpl, kRatioEnergy };
    CAmplRatio();
    std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n) override;
    using CCustomFalseEvent::Calculate;
};

class CBroadBandNoise final : public CCustomFalseEvent {
public:
    enum Param { kThreshold, kFrequency };
    enum Diag { kEnergyTotal, kEnergyHigh, kRatio };
    CBroadBandNoise();
    // The rate of the signals, for the high-pass filters.
    void SetSampleRate(double rate);
    // The three high-pass filters designed afresh at the boundary frequency: 0, or -1 when one fails.
    std::int32_t Prepare() override;
    std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n) override;
    using CCustomFalseEvent::Calculate;

private:
    double rate_ = 0;
    CIirFiltrInternalDouble filters_[3];
    SmartArrayF64 work_;
};

class CFalseEventCorrelation final : public CCustomFalseEvent {
public:
    enum Param { kThreshold };
    enum Diag { kCorrelationMax };
    CFalseEventCorrelation();
    std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n) override;
    using CCustomFalseEvent::Calculate;
};

// The value histogram of one axis: `counts` bins from `origin` on, each `width` wide around its centre.
struct Histogram {
    std::vector<int> counts;
    float origin = 0;
    float width = 0;
};
// The mode's position in one axis's value range.
struct ModeStats {
    float mean = 0, deltaMean = 0, valueUp = 0, valueDown = 0, ratio = 0;
};

// Where the check runs: inside the station detector, its value follows the largest ratio of the axes; run alone on
// three arrays, the mean of the axes' ratios over the threshold, with a wider threshold range and a higher default.
enum class ClickVariant { kDetector, kAlone };

class CEliminateUnipolarClicks_2 final : public CCustomFalseEvent {
public:
    enum Param { kThresholdRatio };
    // Per axis five fields, X then Y then Z.
    enum Diag { kMean, kDeltaMean, kValueUp, kValueDown, kRatio, kFieldsPerAxis };
    explicit CEliminateUnipolarClicks_2(ClickVariant variant = ClickVariant::kDetector);
    // Any of the three may be missing; the present ones are evaluated.
    std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n) override;
    using CCustomFalseEvent::Calculate;

    // False for n < 0 or fewer than two values that are numbers.
    static bool CalcHistogram(const float* values, int n, Histogram* histogram);
    // False when the histogram fails or has fewer than two bins.
    static bool ModeStatistics(const float* values, int n, ModeStats* stats);

private:
    ClickVariant variant_;
};

class CFalseEventPolarization final : public CCustomFalseEvent {
public:
    enum Param { kTimeAverArray, kTimeAverMaxAxis, kTimePreHistory };
    enum Diag { kMaxAxis, kMaxAxisPre, kStdAxisPre };
    static constexpr int kWindow = 20;
    static constexpr int kPreHistory = 2000;

    CFalseEventPolarization();
    std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n) override;
    using CCustomFalseEvent::Calculate;

    // The largest eigenvalue of the covariance of one window of w samples; false when it has no positive roots.
    static bool WindowMaxEigen(const float* x, const float* y, const float* z, int w, double* out);
    // Fills the valleys of the AxisMax signal: only raises samples.
    void SmoothEnvelope() { SmoothEnvelope({axisMax_.Data(), axisMax_.Size()}); }
    static void SmoothEnvelope(std::span<float> s);
    const SmartArray& AxisMax() const { return axisMax_; }

    // Calculate rewrites the configuration structure first. An owner whose thread reads that structure and sets the
    // parameters while the calculation runs on another clears this and rewrites it itself before it hands an event
    // over (the calculation reads none of the three parameters).
    bool rewritesConfiguration = true;

private:
    SmartArray axisMax_;
};

}  // namespace jov::detectors::seismo
