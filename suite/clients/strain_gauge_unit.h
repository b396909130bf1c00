// The parameters of the strain-gauge unit as the strain gauge meter and the unit's program both number them.
// Header-only: the meter writes what the program reads, so both take the one table.
#pragma once

#include <cstdint>

namespace tv::units::strain_gauge {

enum Index : std::int32_t {
    kMeasuring = 0,  // the positions of the bridge's output and its excitation in the server's list
    kReference = 1,
    kUseFile = 2,
    kMode = 3,  // 1: transducer, 0: strain resistor
    kSensitivity = 4,
    kLimit = 5,
    kFileName = 6,
    kUnitText = 7,
    kRelative = 8,
    kAc = 9,
    kInversion = 10,
    kZeroBalance = 11,
    kResetValue = 12,
    kSmooth = 13,
    kReset = 14,  // a write sets the zero balance so that the reading becomes the reset value
};

inline constexpr const char* kProgramName = "StrainGauge";

}  // namespace tv::units::strain_gauge
