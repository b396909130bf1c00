// The periodic waves and noise that the generator unit plays: amplitude and frequency modulation, the saw in three
// shapes played once or cyclically, and noise of four types. docs/units/generator.md gives each in closed form.
#include "suite/units/programs/generator_signal.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <list>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace tv::units::generator {
namespace {

// The phase of a sine of `frequency` after `samples`, wrapped.
double Advanced(double phase, double frequency, double rate, std::int64_t samples) {
    return WrapCycles(phase + WrapCycles(static_cast<double>(samples) * frequency / rate));
}

// Amplitude modulation: carrier frequency fc, level L (the peak of the unmodulated carrier), modulation frequency fm
// and depth m: x = L (1 + m sin 2π φm) sin 2π φc.
void AmplitudeModulation(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double carrierStep = p[0] / rate, level = p[1], modulationStep = p[2] / rate, depth = p[3];
    double& carrier = state.phase[0];
    double& modulation = state.phase[1];
    for (float& x : out) {
        x += static_cast<float>(level * (1 + depth * std::sin(kTwoPi * modulation)) * std::sin(kTwoPi * carrier));
        carrier = WrapCycles(carrier + carrierStep);
        modulation = WrapCycles(modulation + modulationStep);
    }
}

void AdvanceAmplitudeModulation(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    state.phase[0] = Advanced(state.phase[0], p[0], rate, samples);
    state.phase[1] = Advanced(state.phase[1], p[2], rate, samples);
}

// ∫ sin 2π(φ + f t) dt over [0, span], in cycles·seconds: sin 2π(φ + f span / 2) · sin(π f span) / (π f), exact also
// as f goes to 0, where it becomes span · sin 2π φ. The second factor is the `shape` of the span.
double IntegralShape(double frequency, double span) {
    const double x = std::numbers::pi * frequency * span;
    return std::fabs(x) < 1e-9 ? span : std::sin(x) / (std::numbers::pi * frequency);
}
double SineIntegral(double phase, double frequency, double span, double shape) {
    return std::sin(kTwoPi * (phase + frequency * span / 2)) * shape;
}

// Frequency modulation: the instantaneous frequency is fc (1 + m sin 2π φm), so the deviation is m fc; x = L sin 2π φc
// with φc the exact integral of that frequency from sample to sample.
void FrequencyModulation(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double carrier = p[0], level = p[1], modulation = p[2], deviation = p[3] * p[0];
    const double period = 1 / rate, carrierStep = carrier / rate, modulationStep = modulation / rate;
    const double shape = IntegralShape(modulation, period);
    double& phase = state.phase[0];
    double& modulationPhase = state.phase[1];
    for (float& x : out) {
        x += static_cast<float>(level * std::sin(kTwoPi * phase));
        phase = WrapCycles(phase + carrierStep + deviation * SineIntegral(modulationPhase, modulation, period, shape));
        modulationPhase = WrapCycles(modulationPhase + modulationStep);
    }
}

void AdvanceFrequencyModulation(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    const double span = static_cast<double>(samples) / rate;
    state.phase[0] = WrapCycles(Advanced(state.phase[0], p[0], rate, samples) +
                                p[3] * p[0] * SineIntegral(state.phase[1], p[2], span, IntegralShape(p[2], span)));
    state.phase[1] = Advanced(state.phase[1], p[2], rate, samples);
}

// Saw: frequency, level (the peak), shift, shape (0 rising, 1 falling, any other triangular), cyclic flag. One period
// runs from -1 to 1 (rising), 1 to -1 (falling) or -1 to 1 and back (triangular), scaled by the level and moved by
// the shift. Played once, the saw runs one period from where it is and then rests at the shift; phase[1] counts the
// cycles run once.
double SawShape(std::int64_t type, double phase) {
    switch (type) {
        case 0:
            return 2 * phase - 1;
        case 1:
            return 1 - 2 * phase;
        default:
            return 1 - 4 * std::fabs(phase - 0.5);
    }
}

constexpr double kOnePeriod = 1 - 1e-9;  // a period run once, allowing for the rounding of the steps

void Saw(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double step = p[0] / rate, level = p[1], shift = p[2];
    const std::int64_t type = std::llround(p[3]);
    const bool cyclic = p[4] != 0;
    double& phase = state.phase[0];
    double& run = state.phase[1];
    if (cyclic) run = 0;
    for (float& x : out) {
        if (!cyclic && run >= kOnePeriod) {
            x += static_cast<float>(shift);
            continue;
        }
        x += static_cast<float>(shift + level * SawShape(type, phase));
        phase = WrapCycles(phase + step);
        if (!cyclic) run += std::fabs(step);
    }
}

void AdvanceSaw(const Parameters& p, double rate, VoiceState& state, std::int64_t samples) {
    if (p[4] == 0 && state.phase[1] >= kOnePeriod) return;
    state.phase[0] = Advanced(state.phase[0], p[0], rate, samples);
    if (p[4] == 0) state.phase[1] += std::fabs(static_cast<double>(samples) * p[0] / rate);
}

// Noise: level (the RMS value), start and end frequency, type. phase[0] counts the samples played, phase[1] is the
// voice's seed, drawn when it starts.
enum NoiseType : std::int64_t { kWhite, kBand, kPink, kDeterministic };

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A seed of its own for each voice that starts, so that two outputs never play the same noise.
double NewSeed() {
    static std::atomic<std::uint32_t> next{0};
    return static_cast<double>(SplitMix(next.fetch_add(1)) >> 12 | 1);  // exact in a double, never 0
}

// Sample n of unit Gaussian white noise, by the Box-Muller transform of two uniforms hashed from the seed and n.
double Gaussian(std::uint64_t seed, std::uint64_t n) {
    const std::uint64_t bits = SplitMix(seed * 0xD1342543DE82EF95ull + n);
    const double u1 = (static_cast<double>(bits >> 32) + 1) / 4294967296.0;  // (0, 1]
    const double u2 = static_cast<double>(bits & 0xFFFFFFFFu) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(kTwoPi * u2);
}

// One period of noise with a given spectrum, scaled to an RMS value of 1: every frequency bin rate / N between the
// start and end frequency (DC and the Nyquist bin left out) at one magnitude (pink: a power falling as 1/f), with
// random phases (band, pink) or Schroeder's phases, which keep the crest factor low (deterministic).
struct NoiseKey {
    std::int64_t type;
    double rate, start, end;
    bool operator==(const NoiseKey&) const = default;
};

// The inverse transform, x(n) = sum X(k) exp(2πi k n / N), in place, radix 2. A plain transform rather than a planned
// one: a period is made once per band, and planning a transform of its size costs more than the transform.
void InverseTransform(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, kTwoPi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= turn;
            }
        }
    }
}

std::vector<float> MakeNoisePeriod(const NoiseKey& key) {
    // A long period for random noise, so that it does not audibly repeat; about a second for deterministic noise.
    const double wanted = key.type == kDeterministic ? key.rate : 16 * key.rate;
    const int order =
        std::clamp(static_cast<int>(std::bit_width(static_cast<std::uint64_t>(std::max(wanted, 2.0)) - 1)), 10, 21);
    const std::size_t n = std::size_t{1} << order;
    const double bin = key.rate / static_cast<double>(n);
    const double nyquist = key.rate / 2;
    const double low = std::clamp(std::min(key.start, key.end), 0.0, nyquist);
    const double high = std::clamp(std::max(key.start, key.end), 0.0, nyquist);
    const auto lastBin = static_cast<std::int64_t>(n / 2 - 1);
    std::int64_t first = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(low / bin)));
    std::int64_t last = std::min(lastBin, static_cast<std::int64_t>(std::floor(high / bin)));
    if (first > last) {
        // A band narrower than a bin, or beyond the output's band: the bin nearest its middle.
        first = last = std::clamp<std::int64_t>(std::llround((low + high) / 2 / bin), 1, lastBin);
    }
    std::vector<std::complex<double>> spectrum(n);
    const double count = static_cast<double>(last - first + 1);
    for (std::int64_t k = first; k <= last; ++k) {
        const double magnitude = key.type == kPink ? 1 / std::sqrt(static_cast<double>(k)) : 1.0;
        const double j = static_cast<double>(k - first + 1);
        const double angle = key.type == kDeterministic
                                 ? -std::numbers::pi * j * (j - 1) / count
                                 : kTwoPi * static_cast<double>(SplitMix(static_cast<std::uint64_t>(k)) >> 11) / 0x1p53;
        spectrum[static_cast<std::size_t>(k)] = std::polar(magnitude, angle);
        spectrum[n - static_cast<std::size_t>(k)] = std::polar(magnitude, -angle);
    }
    InverseTransform(spectrum);
    double power = 0;
    for (const std::complex<double>& value : spectrum)
        power += value.real() * value.real();
    const double scale = power > 0 ? 1 / std::sqrt(power / static_cast<double>(n)) : 0;
    std::vector<float> period(n);
    for (std::size_t i = 0; i < n; ++i)
        period[i] = static_cast<float>(spectrum[i].real() * scale);
    return period;
}

// The periods in use, the newest first; a few, since each output plays one noise at a time.
std::shared_ptr<const std::vector<float>> NoisePeriod(const NoiseKey& key) {
    using Entry = std::pair<NoiseKey, std::shared_ptr<const std::vector<float>>>;
    constexpr std::size_t kKept = 4;
    static std::mutex mutex;
    static std::list<Entry> kept;
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->first == key) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().second;
        }
    kept.emplace_front(key, std::make_shared<const std::vector<float>>(MakeNoisePeriod(key)));
    if (kept.size() > kKept) kept.pop_back();
    return kept.front().second;
}

std::int64_t NoiseTypeOf(double code) {
    const std::int64_t type = std::llround(code);
    return type >= kWhite && type <= kPink ? type : kDeterministic;
}

void Noise(const Parameters& p, double rate, VoiceState& state, std::span<float> out) {
    const double level = p[0];
    const std::int64_t type = NoiseTypeOf(p[3]);
    double& played = state.phase[0];
    double& seed = state.phase[1];
    if (seed == 0) seed = NewSeed();
    auto n = static_cast<std::uint64_t>(played);
    if (type == kWhite) {
        for (float& x : out)
            x += static_cast<float>(level * Gaussian(static_cast<std::uint64_t>(seed), n++));
    } else {
        const auto period = NoisePeriod({type, rate, p[1], p[2]});
        const std::uint64_t length = period->size();
        // Random noise starts anywhere in its period; deterministic noise always at its beginning.
        std::uint64_t at = (n + (type == kDeterministic ? 0 : static_cast<std::uint64_t>(seed))) % length;
        for (float& x : out) {
            x += static_cast<float>(level * (*period)[at]);
            if (++at == length) at = 0;
        }
        n += out.size();
    }
    played = static_cast<double>(n);
}

void AdvanceNoise(const Parameters&, double, VoiceState& state, std::int64_t samples) {
    state.phase[0] += static_cast<double>(std::max<std::int64_t>(samples, 0));
}

constexpr KindRow::Parameter kAmplitudeModulationParameters[] = {
    {23, -1, 1000.0}, {24, -1, 1.0}, {25, -1, 1.0}, {26, -1, 0.0}};
constexpr KindRow::Parameter kFrequencyModulationParameters[] = {
    {27, -1, 1000.0}, {28, -1, 1.0}, {29, -1, 1.0}, {30, -1, 0.0}};
constexpr KindRow::Parameter kSawParameters[] = {
    {31, -1, 100.0}, {32, -1, 1.0}, {33, -1, 0.0}, {34, -1, 0.0}, {35, -1, 1.0}};
constexpr KindRow::Parameter kNoiseParameters[] = {{12, -1, 1.0}, {13, -1, 0.0}, {14, -1, 1000.0}, {15, -1, 0.0}};

constexpr KindRow kWaveRows[] = {
    {kAmplitudeModulation, kAmplitudeModulationParameters, AmplitudeModulation, AdvanceAmplitudeModulation},
    {kFrequencyModulation, kFrequencyModulationParameters, FrequencyModulation, AdvanceFrequencyModulation},
    {kSaw, kSawParameters, Saw, AdvanceSaw},
    {kNoise, kNoiseParameters, Noise, AdvanceNoise},
};

}  // namespace

std::span<const KindRow> WaveRows() {
    return kWaveRows;
}

}  // namespace tv::units::generator
