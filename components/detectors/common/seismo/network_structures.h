// The structures of the seismic network above the detectors: the station's configuration and event result, the
// region's configuration, diagnostic and result, and the hypocentre search's own three, with their field offsets and
// the schema texts that the structure log registers.
#pragma once

#include "components/detectors/common/seismo/structure_fields.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jov::detectors::seismo {

inline constexpr std::uint16_t kStationConfigId = 0x24, kStationResultId = 0x2D, kRegionConfigId = 0x3D,
                               kRegionDiagnosticId = 0x4E, kRegionResultId = 0x2F, kFindHypoConfigId = 0x41,
                               kFindHypoDiagnosticId = 0x42, kFindHypoResultId = 0x43;
inline constexpr std::uint32_t kStationConfigSize = 144, kStationResultSize = 200, kRegionConfigSize = 120,
                               kRegionDiagnosticSize = 88, kRegionResultSize = 112, kFindHypoConfigSize = 72,
                               kFindHypoDiagnosticSize = 56, kFindHypoResultSize = 80;
inline constexpr std::size_t kShortNameSize = 32;
inline constexpr std::size_t kTimeStampOffset = 24;

namespace station_result {
inline constexpr std::size_t kShortName = 40, kLatitude = 72, kLongitude = 80, kAltitude = 88, kTypeEvent = 96,
                             kOperationCode = 100, kVelocityP = 104, kMagnitude = 108, kDistance = 112,
                             kIntensity = 116, kPeakAccel = 120, kPeakMotion = 136, kMainPeriod = 152, kMileage = 168,
                             kMagnA = 176, kMagnB = 180, kMagnC = 184;
}
namespace region_config {
inline constexpr std::size_t kShortName = 40, kMinLatitude = 72, kMaxLatitude = 80, kMinLongitude = 88,
                             kMaxLongitude = 96, kEventTimeWindow = 104, kNeedOutputDebug = 108;
}
namespace region_diagnostic {
inline constexpr std::size_t kShortName = 40, kNumberStations = 72, kResidual = 76;
}
namespace region_result {
inline constexpr std::size_t kShortName = 40, kLatitude = 72, kLongitude = 80, kDepth = 88, kMagnitude = 96;
}
namespace findhypo_config {
inline constexpr std::size_t kPrecisionLatitude = 40, kPrecisionLongitude = 44, kPrecisionDepth = 48, kPrecisionT0 = 52,
                             kResidualThreshold = 56;
}
namespace findhypo_diagnostic {
inline constexpr std::size_t kResidual = 40;
}
namespace findhypo_result {
inline constexpr std::size_t kLatitude = 40, kLongitude = 48, kDepth = 56, kMagnitude = 64;
}

// The station's schemas in the order it registers them: its configuration, its event result and the peak record.
std::string_view StationSchemaText();
// The region's schemas in the order it registers them: its configuration, diagnostic and result, and the search's
// configuration.
std::string_view RegionSchemaText();

// A text field of 32 bytes: at most 31 bytes of the text, the rest zero.
void WriteShortName(std::span<std::uint8_t> s, std::size_t offset, std::string_view name);
std::string ReadShortName(std::span<const std::uint8_t> s, std::size_t offset);
// The same for a name as the user gives it: 8-bit text in code page 1251, one byte a character, so that the cut at
// 31 bytes never splits one.
void WriteShortNameText(std::span<std::uint8_t> s, std::size_t offset, const QString& name);
QString ReadShortNameText(std::span<const std::uint8_t> s, std::size_t offset);

// A copy of an incoming structure in a blank one of the expected type and size: opened, closed, copied and checked
// again. Nothing when the incoming one is invalid, does not fit, or bears a time stamp that is no date.
std::optional<std::vector<std::uint8_t>> CopyStructureAs(std::span<const std::uint8_t> incoming, std::uint16_t id,
                                                         std::uint32_t size);

}  // namespace jov::detectors::seismo
