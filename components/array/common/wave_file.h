// RIFF WAVE files with uncompressed PCM samples, read as the canonical 44-byte header lays them out: the format tag
// at byte 20, channels at 22, the sample rate at 24, bits per sample at 34, "data" at 36 and the samples from 44.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <span>

namespace jov::array {

// A file has at most this many channels.
inline constexpr int kWaveMaxChannels = 6;

// Reads one channel (1 to 6) of a PCM file of 8, 16 or 32 bits: y[k] is the sample of frame k scaled by 2^-bits
// (8-bit samples are unsigned, so silence reads 0.5), x[k] its time k / rate in seconds. At most 500,000 samples of
// all channels together are read, and no more frames than x and y hold. Answers the number of frames; fails,
// leaving x and y as they were, on a short file, another format, a rate of 0 or a channel the file does not have.
std::optional<std::size_t> ReadWaveFile(const QString& path, int channel, std::span<float> x, std::span<float> y);

}  // namespace jov::array
