// The simulated ground's closed form and the sources that put its three axes on the server's channels.
#include "suite/server/simulated_ground.h"

#include <cmath>
#include <numbers>

namespace tv::server::simulated {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

class AxisSource final : public Source {
public:
    AxisSource(std::shared_ptr<const Ground> ground, int axis) : ground_(std::move(ground)), axis_(axis) {}

    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate;
            out[i] = static_cast<float>(ground_->Acceleration(axis_, t, std::llround(t * rate)));
        }
    }

private:
    std::shared_ptr<const Ground> ground_;
    int axis_;
};

}  // namespace

double Quake::Envelope(double t, double decay) const {
    if (!(t > 0)) return 0;
    const double grown = 1 - std::exp(-t / rise);
    return grown * grown * std::exp(-t / decay);
}

double Quake::PeakAcceleration() const {
    return peakS * Envelope(rise * std::log(1 + 2 * decayS / rise), decayS);
}

void Ground::SetOffQuake(const Quake& quake) {
    std::lock_guard lock(mutex_);
    quake_ = quake;
}

void Ground::Click(double time, double height) {
    std::lock_guard lock(mutex_);
    click_ = {time, height};
}

void Ground::Calm() {
    std::lock_guard lock(mutex_);
    quake_.reset();
    click_.reset();
}

std::optional<Quake> Ground::CurrentQuake() const {
    std::lock_guard lock(mutex_);
    return quake_;
}

double Ground::Acceleration(int axis, double t, std::int64_t n) const {
    if (axis < 0 || axis > 2) return 0;
    const auto a = static_cast<std::size_t>(axis);
    double v = spec_.noise * NoiseSample(spec_.seed ^ (0x9E3779B97F4A7C15ull * (a + 1)), n);
    std::optional<Quake> quake;
    {
        std::lock_guard lock(mutex_);
        quake = quake_;
        if (click_ && std::llround(click_->first * spec_.rate) == n) v += click_->second;
    }
    if (!quake) return v;
    // Each burst grows from the ground's rest with its envelope, so that neither it nor its slope jumps at the
    // arrival: the P wave moves along the ray, the S wave turns in the plane across it (SV and SH a quarter of a
    // period apart), so that its acceleration keeps the envelope's length.
    const double sinceP = t - quake->PArrival();
    v += quake->peakP * quake->ray[a] * quake->Envelope(sinceP, quake->decayP) *
         std::sin(kTwoPi * quake->frequencyP * sinceP);
    const double sinceS = t - quake->SArrival();
    const double phase = kTwoPi * quake->frequencyS * sinceS;
    v += quake->peakS * quake->Envelope(sinceS, quake->decayS) *
         (quake->acrossV[a] * std::sin(phase) + quake->acrossH[a] * std::cos(phase));
    return v;
}

QString Ground::DeviceName() {
    return QStringLiteral("Simulated seismic ground (no sensor)");
}

QString Ground::ChannelName(int axis) const {
    return spec_.site + u'-' + QChar(u'X' + axis);
}

std::shared_ptr<const Source> MakeGroundSource(std::shared_ptr<const Ground> ground, int axis) {
    return std::make_shared<AxisSource>(std::move(ground), axis);
}

}  // namespace tv::server::simulated
