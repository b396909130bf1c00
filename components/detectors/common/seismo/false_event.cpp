// The false-event frame: parameters, the result structure and the configuration structure of a check.
#include "components/detectors/common/seismo/false_event.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"
#include "platform/window/clock.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace jov::detectors::seismo {

namespace {

namespace schema = jov::configuration::schema;

// Reads through memcpy because the offset need not be aligned for a float. A field beyond the
// bytes reads as 0, which is also what a check without a configuration structure gets.
float ReadF32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    float v = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// A write that does not fit is dropped without notice, so callers that must know test the offset
// themselves.
void WriteF32(std::span<std::uint8_t> bytes, std::size_t offset, float v) {
    if (offset + 4 <= bytes.size()) std::memcpy(bytes.data() + offset, &v, 4);
}

// The header's time stamp from the wall clock, and the footer after it.
void CloseStamped(std::span<std::uint8_t> structure) {
    const qint64 ms = tv::Clock::WallNow().toMSecsSinceEpoch();
    // Rounds down for times before the epoch, so the remainder is not negative: -1 ms becomes
    // second -1 plus 999000000 ns.
    const qint64 seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    TimeStamp(seconds, static_cast<std::uint32_t>((ms - seconds * 1000) * 1000000))
        .Write(structure.subspan(kTimeStampOffset, kTimeStampSize));
    schema::CloseStructure(structure);
}

}  // namespace

AlgorithmParameter::AlgorithmParameter(std::string text, float defaultGiven, std::set<float> values, float low,
                                       float high)
    : minimum(low),
      maximum(high),
      defaultValue(defaultGiven),
      description(std::move(text)),
      allowed(std::move(values)) {
    CheckParameterRange();
}

// Settles the default first and then resets the current value to it, so calling this again
// discards a value that was set.
void AlgorithmParameter::CheckParameterRange() {
    if (minimum > maximum) throw std::invalid_argument("Invalid parameters! Maximum value less than mimimum");
    if (defaultValue != kNoDefault) {
        // A list of allowed values takes precedence over the range, which is then not applied.
        if (!allowed.empty())
            defaultValue = NearestAllowed(allowed, defaultValue);
        else
            defaultValue = std::clamp(defaultValue, minimum, maximum);
    } else if (!allowed.empty()) {
        defaultValue = *allowed.begin();
    } else {
        // Without a given default, 0 is used when the range contains it and the minimum otherwise:
        // -1 to 1 gives 0, 5 to 99 gives 5.
        defaultValue = minimum <= 0 && 0 <= maximum ? 0.0f : minimum;
    }
    value = defaultValue;
}

void AlgorithmParameter::SetParameterValue(float x) {
    // NaN compares false with both limits and would pass through the clamp, so it is caught first.
    if (std::isnan(x))
        value = defaultValue;
    else if (!allowed.empty())
        value = NearestAllowed(allowed, x);
    else
        value = std::clamp(x, minimum, maximum);
}

// With {1, 2, 4} the value 2.9 gives 2 and 3 gives 4, since a tie goes to the upper neighbour.
// Values outside the set's span give its nearest end.
float AlgorithmParameter::NearestAllowed(const std::set<float>& set, float x) {
    if (set.empty()) return x;
    const auto above = set.lower_bound(x);
    if (above == set.end()) return *set.rbegin();
    // The test for begin must come before std::prev, which has nothing to step back to there.
    if (*above == x || above == set.begin()) return *above;
    const float below = *std::prev(above);
    return x - below < *above - x ? below : *above;
}

CheckConfiguration& CheckConfiguration::Assign(const CheckConfiguration& source) {
    identity = source.identity;
    // The number of parameters stays as constructed; those the source does not have keep their
    // state.
    const std::size_t count = std::min(parameters.size(), source.parameters.size());
    for (std::size_t i = 0; i < count; ++i) {
        AlgorithmParameter& p = parameters[i];
        const AlgorithmParameter& s = source.parameters[i];
        p.minimum = s.minimum;
        p.maximum = s.maximum;
        p.defaultValue = s.defaultValue;
        p.description = s.description;
        p.allowed = s.allowed;
        // The value is set last, so it is fitted to the limits and allowed values just copied.
        p.SetParameterValue(s.value);
    }
    return *this;
}

// The base only judges the structure and takes nothing from it.
std::int32_t CCustomAlgorithm::LoadConfiguration(std::span<const std::uint8_t> structure) {
    return schema::IsStructureValid(structure) ? kDone : -1;
}

CCustomFalseEvent::CCustomFalseEvent() : CCustomFalseEvent(CheckLayout{}, {}) {}

// A size of 0 in the layout means the check has no such structure, and the methods that use it
// test for an empty array.
CCustomFalseEvent::CCustomFalseEvent(const CheckLayout& layout, std::vector<AlgorithmParameter> parameters)
    : layout_(layout) {
    configuration_.parameters = std::move(parameters);
    schema::OpenStructure(result_, TypeWord(kResultId), kResultSize);
    // The two limits must be in place before the structure is closed; the checks read 0.03 back as
    // the scale of their values.
    WriteF32(result_, kValueMinOffset, 0.01f);
    WriteF32(result_, kThresholdOffset, 0.03f);
    schema::CloseStructure(result_);
    if (layout_.configSize != 0) {
        // The parameter values are not placed in the structure here. WriteConfiguration does that,
        // and ConfiguredValue reads them from the structure.
        config_.resize(layout_.configSize);
        schema::OpenStructure(config_, TypeWord(layout_.configId), layout_.configSize);
        CloseStamped(config_);
    }
    if (layout_.diagnosticSize != 0) {
        diagnostic_.resize(layout_.diagnosticSize);
        schema::OpenStructure(diagnostic_, TypeWord(layout_.diagnosticId), layout_.diagnosticSize);
    }
}

// An invalid structure is refused with nothing changed. A valid one of the wrong type makes
// ReadConfiguration throw before Assign runs, so the parameters stay as they were.
std::int32_t CCustomFalseEvent::LoadConfiguration(std::span<const std::uint8_t> structure) {
    if (config_.empty()) return CCustomAlgorithm::LoadConfiguration(structure);
    if (!schema::IsStructureValid(structure)) return -1;
    std::int32_t status = kDone;
    try {
        configuration_.Assign(ReadConfiguration(structure));
    } catch (const std::exception&) {
        status = kWrongConfiguration;
    }
    // Runs after a failed read too, so the structure again reflects the parameters in force.
    WriteConfiguration();
    return status;
}

// Builds a separate configuration and leaves the object alone, so an exception halfway has no
// effect on it.
CheckConfiguration CCustomFalseEvent::ReadConfiguration(std::span<const std::uint8_t> structure) const {
    if (!schema::IsStructureValid(structure)) throw std::runtime_error("POD - structure is not valid.");
    if (ReadU32(structure, kTypeOffset) != TypeWord(layout_.configId))
        throw std::runtime_error("Wrong type of POD - structure.");
    CheckConfiguration read;
    std::copy_n(structure.begin() + kSourceOffset, kSourceSize, read.identity.begin());
    // The end comes from the structure's own size field. A shorter structure therefore supplies
    // its first parameters, and the rest keep their defaults.
    const std::size_t payloadEnd = ReadU32(structure, kSizeOffset) - kFooterSize;
    for (std::size_t i = 0; i < configuration_.parameters.size(); ++i) {
        AlgorithmParameter p({}, AlgorithmParameter::kNoDefault, {}, -FLT_MAX, FLT_MAX);
        const std::size_t offset = kHeaderSize + 4 * i;
        if (offset + 4 <= payloadEnd) p.SetParameterValue(ReadF32(structure, offset));
        read.parameters.push_back(std::move(p));
    }
    return read;
}

// Assembles the structure in a local array and replaces config_ at the end, so an exception while
// it is being filled leaves the old one intact.
std::int32_t CCustomFalseEvent::WriteConfiguration() {
    if (config_.empty()) return kDone;
    try {
        std::vector<std::uint8_t> local(layout_.configSize);
        schema::OpenStructure(local, TypeWord(layout_.configId), layout_.configSize);
        const auto& id = configuration_.identity;
        // Eight bytes of 0xFF mark the first half of the identity as unset; the header then keeps
        // what OpenStructure put there. The second half is copied in either case.
        const bool firstUnset = std::all_of(id.begin(), id.begin() + 8, [](std::uint8_t b) { return b == 0xFF; });
        if (!firstUnset) std::copy_n(id.begin(), 8, local.begin() + kSourceOffset);
        std::copy_n(id.begin() + 8, 8, local.begin() + kSourceOffset + 8);
        for (std::size_t i = 0; i < configuration_.parameters.size(); ++i) {
            const std::size_t offset = kHeaderSize + 4 * i;
            // Without this test WriteF32 could overwrite the footer, as it checks against the
            // whole array.
            if (offset + 4 > layout_.configSize - kFooterSize) throw std::length_error("parameters beyond the payload");
            WriteF32(local, offset, configuration_.parameters[i].value);
        }
        schema::CloseStructure(local);
        config_ = local;
        // The time stamp changes the bytes, so the structure has to be closed once more after it.
        CloseStamped(config_);
    } catch (const std::exception&) {
        return kNotWritten;
    }
    return kDone;
}

// A check overrides the form it supports; the other one keeps answering kNotSupported.
std::int32_t CCustomFalseEvent::Calculate(const float*, const float*, const float*, std::uint32_t) {
    return kNotSupported;
}

std::int32_t CCustomFalseEvent::Calculate(const float*, std::uint32_t) {
    return kNotSupported;
}

// The results live in the structure itself and have no second copy, so this and the readers below
// cannot disagree with it.
float CCustomFalseEvent::Value() const {
    return ReadF32(result_, kValueOffset);
}
std::uint32_t CCustomFalseEvent::Result() const {
    return ReadU32(result_, kResultOffset);
}
float CCustomFalseEvent::ValueMin() const {
    return ReadF32(result_, kValueMinOffset);
}
float CCustomFalseEvent::ValueThreshold() const {
    return ReadF32(result_, kThresholdOffset);
}

std::string CCustomFalseEvent::Name() const {
    const auto* begin = reinterpret_cast<const char*>(result_.data() + kNameOffset);
    // The length is bounded because a name filling the whole field would have no terminating zero.
    return std::string(begin, strnlen(begin, kNameSize));
}

// Each change of the structure ends with closing it again, here and in the other setters.
void CCustomFalseEvent::SetValueMin(float v) {
    WriteF32(result_, kValueMinOffset, v);
    schema::CloseStructure(result_);
}

void CCustomFalseEvent::SetValueThreshold(float v) {
    WriteF32(result_, kThresholdOffset, v);
    schema::CloseStructure(result_);
}

void CCustomFalseEvent::SetName(const std::string& name) {
    // Clearing the field first removes the tail of a longer earlier name. Copying at most
    // kNameSize - 1 bytes keeps a zero at the end.
    std::fill_n(result_.begin() + kNameOffset, kNameSize, 0);
    std::copy_n(name.begin(), std::min(name.size(), kNameSize - 1), result_.begin() + kNameOffset);
    schema::CloseStructure(result_);
}

bool CCustomFalseEvent::StampResults(double date) {
    try {
        // The stamp is made before either structure is touched, so a conversion that throws leaves
        // both alone. Both then carry the same time.
        const TimeStamp stamp = TimeStamp::FromDate(date);
        stamp.Write(std::span(result_).subspan(kTimeStampOffset, kTimeStampSize));
        schema::CloseStructure(result_);
        if (!diagnostic_.empty()) {
            stamp.Write(std::span(diagnostic_).subspan(kTimeStampOffset, kTimeStampSize));
            schema::CloseStructure(diagnostic_);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

float CCustomFalseEvent::Diagnostic(std::size_t field) const {
    return ReadF32(diagnostic_, kHeaderSize + 4 * field);
}

float CCustomFalseEvent::ConfiguredValue(std::size_t i) const {
    return ReadF32(config_, kHeaderSize + 4 * i);
}

void CCustomFalseEvent::SetDiagnostic(std::size_t field, float v) {
    // The test for an empty array comes first, since subtracting the footer from size 0 would wrap
    // around. The rest keeps a field from reaching into the footer.
    if (diagnostic_.empty() || kHeaderSize + 4 * field + 4 > diagnostic_.size() - kFooterSize) return;
    WriteF32(diagnostic_, kHeaderSize + 4 * field, v);
    schema::CloseStructure(diagnostic_);
}

// Value and result are written together and the structure is closed once, after both.
void CCustomFalseEvent::SetVerdict(float value, std::uint32_t result) {
    WriteF32(result_, kValueOffset, value);
    WriteU32(result_, kResultOffset, result);
    schema::CloseStructure(result_);
}

// Each calculation starts here. The diagnostic payload between header and footer is zeroed, while
// the name and the two limits in the result structure stay, as the checks still need
// ValueThreshold.
void CCustomFalseEvent::ClearResults() {
    if (!diagnostic_.empty()) {
        std::fill(diagnostic_.begin() + kHeaderSize, diagnostic_.end() - kFooterSize, 0);
        schema::CloseStructure(diagnostic_);
    }
    SetVerdict(0, 0);
}

}  // namespace jov::detectors::seismo
