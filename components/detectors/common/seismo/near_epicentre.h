// The epicentre of a near event on a small array of sensors: the arrivals of one wave at each, the array taken onto a
// local plane around its mean position, and the point whose distance differences to each pair best match the
// velocity times the pair's arrival difference, found by conjugate gradients; with the event time and the
// uncertainties of both.
#pragma once

#include <cstdint>
#include <vector>

namespace jov::detectors::seismo {

class CSeismicSource_2D {
public:
    virtual ~CSeismicSource_2D() = default;

    // Needs more than two stations and positive uncertainties and velocity; otherwise nothing changes and false comes
    // back. All coordinates, arrivals and tables start at zero.
    bool Init(float timeUncertainty, float velocity, int stations, float velocityUncertainty);

    int Stations() const { return stations_; }
    int Pairs() const { return pairs_; }
    float Velocity() const { return velocity_; }
    void SetVelocity(float v) { velocity_ = v; }
    float VelocityUncertainty() const { return velocityUncertainty_; }
    void SetVelocityUncertainty(float v) { velocityUncertainty_ = v; }
    float TimeUncertainty() const { return timeUncertainty_; }

    // Station i from 0; degrees.
    float Longitude(int i) const { return coordinates_[i].longitude; }
    float Latitude(int i) const { return coordinates_[i].latitude; }
    void SetLongitude(int i, float v) { coordinates_[i].longitude = v; }
    void SetLatitude(int i, float v) { coordinates_[i].latitude = v; }
    // Local OLE dates.
    double Arrival(int i) const { return arrivals_[i]; }
    void SetArrival(int i, double v) { arrivals_[i] = v; }

    // Every station needs an arrival above 0 and both coordinates set (not exactly 0); otherwise false, and the
    // result stays as it was. `iterations`, when given, receives the minimiser's count.
    bool Solve(int* iterations = nullptr);

    float ResultLongitude() const { return resultLongitude_; }
    float ResultLatitude() const { return resultLatitude_; }
    float ResultX() const { return resultX_; }
    float ResultY() const { return resultY_; }
    double EventTime() const { return eventTime_; }
    float RadiusUncertainty() const { return radiusUncertainty_; }          // km
    float TimeUncertaintyOfEvent() const { return eventTimeUncertainty_; }  // s

private:
    struct Coordinates {
        float longitude = 0, latitude = 0;
    };
    struct Plane {
        float x = 0, y = 0;
    };
    struct Pair {
        int i, j;
    };

    float Objective(Plane p) const;
    Plane Gradient(Plane p) const;
    // Steps from `from` along `direction` by `step` while the objective strictly falls; the last point that did.
    Plane LineSearch(Plane from, Plane direction, float step) const;
    int Minimise(Plane& result) const;

    int stations_ = 0, pairs_ = 0;
    float timeUncertainty_ = 0, velocity_ = 0, velocityUncertainty_ = 0, tolerance_ = 0;
    std::vector<Coordinates> coordinates_;
    std::vector<Plane> plane_;
    std::vector<double> arrivals_;
    std::vector<Pair> pairOrder_;
    std::vector<float> d2_, s_;
    float meanLongitude_ = 0, meanLatitude_ = 0;
    float resultX_ = 0, resultY_ = 0, resultLongitude_ = 0, resultLatitude_ = 0;
    double eventTime_ = 0;
    float radiusUncertainty_ = 0, eventTimeUncertainty_ = 0;
};

}  // namespace jov::detectors::seismo
