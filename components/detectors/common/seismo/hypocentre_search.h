// The hypocentre search over the station results of one event: a grid over latitude, longitude and depth inside the
// box that every station's distance allows, the origin time that fits each point best, and the point of the least
// distance residual with its origin time and magnitude.
#pragma once

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/station_decision.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

namespace jov::detectors::seismo {

// One axis of the search: its bounds with their centre and half-width.
class SearchAxis {
public:
    SearchAxis() = default;
    SearchAxis(double minimum, double maximum) { Set(minimum, maximum); }
    void Set(double minimum, double maximum);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Centre() const { return centre_; }
    double HalfWidth() const { return halfWidth_; }
    double Extent() const { return 2 * halfWidth_; }

private:
    double minimum_ = 0, maximum_ = 0, centre_ = 0, halfWidth_ = 0;
};

// Latitude and longitude in degrees, altitude in metres (negative below the surface).
struct SearchBox {
    SearchAxis latitude, longitude, altitude;
    // Axis by axis, in that order: an axis takes the overlap when both ranges are ordered and overlap; at the first
    // that does not, the intersection stops with false and leaves the rest as it was.
    bool Intersect(const SearchBox& other);
};

// A point on the WGS-84 ellipsoid with its Earth-centred coordinates in metres.
struct GeodeticPoint {
    GeodeticPoint() = default;
    GeodeticPoint(double latitude, double longitude, double altitude);
    double latitude = 0, longitude = 0, altitude = 0;
    bool valid = false;
    double x = 0, y = 0, z = 0;
};
// The straight distance in metres; only meaningful when both points are valid.
double Distance(const GeodeticPoint& a, const GeodeticPoint& b);

// The search, one run at a time on the region's worker.
class CFindHypo final : public CCustomAlgorithm {
public:
    static constexpr double kLatitudeStep = 0.1, kLongitudeStep = 0.1, kAltitudeStep = 1000;
    static constexpr double kNoResidual = 1e10;

    CFindHypo();

    // 0, -1 for an invalid structure, -2 for another type.
    std::int32_t LoadConfiguration(std::span<const std::uint8_t> structure) override;
    // Rewrites the configuration structure from the parameters: 0, or -6.
    std::int32_t WriteConfiguration();
    // Searches over the station results (full station result structures) and fills the diagnostic and result
    // structures; 0. Throws jov::Exception when a time cannot be converted. Stations without a P velocity take no
    // part; with fewer than three left, or no accepted grid point, the result is all zero. A stop asked for ends the
    // search between two latitudes with kStopped and the structures as they were.
    static constexpr std::int32_t kStopped = 1;
    std::int32_t Run(const std::vector<StructureBytes>& stations, std::stop_token stop = {});

    std::span<const std::uint8_t> ConfigStructure() const { return config_; }
    std::span<const std::uint8_t> DiagnosticStructure() const { return diagnostic_; }
    std::span<const std::uint8_t> ResultStructure() const { return result_; }
    CheckConfiguration& Configuration() { return configuration_; }
    AlgorithmParameter& Parameter(std::size_t i) { return configuration_.parameters.at(i); }
    const AlgorithmParameter& Parameter(std::size_t i) const { return configuration_.parameters.at(i); }
    float ConfiguredValue(std::size_t i) const;

    // Written by the GUI thread while a run may read it.
    std::atomic<bool> debug{false};

    // How many grid points the last run visited.
    std::uint64_t LastGridSize() const { return gridSize_; }

private:
    void WriteZeroResult(double reference);

    CheckConfiguration configuration_;
    std::array<std::uint8_t, 72> config_{};
    std::array<std::uint8_t, 56> diagnostic_{};
    std::array<std::uint8_t, 80> result_{};
    std::uint64_t gridSize_ = 0;
};

}  // namespace jov::detectors::seismo
