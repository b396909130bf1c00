// Conversion between the coordinates that commands carry and the map's own, and points on the WGS84 ellipsoid at a
// distance and azimuth from a centre.
#pragma once

#include <QString>

#include <vector>

struct PJconsts;
struct pj_ctx;

namespace jov::maps {

class Projection {
public:
    Projection();
    ~Projection();
    Projection(const Projection&) = delete;
    Projection& operator=(const Projection&) = delete;

    // Makes the pair from two definitions; false (and no pair) when either cannot be used. Without a destination
    // the map keeps the source's own coordinates, so that a map whose projection nobody chose still draws.
    bool Set(const QString& source, const QString& destination);
    bool Usable() const { return identity_ || forward_ != nullptr; }

    // Longitudes and latitudes in the source coordinates (degrees for a geographic source) become map x and y, in
    // place. False without a pair, or when a point cannot be converted.
    bool Forward(std::vector<double>& lon, std::vector<double>& lat) const;
    bool Forward(double& lon, double& lat) const;
    // A map point back into the source coordinates.
    bool Inverse(double& x, double& y) const;

private:
    pj_ctx* context_ = nullptr;
    PJconsts* forward_ = nullptr;
    bool identity_ = false;
};

// WGS84: the point at `metres` from (lat, lon) along the initial azimuth `azimuth` (degrees).
void GeodesicPoint(double lat, double lon, double azimuth, double metres, double& outLat, double& outLon);

}  // namespace jov::maps
