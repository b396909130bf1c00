// The simulated pipeline's closed forms and the sources that put them on the server's channels.
#include "suite/server/simulated_pipeline.h"

#include <cmath>
#include <numbers>

namespace tv::server::simulated {
namespace {

// Computes pressure and hydrophone samples for a line with a pump and at most one leak, each as a
// function of time, sample index and the leak passed in. A source copies the leak under the lock,
// then evaluates a whole stretch without locking again, so opening or closing a leak shows from
// the next stretch on. Nothing is carried from sample to sample, so stretches can be computed in
// any order and repeated with the same result while the leak is unchanged.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Independent noise streams of one line: each site's pressure, its hydrophone, and the leak's burst.
std::uint64_t Stream(std::uint64_t seed, std::size_t site, std::uint64_t kind) {
    // Four slots per site keep the streams apart: site 0 uses multipliers 1 to 3, site 1 uses 5 to
    // 7. A fourth kind still fits; a fifth would collide with the next site's first.
    return seed ^ (0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(site) * 4 + kind + 1));
}
constexpr std::uint64_t kPressureStream = 0, kHydrophoneStream = 1, kBurstStream = 2;

// The pump's wave at a distance, its phase delayed by the travel time; the phase is reduced in whole cycles so that
// samples stay exact after hours.
double PumpWave(double frequency, double t, double distance, double speed) {
    double cycles = frequency * t - (speed > 0 ? frequency * distance / speed : 0);
    cycles -= std::floor(cycles);
    return std::sin(kTwoPi * cycles);
}

// Shares ownership of the line, so the line lives as long as a source that reads it.
class SiteSource final : public Source {
public:
    SiteSource(std::shared_ptr<const Pipeline> line, std::size_t site, bool pressure)
        : line_(std::move(line)), site_(site), pressure_(pressure) {}

    void Fill(std::int64_t first, double rate, std::span<float> out) const override { FillAt(0, first, rate, out); }
    void FillAt(double start, std::int64_t first, double rate, std::span<float> out) const override {
        // The leak is taken once for the stretch: the sites' readers make their samples side by side.
        const std::optional<Leak> leak = line_->CurrentLeak();
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = start + static_cast<double>(first + static_cast<std::int64_t>(i)) / rate;
            // The noise index counts from server time 0, not from the channel's start: start 2,
            // rate 100 and sample 5 give t = 2.05 and n = 205. Channels started at different times
            // thus agree on the noise of one instant. Rounding absorbs the floating-point error of
            // t.
            const std::int64_t n = std::llround(t * rate);
            out[i] = static_cast<float>(pressure_ ? line_->Pressure(site_, t, n, leak)
                                                  : line_->Hydrophone(site_, t, n, leak));
        }
    }

private:
    std::shared_ptr<const Pipeline> line_;
    std::size_t site_;
    bool pressure_;
};

}  // namespace

void Pipeline::OpenLeak(const Leak& leak) {
    std::lock_guard lock(mutex_);
    leak_ = leak;
}

void Pipeline::CloseLeak() {
    std::lock_guard lock(mutex_);
    leak_.reset();
}

std::optional<Leak> Pipeline::CurrentLeak() const {
    std::lock_guard lock(mutex_);
    return leak_;
}

double Pipeline::ValvePosition() const {
    const double x = spec_.valvePosition;
    // A position off the line, or NaN, falls back to a third of the length.
    return x >= 0 && x <= spec_.length ? x : spec_.length / 3;
}

void Pipeline::SetValve(bool open, double time) {
    std::lock_guard lock(mutex_);
    // Opening an open valve must not restart the leak with a later time.
    if (open == valveOpen_) return;
    valveOpen_ = open;
    // There is one leak slot, so the valve replaces or clears a leak set by OpenLeak too.
    if (open)
        leak_ = Leak{.position = ValvePosition(), .time = time};
    else
        leak_.reset();
}

bool Pipeline::ValveOpen() const {
    std::lock_guard lock(mutex_);
    return valveOpen_;
}

std::optional<double> Pipeline::Arrival(std::size_t site) const {
    const auto leak = CurrentLeak();
    if (!leak || site >= spec_.sites.size() || !(spec_.soundSpeed > 0)) return std::nullopt;
    return leak->time + std::fabs(spec_.sites[site].position - leak->position) / spec_.soundSpeed;
}

double Pipeline::PressureAt(double position, double t, std::int64_t n, std::uint64_t stream,
                            const std::optional<Leak>& leak) const {
    // Pressure runs linearly from inlet to outlet: 60 to 40 gives 55 a quarter of the way along.
    const double along = spec_.length > 0 ? position / spec_.length : 0;
    double p = spec_.inletPressure + (spec_.outletPressure - spec_.inletPressure) * along;
    p += spec_.pumpPulsation * std::exp(-position / spec_.pumpAttenuation) *
         PumpWave(spec_.pumpFrequency, t, position, spec_.soundSpeed);
    p += spec_.pressureNoise * NoiseSample(stream, n);
    if (leak && spec_.soundSpeed > 0) {
        const double distance = std::fabs(position - leak->position);
        const double since = t - leak->time - distance / spec_.soundSpeed;
        // Before the arrival the exponential would exceed 1 and raise the pressure. From the
        // arrival the drop grows from 0, reaching about 63% of its attenuated size after one
        // riseTime.
        if (since >= 0)
            p -= leak->pressureDrop * std::exp(-distance / leak->pressureAttenuation) *
                 (1 - std::exp(-since / leak->riseTime));
    }
    return p;
}

double Pipeline::Pressure(std::size_t site, double t, std::int64_t n, const std::optional<Leak>& leak) const {
    if (site >= spec_.sites.size()) return 0;
    return PressureAt(spec_.sites[site].position, t, n, Stream(spec_.seed, site, kPressureStream), leak);
}

double Pipeline::Hydrophone(std::size_t site, double t, std::int64_t n, const std::optional<Leak>& leak) const {
    if (site >= spec_.sites.size()) return 0;
    const double position = spec_.sites[site].position;
    double v = spec_.hydrophoneNoise * NoiseSample(Stream(spec_.seed, site, kHydrophoneStream), n);
    v += spec_.pumpNoise * std::exp(-position / spec_.pumpAttenuation) *
         PumpWave(spec_.pumpFrequency, t, position, spec_.soundSpeed);
    if (leak && spec_.soundSpeed > 0) {
        const double distance = std::fabs(position - leak->position);
        const double since = t - leak->time - distance / spec_.soundSpeed;
        // The burst and the hiss that it fades to are one noise, the leak's own, heard at every site delayed by the
        // travel and weakened.
        if (since >= 0) {
            // The delay is in samples at hydrophoneRate, so n must be counted at that rate. With
            // speed 1000 and rate 1000, sites 1000 and 2000 away lag by 1000 and 2000 samples, so
            // the second repeats the first's noise one second later.
            const auto delay = std::llround(distance / spec_.soundSpeed * spec_.hydrophoneRate);
            v += std::exp(-distance / leak->burstAttenuation) *
                 (leak->burst * std::exp(-since / leak->burstDecay) + leak->hiss) *
                 NoiseSample(Stream(spec_.seed, 0, kBurstStream), n - delay);
        }
    }
    return v;
}

QString Pipeline::DeviceName() {
    return QStringLiteral("Simulated pipeline (no plant)");
}

// Four sites, SS01 to SS04, spaced evenly with one at each end: a length of 30 puts them at 0, 10,
// 20 and 30.
PipelineSpec Pipeline::DefaultSpec() {
    PipelineSpec spec;
    for (int i = 0; i < 4; ++i)
        spec.sites.push_back({QStringLiteral("SS%1").arg(i + 1, 2, 10, QLatin1Char('0')), spec.length * i / 3});
    return spec;
}

std::shared_ptr<const Source> MakePressureSource(std::shared_ptr<const Pipeline> line, std::size_t site) {
    return std::make_shared<SiteSource>(std::move(line), site, true);
}

// The site is not checked here; an index past the list yields zeros.
std::shared_ptr<const Source> MakeHydrophoneSource(std::shared_ptr<const Pipeline> line, std::size_t site) {
    return std::make_shared<SiteSource>(std::move(line), site, false);
}

}  // namespace tv::server::simulated
