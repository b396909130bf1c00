// The region's settings with their limits, the configuration structure they build, and the store of station results
// from which each event's set of stations is gathered.
#pragma once

#include "components/detectors/common/seismo/station_decision.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace jov::detectors::seismo {

// A number kept within its limits: NaN restores the default, anything else is limited to the range (unsigned ones
// compare as unsigned).
template <typename T>
struct LimitedParameter {
    LimitedParameter(std::string text, T defaultValue, T minimum, T maximum);
    void Set(T v);
    std::string description;
    T value, minimum, maximum, defaultValue;
};

// The region's own settings, as its properties show them.
struct RegionConfiguration {
    static constexpr std::size_t kMaxName = 31;  // bytes in the ANSI code page

    // False, keeping the name, for a text of 32 bytes or more.
    bool SetShortName(const std::string& name);

    std::string shortName = "Region MSK";
    LimitedParameter<double> minLatitude{"Min region latitude, degree", 50.0, -90, 90};
    LimitedParameter<double> maxLatitude{"Max region latitude, degree", 60.0, -90, 90};
    LimitedParameter<double> minLongitude{"Min region longitude, degree", 32.0, -180, 180};
    LimitedParameter<double> maxLongitude{"Max region longitude, degree", 42.0, -180, 180};
    LimitedParameter<std::uint32_t> eventTimeWindow{"Event time window, sec", 300, 10, 500};
    LimitedParameter<std::uint32_t> needOutputDebug{"Need OutputDebug data", 0, 0, 0xFFFFFFFFu};
    std::array<std::uint8_t, 16> identity{};  // all ones while unset

    RegionConfiguration() { identity.fill(0xFF); }
    // The 120-byte region configuration structure of these settings, closed.
    void Build(std::span<std::uint8_t> structure) const;
};

// The accepted station results of a region, by operation code and station name, in arrival order.
class RegionStationStore {
public:
    // Keeps a station result and answers the set of its event: from every station of its operation code the stored
    // result nearest in time, if its whole seconds lie less than `window` from the new one's; the new one is always
    // in it. Stations follow in the order of their names.
    std::vector<StructureBytes> Gather(std::span<const std::uint8_t> result, std::uint32_t window);
    void Clear() { store_.clear(); }

private:
    std::map<std::uint32_t, std::map<std::string, std::vector<StructureBytes>>> store_;
};

}  // namespace jov::detectors::seismo
