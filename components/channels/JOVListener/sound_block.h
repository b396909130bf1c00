// The listener's sample path as plain functions: the volume and gain conversions of its settings, the shape of the
// playback of one channel (block size, decimation step, output rate) and the scaling of one block of channel samples
// into 16-bit sound.
#pragma once

#include <cstdint>
#include <span>

namespace jov::channels::listener {

inline constexpr double kBlockSeconds = 0.1;
inline constexpr std::int32_t kOutputRate = 25000;      // the rate the output opens at, and decimates to
inline constexpr double kHighestUndecimated = 40000;    // channels above this are decimated
inline constexpr std::int32_t kVolumeHalf = 32768;      // the volume word at 50 %, where the loudness factor starts
inline constexpr std::int32_t kVolumeFull = 65536;      // the volume word at 100 %
inline constexpr std::int32_t kLargestBlock = 1000000;  // samples in one block; longer blocks are not played
inline constexpr std::int16_t kLoudest = 32767;

// The volume word of a percentage (clamped to 0 .. 100) and back.
std::int32_t VolumeWord(float percent);
float VolumePercent(std::int32_t word);
// The linear gain of a setting in decibels (clamped to -50 .. 100; gain = 10^(dB/10)) and back.
double GainOf(float decibels);
float DecibelsOf(double gain);
// The factor on top of the volume word above 50 %: 1000 ((v - 32767) / 32768)^4, at least 1.
double LoudnessFactor(std::int32_t volumeWord);

// How one channel is played: n channel samples a block, every step-th of them (m in all) at rate samples/s.
struct Shape {
    std::int32_t n = 0;
    std::int32_t step = 1;
    std::int32_t m = 0;
    std::int32_t rate = 0;
    bool Playable() const { return n >= 1 && n <= kLargestBlock && m >= 1 && rate >= 1; }
};
// `chosen` is the frequency read when the channel was chosen, `frequency` the one read when playback was set up.
Shape ShapeOf(double chosen, double frequency);

// out[i] = in[i step] / maxLevel x volumeWord x loudness x gain, truncated; above 32767 it plays 32767, below -32768
// it plays -32767. Silence where the level is 0 or not a number, or a sample is not a number. Writes
// min(out.size(), in.size() / step) samples and zeros after them.
void MakeBlock(std::span<const float> in, std::int32_t step, double maxLevel, std::int32_t volumeWord, double gain,
               std::span<std::int16_t> out);

}  // namespace jov::channels::listener
