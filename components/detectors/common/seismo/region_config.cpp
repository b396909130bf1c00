// The region's settings, its configuration structure and its store of station results.
#include "components/detectors/common/seismo/region_config.h"

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jov::detectors::seismo {

namespace schema = jov::configuration::schema;

template <typename T>
LimitedParameter<T>::LimitedParameter(std::string text, T def, T min, T max)
    : description(std::move(text)), value(def), minimum(min), maximum(max), defaultValue(def) {
    if (minimum > maximum) throw std::invalid_argument("Invalid parameters! Maximum value less than mimimum");
    value = std::clamp(def, minimum, maximum);
}

template <typename T>
void LimitedParameter<T>::Set(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v)) {
            value = defaultValue;
            return;
        }
    }
    value = std::clamp(v, minimum, maximum);
}

template struct LimitedParameter<double>;
template struct LimitedParameter<std::uint32_t>;

bool RegionConfiguration::SetShortName(const std::string& name) {
    if (name.size() > kMaxName) return false;
    shortName = name;
    return true;
}

void RegionConfiguration::Build(std::span<std::uint8_t> s) const {
    namespace f = region_config;
    std::fill(s.begin(), s.end(), std::uint8_t{0});
    schema::OpenStructure(s, TypeWord(kRegionConfigId), kRegionConfigSize);
    const bool firstUnset =
        std::all_of(identity.begin(), identity.begin() + 8, [](std::uint8_t b) { return b == 0xFF; });
    if (!firstUnset) std::copy_n(identity.begin(), 8, s.begin() + 8);
    std::copy_n(identity.begin() + 8, 8, s.begin() + 16);
    WriteShortName(s, f::kShortName, shortName);
    WriteField(s, f::kMinLatitude, minLatitude.value);
    WriteField(s, f::kMaxLatitude, maxLatitude.value);
    WriteField(s, f::kMinLongitude, minLongitude.value);
    WriteField(s, f::kMaxLongitude, maxLongitude.value);
    WriteField(s, f::kEventTimeWindow, eventTimeWindow.value);
    WriteField(s, f::kNeedOutputDebug, needOutputDebug.value);
    schema::CloseStructure(s);
}

namespace {

std::int64_t WholeSeconds(std::span<const std::uint8_t> s) {
    return ReadField<std::int64_t>(s, kTimeStampOffset);
}

}  // namespace

std::vector<StructureBytes> RegionStationStore::Gather(std::span<const std::uint8_t> result, std::uint32_t window) {
    const std::uint32_t code = ReadField<std::uint32_t>(result, station_result::kOperationCode);
    auto& stations = store_[code];
    stations[ReadShortName(result, station_result::kShortName)].emplace_back(result.begin(), result.end());
    const std::int64_t t = WholeSeconds(result);
    std::vector<StructureBytes> set;
    for (const auto& [name, list] : stations) {
        const StructureBytes* nearest = nullptr;
        std::int64_t best = 0;
        for (const StructureBytes& s : list) {
            const std::int64_t d = std::abs(WholeSeconds(s) - t);
            if (nearest == nullptr || d < best) {
                nearest = &s;
                best = d;
            }
        }
        if (nearest != nullptr && best < static_cast<std::int64_t>(window)) set.push_back(*nearest);
    }
    return set;
}

}  // namespace jov::detectors::seismo
