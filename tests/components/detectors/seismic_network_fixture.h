// Station results of a small network around a known source, for the hypocentre search and the region: arrivals from
// geocentric distances of an independent geodesy library, and distance estimates of the stations' own.
#pragma once

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/station_decision.h"
#include "components/structures/common/structure_tools.h"

#include <GeographicLib/Geocentric.hpp>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace jov::detectors::seismo::network_fixture {

namespace schema = jov::configuration::schema;

inline constexpr std::int64_t kNetworkEpoch = 1'700'000'000;

// A station result at a point, with its arrival second after kNetworkEpoch and its own distance estimate.
inline std::vector<std::uint8_t> StationAt(double lat, double lon, double alt, double arrival, float distance,
                                           float velocity = 6.8f, const std::string& name = {}) {
    std::vector<std::uint8_t> r(kStationResultSize);
    schema::OpenStructure(r, TypeWord(kStationResultId), kStationResultSize);
    WriteField(std::span(r), station_result::kLatitude, lat);
    WriteField(std::span(r), station_result::kLongitude, lon);
    WriteField(std::span(r), station_result::kAltitude, alt);
    WriteField(std::span(r), station_result::kVelocityP, velocity);
    WriteField(std::span(r), station_result::kDistance, distance);
    WriteField(std::span(r), station_result::kPeakMotion + 12, 1.0f);
    WriteField(std::span(r), station_result::kMainPeriod + 8, 1.0f);
    WriteField(std::span(r), station_result::kMagnA, 2.0f);
    WriteField(std::span(r), station_result::kMagnB, 2.3f);
    WriteShortNameText(r, station_result::kShortName, QString::fromStdString(name));  // UTF-8 in, code page 1251 out
    const auto whole = static_cast<std::int64_t>(std::floor(arrival));
    TimeStamp(kNetworkEpoch + whole, static_cast<std::uint32_t>(std::lround((arrival - whole) * 1e9)))
        .Write(std::span(r).subspan(kTimeStampOffset, 16));
    schema::CloseStructure(r);
    return r;
}

// Three stations around a centre with their own distance estimates, as a station's S-P estimate gives them: a
// fifth too long or too short. The search box of the estimates fixes the grid, and the source is put on the grid
// point nearest the centre.
struct Site {
    double lat, lon, alt;
    float distance;  // km
};

struct Network {
    std::vector<Site> sites;
    double gridLatitude = -90, gridLongitude = -180;  // the grid's first point: the box minima of the estimates
};

inline double StraightKm(double lat1, double lon1, double alt1, double lat2, double lon2, double alt2) {
    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    double x1, y1, z1, x2, y2, z2;
    earth.Forward(lat1, lon1, alt1, x1, y1, z1);
    earth.Forward(lat2, lon2, alt2, x2, y2, z2);
    return std::hypot(x1 - x2, y1 - y2, z1 - z2) / 1000;
}

inline Network NetworkAround(double lat, double lon) {
    struct Offset {
        double lat, lon, alt, factor;
    };
    const Offset offsets[] = {{0.30, 0.05, 150, 1.2}, {-0.15, 0.45, 120, 0.8}, {-0.12, -0.40, 180, 1.1}};
    Network n;
    for (const Offset& o : offsets) {
        const Site s{lat + o.lat, lon + o.lon, o.alt,
                     static_cast<float>(StraightKm(lat, lon, -12000, lat + o.lat, lon + o.lon, o.alt) * o.factor)};
        const double d = s.distance / 111.135 * 1.5;
        n.gridLatitude = std::max(n.gridLatitude, s.lat - d);
        n.gridLongitude = std::max(n.gridLongitude, s.lon - d / std::cos(s.lat * 0.017453292519943295));
        n.sites.push_back(s);
    }
    return n;
}

struct Source {
    double lat, lon, alt, origin;  // origin in seconds after kNetworkEpoch
};

// Arrivals at the sites from geocentric distances of an independent library, with picks a microsecond or two off:
// three stations fix a point only where the fit is perfect, and a residual of zero is never accepted.
inline std::vector<StructureBytes> Arrivals(const Network& n, const Source& q) {
    const double jitter[] = {2e-6, -1e-6, 1.5e-6};
    std::vector<StructureBytes> list;
    for (std::size_t i = 0; i < n.sites.size(); ++i) {
        const Site& s = n.sites[i];
        const double d = StraightKm(q.lat, q.lon, q.alt, s.lat, s.lon, s.alt);
        list.push_back(StationAt(s.lat, s.lon, s.alt, q.origin + d / 6.8 + jitter[i], s.distance, 6.8f,
                                 "Station " + std::to_string(i + 1)));
    }
    return list;
}

inline double OriginSeconds(std::span<const std::uint8_t> result) {
    const TimeStamp t = TimeStamp::Read(result.subspan(kTimeStampOffset, 16));
    return static_cast<double>(t.Seconds() - kNetworkEpoch) + t.Nanoseconds() / 1e9;
}

}  // namespace jov::detectors::seismo::network_fixture
