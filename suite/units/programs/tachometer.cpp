// The tachometer program: the rotation speed of a shaft from the pulse rate of a channel, and the revolutions since
// the last reset. Parameters: 0 the channel, 2 reset the revolutions (any write), 3-5 the drive ratios and 6-8 the
// driven ratios (the shaft turns at the sensor's speed times drive1*drive2*drive3 / (driven1*driven2*driven3)),
// 9 the level mode (0 automatic; 1 the fixed levels 10 low and 11 high), 12 the pulses per sensor revolution, 13
// nonzero for rev/s instead of rev/min. Result kind 0 is the speed, kind 1 the revolutions.
//
// Pulses are counted across blocks, so that a slow shaft, with less than a pulse in a block, reads too: a pulse is a
// rise through the high level after the signal was below the low one, its time interpolated between the two samples
// around it. Automatic levels lie at 40 % and 60 % of the range the signal swept over the last ten seconds.
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>

namespace tv::units {
namespace {

// How far back pulses and the swept range are remembered, in seconds: a shaft with no pulse in this time stands.
constexpr double kMemory = 10;
// The pulse rate comes from the pulses of the last second when there are at least three, else from the last two.
constexpr double kRecent = 1;

class TachometerProgram final : public MeterProgram {
public:
    TachometerProgram() : MeterProgram({.channels = 1}) {}

private:
    struct Range {
        double end, low, high;
    };

    // Revolutions per second of the shaft for a pulse rate; none when a ratio or the pulse count is not positive.
    static std::optional<double> ShaftRps(const UnitParameters& p, double pulses) {
        double drive = 1, driven = 1;
        for (std::int32_t i = 0; i < 3; ++i) {
            drive *= p.Value(3 + i, 1);
            driven *= p.Value(6 + i, 1);
        }
        const double perRevolution = p.Value(12, 1);
        if (!(drive > 0) || !(driven > 0) || !(perRevolution > 0)) return std::nullopt;
        return pulses / perRevolution * drive / driven;
    }

    // The low and high levels for this block; none while the automatic range is flat or fixed ones are crossed.
    std::optional<std::pair<double, double>> Levels(const UnitParameters& p, std::span<const float> x, double end) {
        if (p.Value(9, 0) != 0) {
            const double low = p.Value(10, 0), high = p.Value(11, 0);
            if (low > high) return std::nullopt;
            return std::pair{low, high};
        }
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        ranges_.push_back({end, *lo, *hi});
        while (ranges_.front().end < end - kMemory)
            ranges_.pop_front();
        double low = ranges_.front().low, high = ranges_.front().high;
        for (const Range& r : ranges_) {
            low = std::min(low, r.low);
            high = std::max(high, r.high);
        }
        const double span = high - low;
        if (!(span > 1e-6 * std::max(std::abs(high), std::abs(low))) || !(span > 0)) return std::nullopt;
        return std::pair{low + 0.4 * span, low + 0.6 * span};
    }

    // The new pulses of a block; samples at or before the last one seen are passed over.
    std::size_t FindPulses(std::span<const float> x, double start, double rate, double low, double high) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = start + static_cast<double>(i) / rate;
            if (t <= seen_ + 0.5 / rate) continue;
            const double v = x[i];
            if (armed_ && v >= high && seen_ >= 0 && previous_ < high) {
                const double at = t - (v - high) / (v - previous_) / rate;
                pulses_.push_back(at);
                armed_ = false;
                ++found;
            }
            if (v < low) armed_ = true;
            previous_ = v;
            seen_ = t;
        }
        return found;
    }

    // Pulses a second at `now`: 0 without two pulses in memory.
    double PulseRate(double now) {
        while (!pulses_.empty() && pulses_.front() < now - kMemory)
            pulses_.pop_front();
        if (pulses_.size() < 2) return 0;
        const auto recent = std::lower_bound(pulses_.begin(), pulses_.end(), now - kRecent);
        const auto first = std::distance(recent, pulses_.end()) >= 3 ? recent : pulses_.end() - 2;
        const double span = pulses_.back() - *first;
        if (!(span > 0)) return 0;
        const double rate = static_cast<double>(std::distance(first, pulses_.end()) - 1) / span;
        // A shaft that slows down reads no faster than the time since its last pulse allows.
        const double since = now - pulses_.back();
        return since > 1 / rate ? 1 / since : rate;
    }

    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double rate) override {
        const std::span<const float> x = blocks[0].samples;
        const double start = blocks[0].start, end = start + static_cast<double>(x.size() - 1) / rate;
        if (start < seen_ - kMemory) Forget();  // the server's clock went back
        std::size_t found = 0;
        if (const auto levels = Levels(p, x, end)) {
            found = FindPulses(x, start, rate, levels->first, levels->second);
        } else {
            seen_ = end;
            armed_ = false;
        }
        const std::optional<double> rps = ShaftRps(p, PulseRate(end));
        const std::optional<double> turned = ShaftRps(p, static_cast<double>(found));
        if (!rps || !turned) return std::nullopt;
        if (reset_.exchange(false)) revolutions_ = 0;
        revolutions_ += *turned;
        return p.Value(13, 0) != 0 ? *rps : *rps * 60;
    }

    void Forget() {
        pulses_.clear();
        ranges_.clear();
        seen_ = -1;
        armed_ = false;
    }

    void PostMore(const UnitParameters&, double, UnitOutput& output) override {
        output.Post(UnitResult::Value(1, static_cast<float>(revolutions_)));
    }

    void OnParameter(std::int32_t index) override {
        if (index == 2) reset_ = true;
    }

    std::atomic<bool> reset_{false};
    // The worker's own.
    double revolutions_ = 0;
    std::deque<double> pulses_;  // server times
    std::deque<Range> ranges_;
    double seen_ = -1;  // the time of the last sample looked at
    double previous_ = 0;
    bool armed_ = false;
};

const ProgramRegistration<TachometerProgram> registration(QStringLiteral("Tachometer"));

}  // namespace
}  // namespace tv::units
