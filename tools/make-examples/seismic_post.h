// The seismic monitoring post: three stations on the simulated seismic ground, their detectors, the region that
// locates the quake, and the alarm.
#pragma once

#include <QString>

namespace tv::examples {

// Where the post stands: the epicentre that its three stations surround, each this far from it.
inline constexpr double kPostLatitude = 55.5, kPostLongitude = 37.6, kPostStationDistanceKm = 90;

// The schema file of the region's result, which the post's structure parser reads its fields from.
bool WriteRegionResultSchema(const QString& path);
// The post's project; `schemaName` names the file that WriteRegionResultSchema wrote.
bool MakeSeismicPost(const QString& path, const QString& schemaName);

}  // namespace tv::examples
