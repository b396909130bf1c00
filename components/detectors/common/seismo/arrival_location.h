// The geometry shared by the locators that work from arrival differences: a station of four sensors on a plane, the
// time differences of its six pairs, each pair's hyperbola as a conic, the misfit of a point over all six conics, the
// first arrival and the descent to the point of least misfit.
#pragma once

#include <array>
#include <cstdint>

namespace jov::detectors::seismo {

inline constexpr int kArrivalSensors = 4;
inline constexpr int kArrivalPairs = 6;

// The sensors of each pair, numbered from 0, in the order the time differences, distances and conics keep.
inline constexpr std::array<std::array<int, 2>, kArrivalPairs> kArrivalPairOrder{
    {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};

struct SensorArrival {
    bool hasTime = false;
    float time = 0;
    double x = 0, y = 0;
};

// Q(x, y) = A x² + B y² + C x y + D x + E y + F.
struct PairConic {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    double At(double x, double y) const { return a * x * x + b * y * y + c * x * y + d * x + e * y + f; }
};

struct StationRecord {
    std::array<SensorArrival, kArrivalSensors> sensors{};
    std::array<float, kArrivalPairs> timeDifferences{};
    std::array<double, kArrivalPairs> pairDistances{};
    std::array<PairConic, kArrivalPairs> conics{};
    double speed = 0;
    double window = 0;
    double centreX = 0, centreY = 0;
    double meanDistance = 0;
    bool solved = false;
    double pointX = 0, pointY = 0;
};

// Pair distances, centre, mean distance and the acceptance window (5 R / v, at least 2).
void ComputeStationGeometry(StationRecord& station);
// t_i - t_j for each pair, in single precision.
void ComputeTimeDifferences(StationRecord& station);
// The conic of each pair from its sensors, its time difference and the wave speed.
void BuildPairConics(StationRecord& station);
// The sum of the squared conic values at a point.
double ConicMisfit(const StationRecord& station, double x, double y);
// The number (1 to 4) of the sensor with the smallest arrival time; equal times keep the lower number.
int FirstArrival(const StationRecord& station);
// The descent from the first arrival's sensor; writes the point and sets the solved flag.
void SearchSourcePoint(StationRecord& station);

}  // namespace jov::detectors::seismo
