// The parameters of the encoder unit as its front-end and its program both number them, and the units of measure by
// their codes. Header-only: the front-end writes what the program reads, so both take the one table.
#pragma once

#include <array>
#include <cstdint>

namespace tv::units::encoder {

enum Index : std::int32_t {
    kChannelA = 0,  // the positions of phase A, phase B and the index mark in the server's list
    kChannelB,
    kLabel,
    kChannelBOn,
    kLabelOn,
    kUnits,
    kResolution,
    kReset,  // any write zeroes the count
    kDisplacementOn,
    kSpeedOn,
    kInversion,
    kLevelAuto,
    kUpperLevel,
    kLowerLevel,
};

// The units of measure, in the order of their codes.
inline constexpr std::array<const char16_t*, 5> kUnitTexts = {u"мм", u"см", u"м", u"градус", u"оборот"};

inline constexpr const char* kProgramName = "Encoder";

}  // namespace tv::units::encoder
