// The closed forms of the simulated signals. A tone's phase is reduced in whole cycles before the sine, so samples
// stay exact after hours.
#include "suite/server/source.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tv::server {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The fractional part of frequency * n / rate, computed so that a large n loses no precision.
double CyclePhase(double frequency, std::int64_t n, double rate) {
    const double cyclesPerSample = frequency / rate;
    // Split n so that each product is exact enough: n = hi * 2^20 + lo.
    const std::int64_t hi = n >> 20;
    const std::int64_t lo = n - (hi << 20);
    double whole = cyclesPerSample * static_cast<double>(hi) * 1048576.0;
    whole -= std::floor(whole);
    double part = cyclesPerSample * static_cast<double>(lo);
    part -= std::floor(part);
    const double sum = whole + part;
    return sum - std::floor(sum);
}

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A uniform number in (0, 1].
double Uniform(std::uint64_t bits) {
    return (static_cast<double>(bits >> 11) + 1.0) / 9007199254740992.0;
}

class ToneSource final : public Source {
public:
    explicit ToneSource(Tone tone) : tone_(tone) {}
    // The sine is rotated from sample to sample and taken exactly again every kExact samples, so the samples stay
    // within a few ulps of the closed form at a fraction of the cost of one sine each.
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        constexpr std::size_t kExact = 64;
        const double step = kTwoPi * CyclePhase(tone_.frequency, 1, rate);
        const double stepSin = std::sin(step), stepCos = std::cos(step);
        for (std::size_t block = 0; block < out.size(); block += kExact) {
            const double angle =
                kTwoPi * CyclePhase(tone_.frequency, first + static_cast<std::int64_t>(block), rate) + tone_.phase;
            double s = std::sin(angle), c = std::cos(angle);
            const std::size_t end = std::min(out.size(), block + kExact);
            for (std::size_t i = block; i < end; ++i) {
                out[i] = static_cast<float>(tone_.offset + tone_.amplitude * s);
                const double next = s * stepCos + c * stepSin;
                c = c * stepCos - s * stepSin;
                s = next;
            }
        }
    }

private:
    Tone tone_;
};

class PulseSource final : public Source {
public:
    explicit PulseSource(PulseTrain pulses) : pulses_(pulses) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<float>(pulses_.At(static_cast<double>(first + static_cast<std::int64_t>(i)) / rate));
    }

private:
    PulseTrain pulses_;
};

class NoiseSource final : public Source {
public:
    NoiseSource(std::uint64_t seed, double sigma) : seed_(seed), sigma_(sigma) {}
    void Fill(std::int64_t first, double, std::span<float> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<float>(sigma_ * NoiseSample(seed_, first + static_cast<std::int64_t>(i)));
    }

private:
    std::uint64_t seed_;
    double sigma_;
};

class SilenceSource final : public Source {
public:
    void Fill(std::int64_t, double, std::span<float> out) const override { std::fill(out.begin(), out.end(), 0.0f); }
};

class SumSource final : public Source {
public:
    SumSource(std::shared_ptr<const Source> a, std::shared_ptr<const Source> b) : a_(std::move(a)), b_(std::move(b)) {}
    void Fill(std::int64_t first, double rate, std::span<float> out) const override {
        a_->Fill(first, rate, out);
        std::vector<float> more(out.size());
        b_->Fill(first, rate, more);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += more[i];
    }

private:
    std::shared_ptr<const Source> a_, b_;
};

}  // namespace

double Tone::At(double t) const {
    double cycles = frequency * t;
    cycles -= std::floor(cycles);
    return offset + amplitude * std::sin(kTwoPi * cycles + phase);
}

double PulseTrain::At(double t) const {
    if (period <= 0) return low;
    // Whole periods are counted with a little slack, so that a sample on an edge belongs to the later side.
    const double cycles = t / period;
    const double whole = std::floor(cycles + 1e-9);
    const double into = (cycles - whole) * period;
    return into < width - 1e-9 * period ? high : low;
}

double NoiseSample(std::uint64_t seed, std::int64_t n) {
    const std::uint64_t key = SplitMix(seed * 0xD1B54A32D192ED03ull + static_cast<std::uint64_t>(n));
    const double u1 = Uniform(key);
    const double u2 = Uniform(SplitMix(key));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

std::shared_ptr<const Source> MakeTone(Tone tone) {
    return std::make_shared<ToneSource>(tone);
}
std::shared_ptr<const Source> MakePulses(PulseTrain pulses) {
    return std::make_shared<PulseSource>(pulses);
}
std::shared_ptr<const Source> MakeNoise(std::uint64_t seed, double sigma) {
    return std::make_shared<NoiseSource>(seed, sigma);
}
std::shared_ptr<const Source> MakeSilence() {
    return std::make_shared<SilenceSource>();
}
std::shared_ptr<const Source> MakeSum(std::shared_ptr<const Source> a, std::shared_ptr<const Source> b) {
    return std::make_shared<SumSource>(std::move(a), std::move(b));
}

}  // namespace tv::server
