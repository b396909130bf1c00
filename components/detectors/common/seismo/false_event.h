// The false-event checks' common frame: the configuration parameter with its limits and allowed values, the base of
// every check with its result structure, and the configuration structure that each check mirrors its parameters in.
#pragma once

#include <array>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace jov::detectors::seismo {

// The type word of a structure of this build: version 1 and the structure id.
constexpr std::uint32_t TypeWord(std::uint16_t id) {
    return 0x00010000u + id;
}

inline constexpr std::uint16_t kResultId = 0x45;
inline constexpr std::uint32_t kResultSize = 128;

// Status codes of a check's calculation and configuration.
enum CheckStatus : std::int32_t {
    kDone = 0,
    kNoSamples = -1,           // the click check's n <= 0; an invalid configuration structure
    kWrongConfiguration = -2,  // a configuration structure of another type
    kNotSupported = -3,
    kNotWritten = -6,
    kNoWindow = -7,
    kNoMemory = -8,
    kStepFailed = -9,
    kNoInput = -10,
};

// One numeric setting of a check. Without a default (FLT_MAX) it starts at the smallest allowed value, else at 0
// when the range holds 0, else at the minimum.
struct AlgorithmParameter {
    static constexpr float kNoDefault = FLT_MAX;

    AlgorithmParameter(std::string description, float defaultValue, std::set<float> allowed, float minimum,
                       float maximum);

    // Throws std::invalid_argument when the limits are the wrong way round; otherwise fits the default to the
    // allowed values or the range, and sets the value to it.
    void CheckParameterRange();
    // The nearest allowed value, or x clamped to the range; NaN restores the default.
    void SetParameterValue(float x);
    // Below the set its smallest, above it its largest, between two members the nearer (a tie the greater).
    static float NearestAllowed(const std::set<float>& set, float x);

    float value = 0;
    float minimum = 0;
    float maximum = 0;
    float defaultValue = kNoDefault;
    std::string description;
    std::set<float> allowed;
};

// A check's parameters with the identity of the structure they were last read from.
struct CheckConfiguration {
    std::array<std::uint8_t, 16> identity;
    std::vector<AlgorithmParameter> parameters;

    CheckConfiguration() { identity.fill(0xFF); }
    // Copies the identity and every parameter's limits, default, description and allowed set, then puts the value.
    CheckConfiguration& Assign(const CheckConfiguration& source);
};

// The ids and sizes of a check's own structures.
struct CheckLayout {
    std::uint16_t configId = 0;
    std::uint32_t configSize = 0;
    std::uint16_t diagnosticId = 0;
    std::uint32_t diagnosticSize = 0;
};

class CCustomAlgorithm {
public:
    virtual ~CCustomAlgorithm() = default;
    // 0 when the structure is valid, else -1.
    virtual std::int32_t LoadConfiguration(std::span<const std::uint8_t> structure);
};

class CCustomFalseEvent : public CCustomAlgorithm {
public:
    // Offsets in the result structure.
    static constexpr std::size_t kValueOffset = 40, kResultOffset = 44, kValueMinOffset = 48, kThresholdOffset = 52,
                                 kNameOffset = 56, kNameSize = 64;

    CCustomFalseEvent();
    ~CCustomFalseEvent() override = default;

    // As the base for a frame without a configuration; a check reads its parameters from the structure and
    // rewrites its own: 0, -1 for an invalid structure, -2 for another type (the parameters then stay as they were).
    std::int32_t LoadConfiguration(std::span<const std::uint8_t> structure) override;
    virtual std::int32_t Calculate(const float* x, const float* y, const float* z, std::uint32_t n);
    virtual std::int32_t Calculate(const float* values, std::uint32_t n);
    virtual std::int32_t Prepare() { return kDone; }

    // Rewrites the configuration structure from the parameters: 0, or -6 when it could not be made.
    std::int32_t WriteConfiguration();

    std::span<const std::uint8_t> ConfigStructure() const { return config_; }
    std::span<const std::uint8_t> DiagnosticStructure() const { return diagnostic_; }
    std::span<const std::uint8_t> ResultStructure() const { return result_; }
    std::span<std::uint8_t> ResultBytes() { return result_; }
    CheckConfiguration& Configuration() { return configuration_; }
    const CheckConfiguration& Configuration() const { return configuration_; }
    AlgorithmParameter& Parameter(std::size_t i) { return configuration_.parameters.at(i); }

    float Value() const;
    std::uint32_t Result() const;
    float ValueMin() const;
    float ValueThreshold() const;
    std::string Name() const;
    void SetValueMin(float v);
    void SetValueThreshold(float v);
    void SetName(const std::string& name);
    // The result's time stamp and the diagnostic's, from an OLE date; false when the date cannot be a stamp.
    bool StampResults(double date);
    // A diagnostic value by its field number.
    float Diagnostic(std::size_t field) const;

    float weight = 1.0f;
    std::atomic<bool> enabled{true};  // switched from the GUI thread while an analysis reads it
    bool useRawSignals = false;

protected:
    // A check with structures of this layout and these parameters (the configuration structure is opened and
    // stamped once; it holds the defaults after the first WriteConfiguration).
    CCustomFalseEvent(const CheckLayout& layout, std::vector<AlgorithmParameter> parameters);

    // The parameter's value as the configuration structure holds it.
    float ConfiguredValue(std::size_t i) const;
    void SetDiagnostic(std::size_t field, float v);
    void SetVerdict(float value, std::uint32_t result);
    // Diagnostics, value and result to 0.
    void ClearResults();

private:
    CheckConfiguration ReadConfiguration(std::span<const std::uint8_t> structure) const;

    CheckLayout layout_;
    CheckConfiguration configuration_;
    std::vector<std::uint8_t> config_;
    std::vector<std::uint8_t> diagnostic_;
    std::array<std::uint8_t, kResultSize> result_{};
};

}  // namespace jov::detectors::seismo
