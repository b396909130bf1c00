// The station detector's three settings sets (sensor, trigger, analysis) with their limits, the finished
// configuration structures made from them, and the values that applying them passes on to the checks.
#pragma once

#include "components/detectors/common/seismo/false_event.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace jov::detectors::seismo {

// The unsigned form of a setting: 0xFFFFFFFF as default means none was given. Comparisons are unsigned, so a
// negative number written through a property arrives as a large one and is clamped to the maximum.
struct UnsignedParameter {
    static constexpr std::uint32_t kNoDefault = 0xFFFFFFFFu;

    UnsignedParameter(std::string description, std::uint32_t minimum, std::uint32_t maximum, std::uint32_t defaultValue,
                      std::set<std::uint32_t> allowed = {});
    // Throws std::invalid_argument when the limits are the wrong way round.
    void CheckLimits();
    void SetParameterValue(std::uint32_t v);

    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::uint32_t defaultValue = kNoDefault;
    std::string description;
    std::set<std::uint32_t> allowed;
};

// One field of a settings structure as its table gives it.
struct ConfigField {
    const char* name;
    bool isUnsigned;
    const char* description;
    double defaultValue, minimum, maximum;
};

// One settings set: the identity of its structure and its parameters in the order of the structure's fields.
class DetectorParameterSet {
public:
    DetectorParameterSet(std::uint16_t id, std::uint32_t size, std::span<const ConfigField> fields);

    // Clamped into the field's limits; never refused.
    void Set(std::size_t field, double v);
    double Get(std::size_t field) const;
    float Float(std::size_t field) const { return static_cast<float>(Get(field)); }
    std::uint32_t Unsigned(std::size_t field) const { return static_cast<std::uint32_t>(Get(field)); }
    std::size_t Count() const { return parameters_.size(); }
    std::span<const ConfigField> Fields() const { return fields_; }

    // The finished structure: identity (its first eight bytes only when they are set), the values in field order.
    std::vector<std::uint8_t> ToStructure() const;

    std::array<std::uint8_t, 16> identity;

private:
    std::uint16_t id_;
    std::uint32_t size_;
    std::span<const ConfigField> fields_;
    std::vector<std::variant<AlgorithmParameter, UnsignedParameter>> parameters_;
};

inline constexpr std::uint16_t kCalcConfigId = 0x49, kSensConfigId = 0x4A, kStaConfigId = 0x4B;

enum SensField : std::size_t {
    kActivate,
    kSensorId,
    kSensorType,
    kBandF1,
    kBandF2,
    kMinValueP,
    kMaxValueP,
    kMaxValueXYZ,
    kMaxConstValueXYZ,
    kNeedDiagn,
    kNeedResult,
    kNeedOutputDebug,
    kNeedDtu
};
enum StaField : std::size_t {
    kTimeSta,
    kTimeLta,
    kStaThreshold,
    kRemoveOneComponent,
    kFactor,
    kBufferSize,
    kMinDurationEvent
};
enum CalcField : std::size_t {
    kTimeAverTxyz,
    kTimeAverZigZag,
    kPreHistory,
    kLevelFdwt,
    kTypeFdwt,
    kMagnF1,
    kMagnF2,
    kAccelThreshold,
    kNumZeroMax
};

DetectorParameterSet MakeSensConfig();
DetectorParameterSet MakeStaConfig();
DetectorParameterSet MakeCalcConfig();

// The applied images of the three sets.
struct AppliedConfiguration {
    std::vector<std::uint8_t> sens, sta, calc;
};
// Makes the images, gives the polarization check its pre-history (preHistory × timeSTA; `polarization` may be
// null), rewrites every check's configuration and sets the checks' value limits from the acceleration threshold.
AppliedConfiguration ApplyConfiguration(const DetectorParameterSet& sens, const DetectorParameterSet& sta,
                                        const DetectorParameterSet& calc, std::span<CCustomFalseEvent* const> checks,
                                        CCustomFalseEvent* polarization);

}  // namespace jov::detectors::seismo
