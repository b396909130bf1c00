// Decoding an incremental encoder's signals: each input is squared by a comparator with hysteresis, phases A and B
// in quadrature are counted on every edge (four counts a period, the sign from which phase leads), A alone on its
// rising edges, and the first rising edge of the index mark after a start or reset sets the count to zero. The
// displacement is the count scaled to the unit of measure; the speed is its change over the last tenth of a second.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace tv::units::encoder {

// Units of measure, by the code the component writes.
enum class Units : std::int32_t { Millimetre = 0, Centimetre, Metre, Degree, Revolution };

// A comparator with hysteresis: high above `upper`, low below `lower`, unchanged between. With `automatic`, the
// thresholds follow the range seen so far: one third and two thirds of the way from its minimum to its maximum.
class Comparator {
public:
    void SetLevels(bool automatic, double lower, double upper);
    // The squared value of the next sample; false until the first sample decides.
    bool Next(double x);
    void Restart() { known_ = false; }

private:
    bool automatic_ = true;
    double lower_ = 0, upper_ = 0;
    bool seen_ = false;
    double min_ = 0, max_ = 0;
    bool known_ = false;
    bool high_ = false;
};

struct Settings {
    bool quadrature = true;  // phase B is on
    bool label = false;      // the index mark is on
    bool inverted = false;
    Units units = Units::Millimetre;
    double resolution = 1;  // periods of phase A per unit of measure (per revolution for degrees)
    bool automaticLevels = true;
    double lowerLevel = 0, upperLevel = 0;
    double rate = 1;  // samples per second of the inputs
};

class Decoder {
public:
    explicit Decoder(const Settings& settings) { Configure(settings); }

    // New settings from the next sample on; the count stays.
    void Configure(const Settings& settings);

    // One sample of each input (b and mark are ignored when off); answers the displacement and speed after it.
    struct Output {
        double displacement, speed;
    };
    Output Next(double a, double b, double mark);
    // The count to zero, and the index mark looked for again.
    void Reset();

    std::int64_t Count() const { return count_; }

private:
    double Displacement() const;

    Settings settings_;
    Comparator a_, b_, mark_;
    bool started_ = false;
    bool lastA_ = false, lastB_ = false, lastMark_ = false;
    bool referenced_ = false;
    std::int64_t count_ = 0;
    std::size_t window_ = 1;
    std::deque<double> recent_;  // the last window + 1 displacements
};

// The scale from counts to the unit, for a resolution and whether both phases are counted.
double UnitsPerCount(const Settings& settings);

}  // namespace tv::units::encoder
