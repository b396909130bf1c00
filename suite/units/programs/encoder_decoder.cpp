// The encoder decoding program: comparators with hysteresis, quadrature counting and the index mark.
#include "suite/units/programs/encoder_decoder.h"

#include <algorithm>
#include <cmath>

namespace tv::units::encoder {
namespace {

// The window of the speed, in seconds.
constexpr double kSpeedWindow = 0.1;

// Gray order of the two phases when A leads: 00, 10, 11, 01.
int Phase(bool a, bool b) {
    static constexpr int kOrder[2][2] = {{0, 3}, {1, 2}};  // [a][b]
    return kOrder[a ? 1 : 0][b ? 1 : 0];
}

}  // namespace

// Levels given in the wrong order are swapped. The current output is left as it is, so new levels
// alone make no edge; the next sample decides.
void Comparator::SetLevels(bool automatic, double lower, double upper) {
    automatic_ = automatic;
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
}

bool Comparator::Next(double x) {
    // A NaN or infinity keeps the last output and must not reach the range below, which never
    // shrinks.
    if (!std::isfinite(x)) return high_;
    double lower = lower_, upper = upper_;
    if (automatic_) {
        if (!seen_) {
            min_ = max_ = x;
            seen_ = true;
        }
        min_ = std::min(min_, x);
        max_ = std::max(max_, x);
        // Until two different values have come there is no range to divide, and the output stays
        // undecided.
        if (!(max_ > min_)) return high_;
        // A range of 0 to 6 gives thresholds of 2 and 4.
        lower = min_ + (max_ - min_) / 3;
        upper = min_ + 2 * (max_ - min_) / 3;
    }
    // The first decision has no earlier state to hold between the thresholds, so the midpoint
    // splits it.
    if (!known_) {
        high_ = x > (lower + upper) / 2;
        known_ = true;
    } else if (x > upper) {
        high_ = true;
    } else if (x < lower) {
        high_ = false;
    }
    return high_;
}

// 1000 periods per revolution in degrees with quadrature give 360 / 1000 / 4 = 0.09 per count. A
// resolution below 1, or NaN, is taken as 1.
double UnitsPerCount(const Settings& s) {
    const double resolution = s.resolution >= 1 ? s.resolution : 1;
    const double perPeriod = s.units == Units::Degree ? 360.0 : 1.0;
    return perPeriod / resolution / (s.quadrature ? 4.0 : 1.0);
}

void Decoder::Configure(const Settings& settings) {
    settings_ = settings;
    for (Comparator* c : {&a_, &b_, &mark_})
        c->SetLevels(settings.automaticLevels, settings.lowerLevel, settings.upperLevel);
    const double rate = std::isfinite(settings.rate) && settings.rate > 0 ? settings.rate : 1;
    window_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(kSpeedWindow * rate)));
    // The stored displacements are in the old scale; mixed with new ones they would show as a
    // false speed.
    recent_.clear();
}

void Decoder::Reset() {
    count_ = 0;
    referenced_ = false;
    recent_.clear();
}

double Decoder::Displacement() const {
    return static_cast<double>(count_) * UnitsPerCount(settings_);
}

Decoder::Output Decoder::Next(double a, double b, double mark) {
    const bool ha = a_.Next(a);
    const bool hb = settings_.quadrature ? b_.Next(b) : false;
    const bool hm = settings_.label ? mark_.Next(mark) : false;
    // The first sample only supplies the levels that later ones are compared with.
    if (started_) {
        std::int64_t step = 0;
        if (settings_.quadrature) {
            // A step of one phase forwards or backwards counts; two (a lost edge) does not.
            const int d = (Phase(ha, hb) - Phase(lastA_, lastB_) + 4) % 4;
            // From phase 3 to 0, d is (0 - 3 + 4) % 4 = 1, a step forwards; from 0 to 3 it is 3, a
            // step back.
            step = d == 1 ? 1 : d == 3 ? -1 : 0;
        } else {
            step = ha && !lastA_ ? 1 : 0;
        }
        count_ += settings_.inverted ? -step : step;
        // This follows the counting, so a step on the mark's own sample is dropped too. Clearing
        // the history keeps the jump to zero out of the speed.
        if (settings_.label && hm && !lastMark_ && !referenced_) {
            count_ = 0;
            referenced_ = true;
            recent_.clear();
        }
    }
    started_ = true;
    lastA_ = ha;
    lastB_ = hb;
    lastMark_ = hm;

    const double x = Displacement();
    recent_.push_back(x);
    if (recent_.size() > window_ + 1) recent_.pop_front();
    // n displacements span n - 1 sample intervals: 101 of them at 1000 samples per second cover
    // 0.1 s. A single one spans nothing, hence the size check before dividing.
    const double span = static_cast<double>(recent_.size() - 1) / (settings_.rate > 0 ? settings_.rate : 1);
    const double v = recent_.size() > 1 ? (recent_.back() - recent_.front()) / span : 0.0;
    return {x, v};
}

}  // namespace tv::units::encoder
