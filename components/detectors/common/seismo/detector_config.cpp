// The station detector's settings sets and their structures.
#include "components/detectors/common/seismo/detector_config.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace jov::detectors::seismo {

namespace {

// Keeps three groups of settings within their limits and writes them as binary structures. A table
// row becomes one parameter, and the row's position is at once the index for Set and Get, the
// value of the matching enumerator in the header and the place of the value in the structure, so
// rows, enumerators and schema fields have to change together. Values are limited when they are
// set, which lets ToStructure write them without another test. ApplyConfiguration takes the three
// images first and then hands derived values to the checks.
constexpr double kU32Max = 4294967295.0;

// Rows follow SensField. The switches and the sensor type have the whole 32-bit range as limits,
// so clamping leaves them as given, while an ID of 0 becomes 1.
constexpr ConfigField kSensFields[] = {
    {"bActivete", true, "Work sensor (0 - off, 1 - on)", 1, 0, kU32Max},
    {"ID", true, "ID sensor", 1, 1, kU32Max},
    {"sensorType", true, "Type sensor", 0, 0, kU32Max},
    {"bandFreq_F1", false, "Frequency band, low value, Hz", 1.0, 0.1, 2.0},
    {"bandFreq_F2", false, "Frequency band, high value, Hz", 10.0, 1.0, 30.0},
    {"minValueP", false, "The minimum value of channel power, mV", 2000, 1000, 4000},
    {"maxValueP", false, "The maximum value of channel power, mV", 4000, 3000, 5000},
    {"maxValueXYZ", false, "The maximum value of channels X, Y, Z, m/c2", 20.0, 10.0, 30.0},
    {"maxConstValueXYZ", false, "The maximum constant value of channels X, Y, Z, m/c2", 0.4, 0.1, 1.0},
    {"bNeedDiagn", true, "Need diagnostic data", 0, 0, kU32Max},
    {"bNeedResult", true, "Need result data", 0, 0, kU32Max},
    {"bNeedOutputDebug", true, "Need OutputDebug data", 0, 0, kU32Max},
    {"bNeedDTU", true, "Need DTU-files", 0, 0, kU32Max},
};

constexpr ConfigField kStaFields[] = {
    {"timeSTA", false, "Duration short time, sec", 10.0, 1.0, 50.0},
    {"timeLTA", false, "Duration long time, sec", 190.0, 20.0, 999.0},
    {"threshold", false, "The threshold of detector STA/LTA", 3.0, 2.0, 60.0},
    {"bRemoveOneComponentEvent", true, "Removing one component events", 0, 0, kU32Max},
    {"factor", false, "The factor of detector STA/LTA", 0.8, 0.5, 0.99},
    {"size", true, "The buffer size of detector STA/LTA", 25000, 20000, 50000},
    {"minDurationEvent", false, "Minimum the duration of the event, the part of duration STA", 2.0, 1.0, 1000.0},
};

// Rows follow CalcField. The choices for levelFDWT and typeFDWT stand in the schema text; here
// both are held to the 32-bit range alone.
constexpr ConfigField kCalcFields[] = {
    {"timeAverTxyz", false, "Time averaging for calculation main periods, sec", 0.5, 0.1, 2.0},
    {"timeAverZigZag", false, "Time zig-zag for determination extremum, sec", 1.0, 0.5, 5.0},
    {"preHistory", false, "The size of pre-history, part of STA", 2.0, 1.0, 5.0},
    {"levelFDWT", true, "Level FDWT for wavelet-filtration", 4, 0, kU32Max},
    {"typeFDWT", true, "Type FDWT for wavelet-filtration", 2, 0, kU32Max},
    {"bandFreqForMagn_F1", false, "Frequency band for calculation magnitude, low value, Hz", 0.2, 0.1, 2.0},
    {"bandFreqForMagn_F2", false, "Frequency band for calculation magnitude, high value, Hz", 20.0, 10.0, 30.0},
    {"accelThreshold", false, "The value of acceleration threshold, m/c2", 0.03, 0.01, 0.3},
    {"numZeroMax", false, "The allowable number of zero values signal, percent", 17.0, 5.0, 50.0},
};

// The set must not be empty; both callers test that first. Values beyond either end take the end
// element, and a tie goes up: with 4 and 8 allowed, 5 gives 4 but 6 gives 8.
std::uint32_t NearestAllowed(const std::set<std::uint32_t>& set, std::uint32_t x) {
    const auto above = set.lower_bound(x);
    if (above == set.end()) return *set.rbegin();
    if (*above == x || above == set.begin()) return *above;
    const std::uint32_t below = *std::prev(above);
    return x - below < *above - x ? below : *above;
}

}  // namespace

UnsignedParameter::UnsignedParameter(std::string text, std::uint32_t low, std::uint32_t high, std::uint32_t given,
                                     std::set<std::uint32_t> values)
    : minimum(low), maximum(high), defaultValue(given), description(std::move(text)), allowed(std::move(values)) {
    CheckLimits();
}

// Settles the default and then overwrites the current value with it, so a later call discards what
// was set. Without a given default the smallest allowed value is taken, or the minimum when there
// is no list. With a list, the limits play no part in choosing the value.
void UnsignedParameter::CheckLimits() {
    if (maximum < minimum) throw std::invalid_argument("Invalid parameters! Maximum value less than mimimum");
    if (defaultValue == kNoDefault)
        defaultValue = allowed.empty() ? minimum : *allowed.begin();
    else
        defaultValue =
            allowed.empty() ? std::clamp(defaultValue, minimum, maximum) : NearestAllowed(allowed, defaultValue);
    value = defaultValue;
}

void UnsignedParameter::SetParameterValue(std::uint32_t v) {
    value = allowed.empty() ? std::clamp(v, minimum, maximum) : NearestAllowed(allowed, v);
}

DetectorParameterSet::DetectorParameterSet(std::uint16_t id, std::uint32_t size, std::span<const ConfigField> fields)
    : id_(id), size_(size), fields_(fields) {
    // All 0xFF stands for an identity not set; ToStructure looks for this pattern in the first
    // eight bytes.
    identity.fill(0xFF);
    for (const ConfigField& f : fields) {
        if (f.isUnsigned)
            parameters_.emplace_back(UnsignedParameter(f.description, static_cast<std::uint32_t>(f.minimum),
                                                       static_cast<std::uint32_t>(f.maximum),
                                                       static_cast<std::uint32_t>(f.defaultValue)));
        else
            parameters_.emplace_back(AlgorithmParameter(f.description, static_cast<float>(f.defaultValue), {},
                                                        static_cast<float>(f.minimum), static_cast<float>(f.maximum)));
    }
}

void DetectorParameterSet::Set(std::size_t field, double v) {
    if (field >= parameters_.size()) return;
    if (auto* u = std::get_if<UnsignedParameter>(&parameters_[field])) {
        // As a 32-bit unsigned number: a negative integer wraps to a large one.
        const double whole = std::isfinite(v) ? std::trunc(v) : 0;
        // The detour through a signed 64-bit integer is needed because converting a negative
        // double straight to unsigned is undefined. So -1 becomes 4294967295, which the buffer
        // size then clamps to 50000. Fractions are cut before this, 2.9 to 2, and NaN or infinity
        // counts as 0.
        const std::uint32_t bits =
            whole < 0         ? static_cast<std::uint32_t>(static_cast<std::int64_t>(std::max(whole, -2147483648.0)))
            : whole > kU32Max ? 0xFFFFFFFFu
                              : static_cast<std::uint32_t>(whole);
        u->SetParameterValue(bits);
    } else {
        std::get<AlgorithmParameter>(parameters_[field]).SetParameterValue(static_cast<float>(v));
    }
}

double DetectorParameterSet::Get(std::size_t field) const {
    if (field >= parameters_.size()) return 0;
    if (const auto* u = std::get_if<UnsignedParameter>(&parameters_[field])) return u->value;
    return std::get<AlgorithmParameter>(parameters_[field]).value;
}

std::vector<std::uint8_t> DetectorParameterSet::ToStructure() const {
    namespace schema = jov::configuration::schema;
    std::vector<std::uint8_t> s(size_, 0);
    schema::OpenStructure(s, TypeWord(id_), size_);
    // One byte other than 0xFF is enough to copy the first half; otherwise the bytes stay as
    // OpenStructure left them. The second half is copied in either case, even when it is still
    // 0xFF.
    if (!std::all_of(identity.begin(), identity.begin() + 8, [](std::uint8_t b) { return b == 0xFF; }))
        std::copy_n(identity.begin(), 8, s.begin() + kSourceOffset);
    std::copy_n(identity.begin() + 8, 8, s.begin() + kSourceOffset + 8);
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        std::uint32_t bits = 0;
        if (const auto* u = std::get_if<UnsignedParameter>(&parameters_[i]))
            bits = u->value;
        else
            std::memcpy(&bits, &std::get<AlgorithmParameter>(parameters_[i]).value, 4);
        // Both kinds take four bytes, a float as its bit pattern, so 10.0 is stored as 0x41200000.
        // Field 2 therefore starts 8 bytes after the header.
        WriteU32(s, kHeaderSize + 4 * i, bits);
    }
    schema::CloseStructure(s);
    return s;
}

// The size has to grow with the table: 13 fields of four bytes and 52 more make 104, as 7 fields
// make 80 and 9 make 88 in the two functions below.
DetectorParameterSet MakeSensConfig() {
    return {kSensConfigId, 104, kSensFields};
}
DetectorParameterSet MakeStaConfig() {
    return {kStaConfigId, 80, kStaFields};
}
DetectorParameterSet MakeCalcConfig() {
    return {kCalcConfigId, 88, kCalcFields};
}

AppliedConfiguration ApplyConfiguration(const DetectorParameterSet& sens, const DetectorParameterSet& sta,
                                        const DetectorParameterSet& calc, std::span<CCustomFalseEvent* const> checks,
                                        CCustomFalseEvent* polarization) {
    AppliedConfiguration applied{sens.ToStructure(), sta.ToStructure(), calc.ToStructure()};
    // With the defaults this is 2.0 × 10.0 = 20 seconds. It is set ahead of the loop so that the
    // parameter is already new if this check is also in the list and its configuration is
    // rewritten there.
    if (polarization != nullptr)
        polarization->Parameter(2).SetParameterValue(calc.Float(kPreHistory) * sta.Float(kTimeSta));
    const float threshold = calc.Float(kAccelThreshold);
    for (CCustomFalseEvent* check : checks) {
        if (check == nullptr) continue;
        (void)check->WriteConfiguration();
        // The default threshold of 0.03 gives a minimum of 0.01.
        check->SetValueThreshold(threshold);
        check->SetValueMin(threshold / 3);
    }
    return applied;
}

}  // namespace jov::detectors::seismo
