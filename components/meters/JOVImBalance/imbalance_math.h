// The mathematics of rotor imbalance over one window of samples: vibration turned into displacement by double
// trapezoid integration, revolutions found from the tacho marks and resampled to a fixed number of points, averaged,
// and reduced to the amplitude and angle of the once-per-revolution component. Plain code over spans; the component
// feeds it windows and sends what it finds.
#pragma once

#include "components/array/common/iir_filters.h"

#include <span>
#include <vector>

namespace jov::meters {

// The once-per-revolution component of one vibration channel: amplitude (displacement) and the angles, in degrees
// from the tacho mark, of its maximum and minimum.
struct RevolutionComponent {
    float amplitude = 0;
    float maxAngle = 0;
    float minAngle = 0;
};

// Resamples the `samples` + 1 samples of `src` that one revolution spans to out.size() points. Each point averages
// the stretch of samples it covers; the first sample of a stretch counts once more, as stored results were made so.
// When the revolution already has out.size() samples they are copied.
void ResampleRevolution(std::span<const float> src, int samples, std::span<float> out);

// Reduces an averaged revolution of N points to its once-per-revolution component; `sine` and `cosine` hold
// sin(2 pi i / N) and cos(2 pi i / N).
RevolutionComponent ReduceRevolution(std::span<const float> row, std::span<const float> sine,
                                     std::span<const float> cosine);

class CRevolutionAnalyser {
public:
    static constexpr int kDefaultPoints = 125;
    static constexpr float kDefaultRate = 25000.0f;

    // One vibration channel, kDefaultPoints points per revolution, kDefaultRate Hz.
    CRevolutionAnalyser();
    CRevolutionAnalyser(const CRevolutionAnalyser&) = delete;
    CRevolutionAnalyser& operator=(const CRevolutionAnalyser&) = delete;

    // The geometry: rows and tables are made again only when it changes.
    void SetPoints(int points);
    void SetVibrationChannels(int count);
    void SetRate(float fs) { fs_ = fs; }
    int Points() const { return points_; }
    float Rate() const { return fs_; }

    // Processes one window: each vibration window (as long as the tacho's) is turned into displacement in place,
    // then every whole revolution between two tacho marks is resampled and averaged. Afterwards Speed() is in
    // rev/min and Result(c) holds each channel's component; both are 0 without two marks.
    void Process(std::span<const float> tacho, std::span<const std::span<float>> vibration);

    float Speed() const { return speed_; }
    const RevolutionComponent& Result(int channel) const { return results_[static_cast<std::size_t>(channel)]; }
    std::span<const float> Sine() const { return sine_; }
    std::span<const float> Cosine() const { return cosine_; }

private:
    void BuildTables();
    void ToDisplacement(std::span<float> window);
    // Adds the revolution that starts at sample `first` of each vibration window and spans `samples` + 1 samples.
    void Accumulate(std::span<const std::span<float>> vibration, int first, int samples);

    float fs_ = kDefaultRate;
    int points_ = kDefaultPoints;
    std::vector<float> sine_, cosine_;
    std::vector<float> scratch_;                // one resampled revolution
    std::vector<std::vector<float>> rows_;      // the sum of the revolutions, per vibration channel
    std::vector<RevolutionComponent> results_;  // per vibration channel
    float speed_ = 0;
    array::CIirFiltrSimple integrator_;  // reads fs_ at every design
};

}  // namespace jov::meters
