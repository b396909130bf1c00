// The geometry shared by the locators that work from arrival differences: a station of four sensors on a plane, the
// time differences of its six pairs, each pair's hyperbola as a conic, the misfit of a point over all six conics, the
// first arrival and the descent to the point of least misfit.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// Q(x, y) = A x² + B y² + C x y + D x + E y + F, zero where the distances to the pair's sensors differ by the pair's
// distance difference, on either branch. The sound locator keeps its coefficients in single precision.
template <typename T>
struct Conic {
    T a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    double At(double x, double y) const {
        return double(a) * x * x + double(b) * y * y + double(c) * x * y + double(d) * x + double(e) * y + double(f);
    }
};
using PairConic = Conic<double>;

// The conic of sensors i and j at (xi, yi) and (xj, yj) whose distances differ by f.
template <typename T>
Conic<T> MakeConic(T xi, T yi, T xj, T yj, T f) {
    const T f2 = f * f;
    const T dx = xi - xj, dy = yi - yj;
    const T b = xi * xi + yi * yi - xj * xj - yj * yj - f2;
    return {.a = 4 * dx * dx - 4 * f2,
            .b = 4 * dy * dy - 4 * f2,
            .c = 8 * dx * dy,
            .d = 8 * f2 * xj - 4 * b * dx,
            .e = 8 * f2 * yj - 4 * b * dy,
            .f = b * b - 4 * f2 * xj * xj - 4 * f2 * yj * yj};
}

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
    double bearing = 0;  // distant events: radians, 0 to 2π, from the centre toward the source
    double pointX = 0, pointY = 0;
    std::array<double, kArrivalPairs> pairSpeeds{};  // near events: apparent speed of each pair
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
// The first step of the descent: a quarter of the mean sensor distance.
double StartStep(const StationRecord& station);
// The descent from the first arrival's sensor, from the start step down; writes the point and sets the solved flag. A
// geometry whose mean distance or misfit is no finite number gives the first sensor's place, unsolved.
void SearchSourcePoint(StationRecord& station);

// Whether every sensor holds an arrival time.
bool HasAllArrivals(const StationRecord& station);
// A new run: no times, no centre, mean distance, bearing or solution, then the geometry anew from the sensors.
void RestartStation(StationRecord& station);
// Near events: `t` becomes sensor `sensor`'s (0 to 3) time, whatever it held.
void TakeArrival(StationRecord& station, int sensor, float t);

// Distant events: the acceptance of time `t` for sensor `sensor` (0 to 3) within the station's window. A sensor
// that holds a time keeps it against a later one within the window; then every sensor whose time lies more than the
// window before that sensor's is cleared. True when anything was cleared: the station is no longer solved, and the
// caller's result is no longer valid. A sensor without a time counts as holding 0, so the first time of an event
// clears nothing but the empty sensors and a first time between 0 and the window is dropped, as stored screens expect.
bool AcceptWindowedArrival(StationRecord& station, int sensor, float t);
// The sum of the misfits at four points on the ray from the station's centre at `theta`, 2R apart.
double RayMisfit(const StationRecord& station, double theta);
// The bearing of least ray misfit by golden sections over the full turn, turned toward the first arrival's sensor
// when it points away from it by more than a right angle (measured around the circle); sets the solved flag.
void SearchBearing(StationRecord& station);
// The point with the least sum of squared distances to the bearing lines of the solved stations. Not valid with
// fewer than two solved stations or when their lines are parallel.
struct WaveCentre {
    double x = 0, y = 0;
    bool valid = false;
};
WaveCentre IntersectBearings(std::span<const StationRecord> stations);

// Near events: each pair's distance over the magnitude of its time difference; a pair with equal times gets infinity.
void ComputePairSpeeds(StationRecord& station);

// The sound source among any number of microphones: the conics of all pairs in single precision, the descent from the
// first microphone that the sound reached, bounded to 201 passes of at most 201 trials each. The spans hold the same
// number (at least 2) of elements; t holds the arrival times, speed is in coordinate units per time unit. Only the
// first kMostMicrophones take part: the cost grows with the square of their number, and the call runs on the GUI
// thread.
inline constexpr std::size_t kMostMicrophones = 64;
struct SourcePoint {
    float x = 0, y = 0;
};
SourcePoint LocateSoundSource(std::span<const float> x, std::span<const float> y, std::span<const float> t,
                              float speed);

}  // namespace jov::detectors::seismo
