// Prints the band filters as the fractional-octave spectrum unit designs them, one line each, for an independent
// design to be compared with: "bandpass rate lower upper" or "lowpass rate cutoff order", then the sections'
// coefficients b0 b1 b2 a1 a2 in turn.
#include "suite/units/estimators/band_filters.h"
#include "suite/units/programs/fractional_octave.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace {

namespace est = tv::estimators;

void Print(std::span<const est::SectionCoefficients> sections) {
    for (const est::SectionCoefficients& s : sections)
        std::printf(" %.17g %.17g %.17g %.17g %.17g", s.b0, s.b1, s.b2, s.a1, s.a2);
    std::printf("\n");
}

}  // namespace

int main() {
    for (const double rate : {25000.0, 100000.0, 2000.0}) {
        for (const int fraction : {1, 3, 12, 24})
            for (const est::Band& b : tv::units::octave::FilterBandsFor(fraction, rate)) {
                const double r = rate / std::ldexp(1.0, est::StageOf(b.upper, rate));
                std::printf("bandpass %.17g %.17g %.17g", r, b.lower, b.upper);
                Print(est::ButterworthBandPass(b.lower, b.upper, r));
            }
        std::printf("lowpass %.17g %.17g %d", rate, est::kHalvingCutoff * rate, est::kHalvingOrder);
        Print(est::ButterworthLowPass(est::kHalvingOrder, est::kHalvingCutoff * rate, rate));
    }
    return 0;
}
