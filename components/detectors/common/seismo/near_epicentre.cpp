// The near-event epicentre on a local plane, in single precision as the array's size allows.
#include "components/detectors/common/seismo/near_epicentre.h"

#include "platform/files/numbers.h"

#include <cmath>

namespace jov::detectors::seismo {

namespace {
// Bounds of the stepping line search and of the conjugate-gradient loop.
constexpr int kMaxLineSteps = 100000;
constexpr int kMaxIterations = 1000;

constexpr float kDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kEarthRadius = 6371.3f;  // km
constexpr double kSecondsPerDay = 86400;

// The squared length, without the root; what it is compared with must be squared as well.
float Norm2(float x, float y) {
    return x * x + y * y;
}
}  // namespace

// Sizes every table for the station count and zeroes arrivals and coordinates, so these have to be
// set again after each Init; Solve refuses zeros. A refused call returns before changing anything.
// The negated comparisons also refuse NaN.
bool CSeismicSource_2D::Init(float timeUncertainty, float velocity, int stations, float velocityUncertainty) {
    if (stations <= 2 || !(timeUncertainty > 0) || !(velocity > 0) || !(velocityUncertainty > 0)) return false;
    stations_ = stations;
    // Four stations give 6 pairs. At least three stations are required, so there are at least 3
    // pairs and the divisors pairs_ - 1 and stations_ - 1 in Solve stay positive.
    pairs_ = stations * (stations - 1) / 2;
    timeUncertainty_ = timeUncertainty;
    velocity_ = velocity;
    velocityUncertainty_ = velocityUncertainty;
    // The distance a wave covers within the time uncertainty, in km: 0.1 s at 6 km/s gives 0.6 km.
    // It sets both the step lengths and the stopping distance in Minimise.
    tolerance_ = timeUncertainty * velocity;
    coordinates_.assign(stations, {});
    plane_.assign(stations, {});
    arrivals_.assign(stations, 0.0);
    pairOrder_.clear();
    // Fixes the pair numbering (0,1), (0,2), ... that d2_ and s_ share; the same k must mean the
    // same pair in all three.
    for (int i = 0; i < stations; ++i)
        for (int j = i + 1; j < stations; ++j)
            pairOrder_.push_back({i, j});
    d2_.assign(pairs_, 0.0f);
    s_.assign(pairs_, 0.0f);
    return true;
}

float CSeismicSource_2D::Objective(Plane p) const {
    float sum = 0;
    for (int k = 0; k < pairs_; ++k) {
        const Plane& a = plane_[pairOrder_[k].i];
        const Plane& b = plane_[pairOrder_[k].j];
        // The difference of the two distances is compared through squares, so its sign is lost:
        // the sum does not know which station of a pair was reached first. With distances 5 and 2
        // and d2_ = 4, the pair adds (9 - 4) squared = 25.
        const float delta = std::hypot(p.x - a.x, p.y - a.y) - std::hypot(p.x - b.x, p.y - b.y);
        const float e = delta * delta - d2_[k];
        sum += e * e;
    }
    return sum;
}

// The analytic derivative of Objective: each pair gives 4 * e * delta times the difference of the
// unit vectors from its two stations. A change to the terms of one function must be made in the
// other too.
CSeismicSource_2D::Plane CSeismicSource_2D::Gradient(Plane p) const {
    Plane g;
    for (int k = 0; k < pairs_; ++k) {
        const Plane& a = plane_[pairOrder_[k].i];
        const Plane& b = plane_[pairOrder_[k].j];
        const float ra = std::hypot(p.x - a.x, p.y - a.y), rb = std::hypot(p.x - b.x, p.y - b.y);
        const float delta = ra - rb;
        const float e = delta * delta - d2_[k];
        // At a station its unit vector has no direction; it contributes nothing then.
        const float uax = ra > 0 ? (p.x - a.x) / ra : 0, uay = ra > 0 ? (p.y - a.y) / ra : 0;
        const float ubx = rb > 0 ? (p.x - b.x) / rb : 0, uby = rb > 0 ? (p.y - b.y) / rb : 0;
        g.x += 4 * e * delta * (uax - ubx);
        g.y += 4 * e * delta * (uay - uby);
    }
    return g;
}

CSeismicSource_2D::Plane CSeismicSource_2D::LineSearch(Plane from, Plane direction, float step) const {
    const float length = std::sqrt(Norm2(direction.x, direction.y));
    // A zero direction, at a stationary point, or one that overflowed or is NaN cannot be
    // normalised; the start point comes back unchanged, which Minimise takes as having arrived.
    if (!(length > 0) || !std::isfinite(length)) return from;
    // The direction is normalised, so step is a length in km whatever the size of the gradient.
    const float dx = step * direction.x / length, dy = step * direction.y / length;
    Plane best = from;
    float value = Objective(from);
    // Bounded, so that coordinates far beyond any array (hostile settings) cannot keep the search stepping for hours:
    // a legitimate search ends far sooner.
    for (int steps = 0; steps < kMaxLineSteps; ++steps) {
        const Plane trial{best.x + dx, best.y + dy};
        const float f = Objective(trial);
        // Also true for a NaN. The point returned is the last that improved, so the result is
        // never worse than the start.
        if (!(f < value)) return best;
        best = trial;
        value = f;
    }
    return best;
}

int CSeismicSource_2D::Minimise(Plane& result) const {
    int first = 0;
    for (int i = 1; i < stations_; ++i)
        if (arrivals_[i] < arrivals_[first]) first = i;
    // The plane's origin is the mean station position, so this lies halfway between it and the
    // station reached first. Objective ignores the order of arrival within a pair, and this start
    // is what brings it in.
    Plane q{plane_[first].x * 0.5f, plane_[first].y * 0.5f};
    Plane g = Gradient(q);
    Plane h{-g.x, -g.y};
    // The first descent takes coarse steps of five tolerances, the later ones half a tolerance: 3
    // km and then 0.3 km for a tolerance of 0.6 km.
    q = LineSearch(q, h, 10 * tolerance_ * 0.5f);
    int iterations = 0;
    while (iterations < kMaxIterations) {
        ++iterations;
        const Plane gNew = Gradient(q);
        // The Fletcher-Reeves factor. If the old gradient is zero this is NaN, LineSearch then
        // returns its start, and the loop ends below.
        const float beta = Norm2(gNew.x, gNew.y) / Norm2(g.x, g.y);
        h = {-gNew.x + beta * h.x, -gNew.y + beta * h.y};
        Plane next = LineSearch(q, h, tolerance_ * 0.5f);
        // The conjugate direction brought no progress, so the search tries again straight down the
        // gradient before the point may count as final.
        if (tv::WithinTolerance(next.x, q.x) && tv::WithinTolerance(next.y, q.y)) {
            h = {-gNew.x, -gNew.y};
            next = LineSearch(q, h, tolerance_ * 0.5f);
        }
        // Both sides are squares. With a tolerance of 0.6 km, a move of 0.3 km ends the loop and
        // one of 0.9 km goes on.
        const bool done = Norm2(next.x - q.x, next.y - q.y) <= tolerance_ * tolerance_;
        q = next;
        g = gNew;
        if (done) break;
    }
    result = q;
    return iterations;
}

bool CSeismicSource_2D::Solve(int* iterations) {
    if (stations_ < 3) return false;
    // A station without its arrival or its place would leave a stale pair table or an unaveraged reference point.
    for (int i = 0; i < stations_; ++i)
        if (!(arrivals_[i] > 0) || coordinates_[i].longitude == 0 || coordinates_[i].latitude == 0) return false;
    float sumLongitude = 0, sumLatitude = 0;
    for (const Coordinates& c : coordinates_) {
        sumLongitude += c.longitude;
        sumLatitude += c.latitude;
    }
    meanLongitude_ = sumLongitude / static_cast<float>(stations_);
    meanLatitude_ = sumLatitude / static_cast<float>(stations_);
    // One cosine, at the mean latitude, serves all stations and the way back to degrees. At
    // latitude 60, 0.01 degree is about 1.11 km northwards and 0.56 km eastwards.
    const float cosine = std::cos(meanLatitude_ * kDegree);
    for (int i = 0; i < stations_; ++i) {
        plane_[i].x = (coordinates_[i].longitude - meanLongitude_) * kDegree * kEarthRadius * cosine;
        plane_[i].y = (coordinates_[i].latitude - meanLatitude_) * kDegree * kEarthRadius;
    }
    for (int k = 0; k < pairs_; ++k) {
        const auto [i, j] = pairOrder_[k];
        // Subtracted in double and only then narrowed: a float near 45000 days has a spacing of
        // about 337 s, which would swallow the differences.
        const auto dt = static_cast<float>(std::abs(arrivals_[i] - arrivals_[j]) * kSecondsPerDay);
        const float distance = velocity_ * dt;
        d2_[k] = distance * distance;
        const float a = timeUncertainty_ / velocity_, b = velocityUncertainty_ * dt / velocity_ / velocity_;
        s_[k] = std::sqrt(2 * a * a + b * b);
    }

    Plane r;
    const int count = Minimise(r);
    if (iterations != nullptr) *iterations = count;
    // The result members are filled before the final check for finite values, so they may be read
    // only after Solve returned true.
    resultX_ = r.x;
    resultY_ = r.y;
    resultLongitude_ = r.x / (kEarthRadius * cosine) * kDegreesPerRadian + meanLongitude_;
    resultLatitude_ = r.y / kEarthRadius * kDegreesPerRadian + meanLatitude_;

    float misfit = 0, spread = 0;
    for (int k = 0; k < pairs_; ++k) {
        const Plane& a = plane_[pairOrder_[k].i];
        const Plane& b = plane_[pairOrder_[k].j];
        // Here the misfit is taken in kilometres, between the distance difference at the solution
        // and the one the arrivals imply, unlike the squared terms that Objective minimises.
        const float delta = std::abs(std::hypot(r.x - a.x, r.y - a.y) - std::hypot(r.x - b.x, r.y - b.y));
        const float e = delta - std::sqrt(d2_[k]);
        misfit += e * e;
        spread += s_[k] * s_[k];
    }
    radiusUncertainty_ = 2 * std::sqrt(misfit / static_cast<float>(pairs_ - 1) + spread / 3);

    std::vector<double> origins(stations_);
    double mean = 0;
    for (int i = 0; i < stations_; ++i) {
        const float distance = std::hypot(r.x - plane_[i].x, r.y - plane_[i].y);
        // Each station's own origin time, its arrival less the travel time from the solution: 12
        // km at 6 km/s takes off 2 s. Their mean is the event time, in days.
        origins[i] = arrivals_[i] - (distance / velocity_) / kSecondsPerDay;
        mean += origins[i];
    }
    mean /= stations_;
    eventTime_ = mean;
    double deviations = 0;
    // A second pass, as the mean must be known first. Deviations are taken in seconds, so the
    // uncertainty is in seconds while eventTime_ is in days.
    for (const double t0 : origins)
        deviations += ((t0 - mean) * kSecondsPerDay) * ((t0 - mean) * kSecondsPerDay);
    eventTimeUncertainty_ = static_cast<float>(
        2 * std::sqrt(deviations / (stations_ - 1) + double(timeUncertainty_) * timeUncertainty_ / 3));
    // Arrival differences far beyond the array overflow the single-precision sums: no solution then.
    for (const double v : {double(resultLongitude_), double(resultLatitude_), double(radiusUncertainty_), eventTime_,
                           double(eventTimeUncertainty_)})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace jov::detectors::seismo
