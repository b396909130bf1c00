// Where and when a leak began, from the hydrophone events held in the sensors' states: the simple solution places
// it between the two sensors that heard it first, the wave solution, for exactly two of them, from the difference
// of their detection times and the line's sound speed.
#pragma once

#include "components/detectors/common/leak_fusion.h"

#include <span>
#include <vector>

namespace jov::detectors::lds {

struct LeakLocation {
    float intensity = 0;   // m³/h, the largest among the sensors that heard it
    float coordinate = 0;  // km, on the sensors' mileage scale
    double time = 0;       // server seconds
};

// A sensor that heard the leak: on, with its hydrophone on, its event a candidate and outside any command window.
struct LocationCandidate {
    float mileage = 0;
    double start = 0;
};

// The candidates in sensor order; `intensity` becomes the largest of their intensities (0 without any).
std::vector<LocationCandidate> CollectCandidates(std::span<const SensorState> states, float& intensity);

// Both true when a location was made; without candidates the coordinate and the time keep their values.
bool SimpleSolution(std::span<const SensorState> states, LeakLocation& result);
// A speed that is not positive gives no travel times to compare, so the simple solution answers then.
bool AlgrWave(std::span<const SensorState> states, float soundSpeed, LeakLocation& result);

// The method that the line's flags choose: the wave solution, or with it off the simple one, or with the profile
// method chosen instead none at all (false).
bool CalcResult(std::span<const SensorState> states, const ParamLine& line, LeakLocation& result);

}  // namespace jov::detectors::lds
