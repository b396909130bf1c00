// The region's settings, its configuration structure and its store of station results.
#include "components/detectors/common/seismo/region_config.h"

#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"
#include "components/structures/common/time_stamp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace jov::detectors::seismo {

namespace schema = jov::configuration::schema;

// Keeps the region's settings within their limits, writes them into the configuration structure,
// and gathers for each new station result the stored results that belong to the same event.
// Results are filed by operation code and then by station name, so a simulated event never mixes
// with a normal one. Gather picks candidates by exact time distance but applies the window to
// whole seconds. The store grows with each call until it is cleared.
template <typename T>
LimitedParameter<T>::LimitedParameter(std::string text, T def, T min, T max)
    : description(std::move(text)), value(def), minimum(min), maximum(max), defaultValue(def) {
    // Has to come before the clamp, whose behaviour is undefined when the lower limit exceeds the
    // upper.
    if (minimum > maximum) throw std::invalid_argument("Invalid parameters! Maximum value less than mimimum");
    value = std::clamp(def, minimum, maximum);
}

template <typename T>
void LimitedParameter<T>::Set(T v) {
    // NaN compares false with both limits, so the clamp would let it through; the test is compiled
    // for floating-point types only.
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v)) {
            value = defaultValue;
            return;
        }
    }
    // For the event window, 600 becomes 500 and 5 becomes 10.
    value = std::clamp(v, minimum, maximum);
}

// The member definitions live in this source file, so another value type needs its own
// instantiation here or it will not link.
template struct LimitedParameter<double>;
template struct LimitedParameter<std::uint32_t>;

bool RegionConfiguration::SetShortName(const std::string& name) {
    if (name.size() > kMaxName) return false;
    shortName = name;
    return true;
}

// The span must hold at least kRegionConfigSize bytes, 120, as the identity is copied without a
// bounds check.
void RegionConfiguration::Build(std::span<std::uint8_t> s) const {
    namespace f = region_config;
    std::fill(s.begin(), s.end(), std::uint8_t{0});
    schema::OpenStructure(s, TypeWord(kRegionConfigId), kRegionConfigSize);
    // Eight bytes of 0xFF mark the first half of the identity as unset; bytes 8 to 15 then stay as
    // opening the structure left them.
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

// The exact distance in time of two stored (valid) stamps, as whole seconds and nanoseconds compared as a pair.
std::pair<std::int64_t, std::int64_t> Distance(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    const TimeStamp x = TimeStamp::Read(a.subspan(kTimeStampOffset, 16));
    const TimeStamp y = TimeStamp::Read(b.subspan(kTimeStampOffset, 16));
    const bool later = x.Seconds() > y.Seconds() || (x.Seconds() == y.Seconds() && x.Nanoseconds() >= y.Nanoseconds());
    const TimeStamp& high = later ? x : y;
    const TimeStamp& low = later ? y : x;
    std::int64_t seconds = high.Seconds() - low.Seconds();
    std::int64_t nanoseconds = std::int64_t{high.Nanoseconds()} - std::int64_t{low.Nanoseconds()};
    // Borrows a second: 10 s 200,000,000 ns less 8 s 900,000,000 ns gives 2 and -700,000,000,
    // which becomes 1 s 300,000,000 ns. Without this the pairs would not compare in order of time.
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += 1'000'000'000;
    }
    return {seconds, nanoseconds};
}

}  // namespace

std::vector<StructureBytes> RegionStationStore::Gather(std::span<const std::uint8_t> result, std::uint32_t window) {
    const std::uint32_t code = ReadField<std::uint32_t>(result, station_result::kOperationCode);
    auto& stations = store_[code];
    // Map references stay valid when other entries are added, so `own` can serve below to
    // recognise the new result's station by address.
    auto& own = stations[ReadShortName(result, station_result::kShortName)];
    own.emplace_back(result.begin(), result.end());
    const std::int64_t t = WholeSeconds(result);
    std::vector<StructureBytes> set;
    for (const auto& [name, list] : stations) {
        // The new result stands for its own station; another gives its nearest by the exact difference, the first
        // stored among equals, which takes part while the whole seconds lie within the window.
        const StructureBytes* nearest = &list.back();
        if (&list != &own) {
            std::pair<std::int64_t, std::int64_t> best;
            nearest = nullptr;
            for (const StructureBytes& s : list) {
                const auto d = Distance(s, result);
                if (nearest == nullptr || d < best) {
                    nearest = &s;
                    best = d;
                }
            }
        }
        // The comparison is strict: with a window of 300, stamps at 100.9 s and 400.1 s differ by
        // 300 whole seconds and are left out, though only 299.2 s apart. The new result differs
        // from itself by 0 and passes for any window above 0.
        if (std::abs(WholeSeconds(*nearest) - t) < static_cast<std::int64_t>(window)) set.push_back(*nearest);
    }
    return set;
}

}  // namespace jov::detectors::seismo
