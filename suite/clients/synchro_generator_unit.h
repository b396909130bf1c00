// The parameters of the synchronous-generator unit as its front-end and its program both number them. Header-only:
// the front-end writes what the program reads, so both take the one table.
#pragma once

#include <array>
#include <cstdint>

namespace tv::units::synchro {

enum Index : std::int32_t {
    kCount = 0,
    kFrequency = 1,
    kSlot = 2,  // the slot the parameters that follow belong to
    kChannel = 3,
    kKind = 4,
    kSinusLevel = 10,
    kSinusOffset,
    kSinusPhase,
    kPulseAmplitude = 20,
    kPulseOffset,
    kPulseDuty,
    kPulsePhase,
    kFileName = 30,  // a text parameter
    kFileCoefficient,
    kFileDelay,
    kFileCompression,
    kFileCycle,
    kFileStartTime,
    kSweepLevel = 40,
    kSweepStart,
    kSweepEnd,
    kSweepDuration,
    kSweepSpeed,
    kSweepInversion,
    kRadioLevel = 50,
    kRadioFill,
    kRadioRepetition,
    kRadioOffset,
    kRadioPeriods,
    kRadioAddLevel,
    kRadioAddPhase,
    kOff = 127,
    kOn = 255,
    kApply = 256,  // closes every batch but on and off
};

// What a run start writes for each slot, in order, after the slot number.
inline constexpr std::array<std::int32_t, 28> kSlotParameters = {
    kChannel,       kKind,       kSinusLevel,      kSinusOffset,     kSinusPhase,    kPulseAmplitude,  kPulseOffset,
    kPulseDuty,     kPulsePhase, kFileName,        kFileCoefficient, kFileDelay,     kFileCompression, kFileCycle,
    kFileStartTime, kSweepLevel, kSweepStart,      kSweepEnd,        kSweepDuration, kSweepSpeed,      kSweepInversion,
    kRadioLevel,    kRadioFill,  kRadioRepetition, kRadioOffset,     kRadioPeriods,  kRadioAddLevel,   kRadioAddPhase,
};

inline constexpr const char* kProgramName = "SynchroGenerator";

}  // namespace tv::units::synchro
