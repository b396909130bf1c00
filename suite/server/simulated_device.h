// The simulated device: what the server delivers without hardware, so that a user can start the program and measure
// something. Its signals are fixed and documented (docs/simulated-device.md); tests compute the same samples from
// these constants.
#pragma once

#include "suite/server/channel.h"
#include "suite/server/source.h"

#include <vector>

namespace tv::server::simulated {

inline constexpr std::int32_t kDeviceType = 99;
inline constexpr std::int32_t kSerial = 1;
inline constexpr std::int32_t kPortLines = 8;
inline constexpr std::int32_t kGenerators = 2;
inline constexpr double kGeneratorRate = 25000;

inline constexpr Tone kTone50{.frequency = 50, .amplitude = 1.0, .phase = 0, .offset = 0};
inline constexpr double kTone50Rate = 5000;
inline constexpr Tone kTone1k{.frequency = 1000, .amplitude = 0.5, .phase = 1.5707963267948966, .offset = 0};
inline constexpr double kTone1kRate = 25000;
inline constexpr std::uint64_t kNoiseSeed = 20240601;
inline constexpr double kNoiseSigma = 0.1;
inline constexpr double kNoiseRate = 5000;
inline constexpr Tone kDrift{.frequency = 1.0 / 600, .amplitude = 2.0, .phase = 0, .offset = 20};
inline constexpr double kDriftRate = 100;
inline constexpr PulseTrain kPulses{.period = 0.1, .width = 0.01, .high = 5, .low = 0};
inline constexpr double kPulsesRate = 10000;

// The positions of the device's inputs among its channels, in the order they are listed.
enum Input { kInputTone50, kInputTone1k, kInputNoise, kInputDrift, kInputPulses, kInputCount };

struct Channel {
    ChannelSpec spec;
    std::shared_ptr<const Source> source;
};

QString DeviceName();
// The inputs, then the generator outputs (silent until a generator unit gives them a signal).
std::vector<Channel> Channels();

}  // namespace tv::server::simulated
