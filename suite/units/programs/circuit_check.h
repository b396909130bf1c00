// The circuit-check unit program: on each switch-on it runs one pass of the simulated cable tester over the circuits
// of a net file and hands out the names of the circuits' ends, the thresholds, the measured values, a state and a
// message, all as blocks of 32-bit floats (texts as UTF-16 inside them).
#pragma once

#include "suite/units/frame/unit_program.h"

#include <atomic>

namespace tv::units {

class CircuitCheckProgram final : public UnitProgram {
public:
    static constexpr const char* kName = "CircuitCheck";

    // Parameters.
    static constexpr std::int32_t kDevice = 0, kCheckType = 1, kNetFile = 2, kProfile = 3, kRound = 4, kVoltage = 5;
    static constexpr std::int32_t kSwitchOn = 255, kSwitchOff = 127;
    // Result kinds.
    static constexpr std::int32_t kValues = 0, kNamesA = 1, kNamesB = 2, kFaultyValues = 3, kLow = 4, kHigh = 5,
                                  kState = 6, kMessage = 7;
    // States.
    static constexpr float kOff = 0, kChecking = 1, kPassed = 2, kFaultsFound = 3, kFailed = 4;
    // UTF-16 code units of one name field.
    static constexpr int kNameField = 16;
    // The longest message, in characters.
    static constexpr int kMaxMessage = 4000;

protected:
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    enum Command : int { kNone, kStart, kStop };
    std::atomic<int> command_{kNone};
};

// A name block: each name in a field of kNameField code units, cut or padded with zeros.
UnitResult NameFields(std::int32_t kind, const QStringList& names);
// A text as a float block: UTF-16 with its NUL, padded to whole floats.
UnitResult TextInFloats(std::int32_t kind, const QString& text);

}  // namespace tv::units
