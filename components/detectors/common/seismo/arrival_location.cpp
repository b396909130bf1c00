// The arrival-difference geometry of a station of four sensors.
#include "components/detectors/common/seismo/arrival_location.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace jov::detectors::seismo {

namespace {
constexpr double kGradientStep = 0.1;  // in the user's units, whatever the array's size
constexpr double kSmallestStep = 0.1;
constexpr double kShortestWindow = 2;
constexpr int kSoundPasses = 201, kSoundTrials = 201;
// A bound on the four-sensor descent, far beyond what a finite geometry needs, against a misfit that keeps falling.
constexpr int kMostDescentPasses = 100000;

// The unit direction of the misfit's rise at (x, y) by central differences; zero where it is flat.
template <typename Misfit>
std::array<double, 2> Downhill(const Misfit& misfit, double x, double y) {
    double gx = (misfit(x + kGradientStep, y) - misfit(x - kGradientStep, y)) / (2 * kGradientStep);
    double gy = (misfit(x, y + kGradientStep) - misfit(x, y - kGradientStep)) / (2 * kGradientStep);
    const double length = std::hypot(gx, gy);
    // A flat misfit gives no direction: the trial stays where it is, never better, and the step runs out.
    if (!(length > 0) || !std::isfinite(length)) return {0, 0};
    return {gx / length, gy / length};
}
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
    // A speed of 0 or below, or no sensors apart, gives no meaningful window, and the shortest one serves then.
    if (!(std::isfinite(station.window) && station.window >= kShortestWindow)) station.window = kShortestWindow;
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
        station.conics[k] = MakeConic(si.x, si.y, sj.x, sj.y, f);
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

double StartStep(const StationRecord& station) {
    return station.meanDistance * 0.25;
}

void SearchSourcePoint(StationRecord& station) {
    const SensorArrival& start = station.sensors[FirstArrival(station) - 1];
    double x = start.x, y = start.y;
    double step = StartStep(station);
    double best = ConicMisfit(station, x, y);
    station.pointX = x;
    station.pointY = y;
    // An infinite step never halves below the smallest one, and a NaN misfit is never bettered.
    if (!std::isfinite(step) || !std::isfinite(best)) {
        station.solved = false;
        return;
    }
    const auto misfit = [&station](double px, double py) { return ConicMisfit(station, px, py); };
    for (int pass = 0; pass < kMostDescentPasses && step > kSmallestStep; ++pass) {
        const auto [gx, gy] = Downhill(misfit, x, y);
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
    station.solved = std::isfinite(x) && std::isfinite(y);
}

bool HasAllArrivals(const StationRecord& station) {
    return std::ranges::all_of(station.sensors, [](const SensorArrival& s) { return s.hasTime; });
}

void RestartStation(StationRecord& station) {
    for (SensorArrival& sensor : station.sensors) {
        sensor.hasTime = false;
        sensor.time = 0;
    }
    station.centreX = station.centreY = station.meanDistance = station.bearing = 0;
    station.solved = false;
    ComputeStationGeometry(station);
}

void TakeArrival(StationRecord& station, int sensor, float t) {
    SensorArrival& s = station.sensors[static_cast<std::size_t>(sensor)];
    s.time = t;
    s.hasTime = true;
}

bool AcceptWindowedArrival(StationRecord& station, int sensor, float t) {
    auto& sensors = station.sensors;
    SensorArrival& s = sensors[static_cast<std::size_t>(sensor)];
    const double delay = static_cast<double>(t) - static_cast<double>(s.time);
    if (delay < 0 || delay > station.window) {
        s.time = t;
        s.hasTime = true;
    }
    bool cleared = false;
    const double held = s.time;
    for (SensorArrival& m : sensors)
        if (held - static_cast<double>(m.time) > station.window) {
            m.hasTime = false;
            m.time = 0;
            cleared = true;
        }
    if (cleared) station.solved = false;
    return cleared;
}

double RayMisfit(const StationRecord& station, double theta) {
    // The points lie 2R apart, from 2R to 8R. Nearer the array each pair's hyperbola still bends toward its own
    // pair's midpoint rather than the centre, and rays sampled at R/2 steps came out up to 2.3 degrees askew.
    const double spacing = station.meanDistance * 2;
    const double c = std::cos(theta), s = std::sin(theta);
    double sum = 0;
    for (int e = 1; e <= 4; ++e)
        sum += ConicMisfit(station, station.centreX + e * spacing * c, station.centreY + e * spacing * s);
    return sum;
}

void SearchBearing(StationRecord& station) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const auto misfit = [&station](double theta) { return RayMisfit(station, theta); };
    double lo = 0, hi = kTurn;
    double x1 = lo + (hi - lo) * (3 - std::sqrt(5.0)) / 2, x2 = lo + hi - x1;
    double f1 = misfit(x1), f2 = misfit(x2);
    double theta = x1;
    while ((hi - lo) / 2 > 0.000001) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            theta = x1;
            x1 = lo + hi - x2;
            f1 = misfit(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            theta = x2;
            x2 = lo + hi - x1;
            f2 = misfit(x2);
        }
    }
    // Squaring keeps both branches of each hyperbola, so the ray may point away from the source: the first arrival
    // tells the side. The difference is taken around the circle, so that bearings either side of 0 stay together.
    const SensorArrival& first = station.sensors[FirstArrival(station) - 1];
    double phi = std::atan2(first.y - station.centreY, first.x - station.centreX);
    if (phi < 0) phi += kTurn;
    if (std::abs(std::remainder(phi - theta, kTurn)) > std::numbers::pi / 2)
        theta = theta > std::numbers::pi ? theta - std::numbers::pi : theta + std::numbers::pi;
    station.bearing = theta;
    station.solved = true;
}

WaveCentre IntersectBearings(std::span<const StationRecord> stations) {
    double saa = 0, sab = 0, sbb = 0, sac = 0, sbc = 0;
    int solved = 0;
    for (const StationRecord& s : stations) {
        if (!s.solved) continue;
        ++solved;
        const double a = -std::sin(s.bearing), b = std::cos(s.bearing);
        const double c = -(a * s.centreX + b * s.centreY);
        saa += a * a;
        sab += a * b;
        sbb += b * b;
        sac += a * c;
        sbc += b * c;
    }
    WaveCentre centre;
    const double determinant = sbb * saa - sab * sab;
    // Parallel lines leave the determinant at rounding level against its terms: no single point is nearest.
    if (solved < 2 || !(determinant > 1e-9 * saa * sbb) || !(saa > 0)) return centre;
    centre.y = (sac * sab - sbc * saa) / determinant;
    centre.x = -(centre.y * sab + sac) / saa;
    centre.valid = std::isfinite(centre.x) && std::isfinite(centre.y);
    return centre;
}

void ComputePairSpeeds(StationRecord& station) {
    for (int k = 0; k < kArrivalPairs; ++k) {
        const double dt = std::abs(static_cast<double>(station.timeDifferences[k]));
        station.pairSpeeds[k] = dt > 0 ? station.pairDistances[k] / dt : std::numeric_limits<double>::infinity();
    }
}

SourcePoint LocateSoundSource(std::span<const float> x, std::span<const float> y, std::span<const float> t,
                              float speed) {
    const std::size_t n = std::min({x.size(), y.size(), t.size(), kMostMicrophones});
    if (n < 2) return {};
    std::vector<Conic<float>> conics;
    conics.reserve(n * (n - 1) / 2);
    float distances = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const float dt = t[i] - t[j];
            conics.push_back(MakeConic(x[i], y[i], x[j], y[j], dt * speed));
            const float dx = x[i] - x[j], dy = y[i] - y[j];
            distances += std::sqrt(dx * dx + dy * dy);
        }
    const auto misfit = [&conics](double px, double py) {
        double sum = 0;
        for (const Conic<float>& q : conics) {
            const double v = q.At(px, py);
            sum += v * v;
        }
        return sum;
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (t[i] < t[first]) first = i;
    double px = x[first], py = y[first];
    double step = 0.25F * (distances / static_cast<float>(conics.size()));
    double best = misfit(px, py);
    if (step > kSmallestStep) {
        for (int pass = 0; pass < kSoundPasses && step > kSmallestStep; ++pass) {
            const auto [gx, gy] = Downhill(misfit, px, py);
            for (int trial = 0; trial < kSoundTrials; ++trial) {
                const double tx = px - step * gx, ty = py - step * gy;
                const double value = misfit(tx, ty);
                if (value < best) {
                    px = tx;
                    py = ty;
                    best = value;
                    break;
                }
                step *= 0.5;
            }
        }
    }
    return {static_cast<float>(px), static_cast<float>(py)};
}

}  // namespace jov::detectors::seismo
