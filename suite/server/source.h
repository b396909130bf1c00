// Where the samples of a channel come from: a source fills any stretch of sample indices on request, so a channel is
// produced lazily, up to "now", and a test can compute the same samples from the closed forms below.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace tv::server {

class Source {
public:
    virtual ~Source() = default;
    // Fills out[i] with sample first + i of a channel sampled at `rate` Hz; sample n lies n / rate seconds after the
    // channel's start. Indices may be negative. Called from any thread, with the channel's lock held.
    virtual void Fill(std::int64_t first, double rate, std::span<float> out) const = 0;
    // The same for a channel whose sample 0 lies at server time `start` (seconds). A source whose signal follows the
    // server's clock rather than the channel's own count (a plant with events at given times) takes this one.
    virtual void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const {
        (void)start;
        Fill(first, rate, out);
    }
};

// offset + amplitude * sin(2 pi frequency t + phase).
struct Tone {
    double frequency = 0;  // Hz
    double amplitude = 1;
    double phase = 0;  // radians
    double offset = 0;
    double At(double t) const;
};

// Rectangular pulses: `high` during the first `width` seconds of every period, `low` elsewhere; t = 0 opens a pulse.
struct PulseTrain {
    double period = 0.1;  // seconds
    double width = 0.01;  // seconds
    double high = 1;
    double low = 0;
    double At(double t) const;
};

// Gaussian noise of standard deviation `sigma`: sample n is a pure function of the seed and n, so it repeats exactly.
double NoiseSample(std::uint64_t seed, std::int64_t n);

std::shared_ptr<const Source> MakeTone(Tone tone);
std::shared_ptr<const Source> MakePulses(PulseTrain pulses);
std::shared_ptr<const Source> MakeNoise(std::uint64_t seed, double sigma);
std::shared_ptr<const Source> MakeSilence();
// The sum of several sources, sample by sample.
std::shared_ptr<const Source> MakeSum(std::shared_ptr<const Source> a, std::shared_ptr<const Source> b);

}  // namespace tv::server
