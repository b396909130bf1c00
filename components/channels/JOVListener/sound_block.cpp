// The listener's sample path.
#include "components/channels/JOVListener/sound_block.h"

#include <algorithm>
#include <cmath>

namespace jov::channels::listener {

std::int32_t VolumeWord(float percent) {
    // NaN passes through std::clamp, and converting it to an integer is undefined, so it becomes 0
    // first.
    if (std::isnan(percent)) percent = 0;
    return static_cast<std::int32_t>(std::clamp(percent, 0.0f, 100.0f) / 100 * kVolumeFull);
}

float VolumePercent(std::int32_t word) {
    return static_cast<float>(word) * 100 / kVolumeFull;
}

double GainOf(float decibels) {
    if (std::isnan(decibels)) decibels = 0;
    // Dividing by 10 makes this a power ratio: 20 dB gives 100. The lower clamp keeps the gain
    // from reaching 0.
    return std::pow(10.0, std::clamp(decibels, -50.0f, 100.0f) / 10.0);
}

float DecibelsOf(double gain) {
    return static_cast<float>(10 * std::log10(gain));
}

double LoudnessFactor(std::int32_t volumeWord) {
    if (volumeWord <= kVolumeHalf) return 1;
    // The factor stays 1 until the word nears 38600, where this ratio passes 0.178, and is about
    // 1000 at 65536.
    const double above = static_cast<double>(volumeWord - (kVolumeHalf - 1)) / kVolumeHalf;
    return std::max(1.0, 1000 * std::pow(above, 4));
}

Shape ShapeOf(double chosen, double frequency) {
    Shape s;
    const double n = chosen * kBlockSeconds;
    // The negated comparisons also reject NaN; the default shape returned here has n = 0 and is
    // not Playable.
    if (!(n >= 1) || !(n <= kLargestBlock) || !(frequency > 0) || !(frequency < 1e12)) return s;
    s.n = static_cast<std::int32_t>(n);
    // With both frequencies at 60000 the step is 2, n is 6000, m is 3000 and the rate is 30000.
    if (frequency > kHighestUndecimated) s.step = std::max(1, static_cast<std::int32_t>(frequency / kOutputRate));
    s.m = s.n / s.step;
    s.rate = static_cast<std::int32_t>(frequency / s.step);
    return s;
}

void MakeBlock(std::span<const float> in, std::int32_t step, double maxLevel, std::int32_t volumeWord, double gain,
               std::span<std::int16_t> out) {
    step = std::max(step, 1);
    const std::size_t m = std::min(out.size(), in.size() / static_cast<std::size_t>(step));
    // Zeroing the whole output first leaves silence after the early return, at skipped NaN samples
    // and past m.
    std::fill(out.begin(), out.end(), std::int16_t{0});
    const double scale = static_cast<double>(volumeWord) * LoudnessFactor(volumeWord) * gain / maxLevel;
    if (maxLevel == 0 || std::isnan(scale)) return;
    for (std::size_t i = 0; i < m; ++i) {
        const double sample = in[i * static_cast<std::size_t>(step)] * scale;
        if (std::isnan(sample)) continue;
        // Only a sample past -32768 is clamped, and to -32767; -32768 itself is a 16-bit value and plays as it is.
        out[i] = static_cast<std::int16_t>(sample < -32768 ? -kLoudest : std::min<double>(sample, kLoudest));
    }
}

}  // namespace jov::channels::listener
