// The arrival-difference geometry of a station of four sensors.
#include "components/detectors/common/seismo/arrival_location.h"

#include <cmath>

namespace jov::detectors::seismo {

namespace {
constexpr double kGradientStep = 0.1;  // in the user's units, whatever the array's size
constexpr double kSmallestStep = 0.1;
constexpr double kShortestWindow = 2;
}  // namespace

void ComputeStationGeometry(StationRecord& station) {
    const auto& s = station.sensors;
    double sum = 0;
    for (int k = 0; k < kArrivalPairs; ++k) {
        const auto [i, j] = kArrivalPairOrder[k];
        station.pairDistances[k] = std::hypot(s[i].x - s[j].x, s[i].y - s[j].y);
        sum += station.pairDistances[k];
    }
    station.centreX = (s[0].x + s[1].x + s[2].x + s[3].x) * 0.25;
    station.centreY = (s[0].y + s[1].y + s[2].y + s[3].y) * 0.25;
    station.meanDistance = sum / 6;
    station.window = 5 * station.meanDistance / station.speed;
    // A speed of 0 or below gives no meaningful window; the shortest one serves then.
    if (!(station.window >= kShortestWindow)) station.window = kShortestWindow;
}

void ComputeTimeDifferences(StationRecord& station) {
    for (int k = 0; k < kArrivalPairs; ++k) {
        const auto [i, j] = kArrivalPairOrder[k];
        station.timeDifferences[k] = station.sensors[i].time - station.sensors[j].time;
    }
}

void BuildPairConics(StationRecord& station) {
    for (int k = 0; k < kArrivalPairs; ++k) {
        const auto [i, j] = kArrivalPairOrder[k];
        const SensorArrival& si = station.sensors[i];
        const SensorArrival& sj = station.sensors[j];
        const double f = static_cast<double>(station.timeDifferences[k]) * station.speed;
        const double f2 = f * f;
        const double dx = si.x - sj.x, dy = si.y - sj.y;
        const double b = si.x * si.x + si.y * si.y - sj.x * sj.x - sj.y * sj.y - f2;
        PairConic& q = station.conics[k];
        q.a = 4 * dx * dx - 4 * f2;
        q.b = 4 * dy * dy - 4 * f2;
        q.c = 8 * dx * dy;
        q.d = 8 * f2 * sj.x - 4 * b * dx;
        q.e = 8 * f2 * sj.y - 4 * b * dy;
        q.f = b * b - 4 * f2 * sj.x * sj.x - 4 * f2 * sj.y * sj.y;
    }
}

double ConicMisfit(const StationRecord& station, double x, double y) {
    double sum = 0;
    for (const PairConic& q : station.conics) {
        const double v = q.At(x, y);
        sum += v * v;
    }
    return sum;
}

int FirstArrival(const StationRecord& station) {
    int first = 0;
    for (int i = 1; i < kArrivalSensors; ++i)
        if (station.sensors[i].time < station.sensors[first].time) first = i;
    return first + 1;
}

void SearchSourcePoint(StationRecord& station) {
    const SensorArrival& start = station.sensors[FirstArrival(station) - 1];
    double x = start.x, y = start.y;
    double step = station.meanDistance * 0.25;
    double best = ConicMisfit(station, x, y);
    const auto misfit = [&station](double px, double py) { return ConicMisfit(station, px, py); };
    while (step > kSmallestStep) {
        double gx = (misfit(x + kGradientStep, y) - misfit(x - kGradientStep, y)) / (2 * kGradientStep);
        double gy = (misfit(x, y + kGradientStep) - misfit(x, y - kGradientStep)) / (2 * kGradientStep);
        const double length = std::hypot(gx, gy);
        // A flat misfit gives no direction: the trial stays where it is, never better, and the step runs out.
        if (length > 0 && std::isfinite(length)) {
            gx /= length;
            gy /= length;
        } else {
            gx = gy = 0;
        }
        bool moved = false;
        while (step > kSmallestStep) {
            const double tx = x - step * gx, ty = y - step * gy;
            const double trial = misfit(tx, ty);
            if (trial < best) {
                x = tx;
                y = ty;
                best = trial;
                moved = true;
                break;
            }
            step *= 0.5;
        }
        if (!moved) break;
    }
    station.pointX = x;
    station.pointY = y;
    station.solved = true;
}

}  // namespace jov::detectors::seismo
