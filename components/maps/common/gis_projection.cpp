// Map projections through PROJ, and geodesic points on the WGS84 ellipsoid.
#include "components/maps/common/gis_projection.h"

#include <geodesic.h>
#include <proj.h>

#include <algorithm>
#include <cmath>

namespace jov::maps {

namespace {

// Converts between source and map coordinates and finds points at a given distance on the
// ellipsoid. Set prepares either one PROJ transformation, used forwards and backwards, or an
// identity when no destination is named; Forward and Inverse refuse to work until it has
// succeeded. GeodesicPoint stands apart and needs no projection.
constexpr double kSemiMajor = 6378137.0, kFlattening = 1 / 298.257223563;

}  // namespace

Projection::Projection() : context_(proj_context_create()) {
    if (context_ != nullptr) proj_log_level(context_, PJ_LOG_NONE);
}

// The transformation belongs to the context, so it goes first.
Projection::~Projection() {
    if (forward_ != nullptr) proj_destroy(forward_);
    if (context_ != nullptr) proj_context_destroy(context_);
}

// The old pair is released before anything is tested, so a failed call leaves the object unusable
// and not with its former projection.
bool Projection::Set(const QString& source, const QString& destination) {
    if (forward_ != nullptr) proj_destroy(forward_);
    forward_ = nullptr;
    identity_ = destination.trimmed().isEmpty();
    if (identity_) return true;
    if (context_ == nullptr || source.trimmed().isEmpty()) return false;
    // A definition in the "+proj=..." form names a coordinate system only when it says so.
    auto asCrs = [](const QString& d) {
        QString t = d.trimmed();
        if (t.startsWith(QLatin1Char('+')) && !t.contains(QStringLiteral("type=crs")))
            t += QStringLiteral(" +type=crs");
        return t.toUtf8();
    };
    const QByteArray src = asCrs(source), dst = asCrs(destination);
    PJ* a = proj_create(context_, src.constData());
    PJ* b = proj_create(context_, dst.constData());
    PJ* raw = a != nullptr && b != nullptr ? proj_create_crs_to_crs_from_pj(context_, a, b, nullptr, nullptr) : nullptr;
    // The two systems are needed just to build the transformation and are released whether or not
    // that succeeded.
    if (a != nullptr) proj_destroy(a);
    if (b != nullptr) proj_destroy(b);
    if (raw == nullptr) return false;
    // Longitude first, easting first, whatever axis order the definitions declare.
    forward_ = proj_normalize_for_visualization(context_, raw);
    proj_destroy(raw);
    return forward_ != nullptr;
}

// Converts in place and stops at the first point that fails, so after false the earlier entries
// are already converted and the vectors should be dropped. An identity changes nothing but still
// refuses values that are not finite.
bool Projection::Forward(std::vector<double>& lon, std::vector<double>& lat) const {
    if (!Usable() || lon.size() != lat.size()) return false;
    if (identity_) {
        const auto finite = [](double v) { return std::isfinite(v); };
        return std::all_of(lon.begin(), lon.end(), finite) && std::all_of(lat.begin(), lat.end(), finite);
    }
    for (std::size_t i = 0; i < lon.size(); ++i) {
        const PJ_COORD out = proj_trans(forward_, PJ_FWD, proj_coord(lon[i], lat[i], 0, 0));
        if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return false;
        lon[i] = out.xy.x;
        lat[i] = out.xy.y;
    }
    return true;
}

// Works on copies, so on failure the caller's values stay as they were.
bool Projection::Forward(double& lon, double& lat) const {
    std::vector<double> x{lon}, y{lat};
    if (!Forward(x, y)) return false;
    lon = x[0];
    lat = y[0];
    return true;
}

// Runs the same transformation backwards; x and y change only on success.
bool Projection::Inverse(double& x, double& y) const {
    if (identity_) return std::isfinite(x) && std::isfinite(y);
    if (forward_ == nullptr) return false;
    const PJ_COORD out = proj_trans(forward_, PJ_INV, proj_coord(x, y, 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return false;
    x = out.xy.x;
    y = out.xy.y;
    return true;
}

void GeodesicPoint(double lat, double lon, double azimuth, double metres, double& outLat, double& outLon) {
    geod_geodesic g;
    geod_init(&g, kSemiMajor, kFlattening);
    geod_geodesicline line;
    // GEOD_DISTANCE_IN lets the line be asked by distance in metres, as the next step does.
    geod_lineinit(&line, &g, lat, lon, azimuth, GEOD_LATITUDE | GEOD_LONGITUDE | GEOD_DISTANCE_IN);
    geod_position(&line, metres, &outLat, &outLon, nullptr);
}

}  // namespace jov::maps
