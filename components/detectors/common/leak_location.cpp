// The leak's place and time from the first detections along the line.
#include "components/detectors/common/leak_location.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors::lds {
namespace {

bool IsCandidate(const SensorState& s) {
    return s.params != nullptr && s.params->on && s.params->hydrophone.on &&
           (s.eventType == kHydrophoneEvent || s.eventType == kLongEvent);
}

// The earliest two (or one) detections decide; equal starts keep sensor order.
bool BetweenFirstTwo(std::vector<LocationCandidate>& candidates, LeakLocation& result) {
    if (candidates.empty()) return false;
    std::ranges::stable_sort(candidates, {}, &LocationCandidate::start);
    result.time = candidates[0].start;
    result.coordinate =
        candidates.size() == 1 ? candidates[0].mileage : (candidates[0].mileage + candidates[1].mileage) * 0.5f;
    return true;
}

}  // namespace

std::vector<LocationCandidate> CollectCandidates(std::span<const SensorState> states, float& intensity) {
    std::vector<LocationCandidate> candidates;
    intensity = 0;
    for (const SensorState& s : states) {
        if (!IsCandidate(s)) continue;
        intensity = std::max(intensity, s.hydrophone.intensity);
        candidates.push_back({s.params->mileage, s.hydrophone.start});
    }
    return candidates;
}

bool SimpleSolution(std::span<const SensorState> states, LeakLocation& result) {
    std::vector<LocationCandidate> candidates = CollectCandidates(states, result.intensity);
    return BetweenFirstTwo(candidates, result);
}

bool AlgrWave(std::span<const SensorState> states, float soundSpeed, LeakLocation& result) {
    std::vector<LocationCandidate> candidates = CollectCandidates(states, result.intensity);
    if (candidates.size() != 2 || !(soundSpeed > 0)) return BetweenFirstTwo(candidates, result);
    std::ranges::stable_sort(candidates, {}, &LocationCandidate::start);
    const LocationCandidate& a = candidates[0];
    const LocationCandidate& b = candidates[1];
    const double v = soundSpeed;
    // Half of what the sensors' distance exceeds the path that the wave ran between the two detections: the
    // leak's distance from the sensor that heard it first. Negative when the times disagree with the distance.
    const double e = (std::fabs(b.mileage - a.mileage) - std::fabs(b.start - a.start) * v) * 0.5;
    result.coordinate = static_cast<float>(b.mileage >= a.mileage ? a.mileage + e : a.mileage - e);
    result.time = a.start - e / v;
    return true;
}

bool CalcResult(std::span<const SensorState> states, const ParamLine& line, LeakLocation& result) {
    if (line.topLevel.wave) {
        AlgrWave(states, line.constants.soundSpeed, result);
        return true;
    }
    if (line.topLevel.profile) return false;
    return SimpleSolution(states, result);
}

}  // namespace jov::detectors::lds
