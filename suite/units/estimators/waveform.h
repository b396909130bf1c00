// Waveform figures of a block (its peak and half swing) and the filters of a measuring chain that runs sample by
// sample across blocks: Butterworth high- and low-pass stages as cascades of second-order sections, and the band
// and integrating chain that turns an acceleration into velocity and displacement.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

// The largest magnitude of x about `centre`.
double Peak(std::span<const float> x, double centre = 0);
// Half the distance between the largest and the smallest value: the amplitude of a sine.
double HalfSwing(std::span<const float> x);

// One section y = (b0 x + b1 x1 + b2 x2) - (a1 y1 + a2 y2), in the transposed direct form, in double precision so
// that cut-offs far below the rate stay stable.
class Biquad {
public:
    Biquad() = default;
    Biquad(std::array<double, 3> b, std::array<double, 2> a) : b_(b), a_(a) {}
    double Run(double x) {
        const double y = b_[0] * x + s1_;
        s1_ = b_[1] * x - a_[0] * y + s2_;
        s2_ = b_[2] * x - a_[1] * y;
        return y;
    }
    void Reset() { s1_ = s2_ = 0; }

private:
    std::array<double, 3> b_{1, 0, 0};
    std::array<double, 2> a_{0, 0};
    double s1_ = 0, s2_ = 0;
};

// A Butterworth filter of even order by the bilinear transform with a prewarped cut-off. An empty filter passes
// everything; `Design` answers false (and leaves it empty) for a cut-off outside (0, rate / 2).
class Butterworth {
public:
    enum class Kind { LowPass, HighPass };
    bool Design(Kind kind, int order, double cutoff, double rate);
    double Run(double x) {
        for (Biquad& s : sections_)
            x = s.Run(x);
        return x;
    }
    void Reset();
    bool Empty() const { return sections_.empty(); }

private:
    std::vector<Biquad> sections_;
};

// The chain of a vibration meter: the acceleration band-limited to [low, high], integrated once to velocity and
// twice to displacement by the trapezoidal rule, each integral high-passed at `low` again so that its drift and the
// constant of integration go. The band's upper edge is held below 0.45 of the rate.
class VibrationChain {
public:
    struct Sample {
        double acceleration = 0, velocity = 0, displacement = 0;
    };
    // False when the band does not fit the rate.
    bool Design(double low, double high, double rate);
    Sample Run(double acceleration);
    void Reset();

private:
    static constexpr int kOrder = 4;
    Butterworth highPass_[3], lowPass_;
    double rate_ = 0;
    double lastAcceleration_ = 0, lastVelocity_ = 0;
    double velocity_ = 0, displacement_ = 0;
};

}  // namespace tv::estimators
