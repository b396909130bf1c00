// Reading PCM samples of one channel of a WAV file.
#include "components/array/common/wave_file.h"

#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace jov::array {
namespace {

constexpr qint64 kHeaderSize = 44;
constexpr std::size_t kMaxSamples = 500000;

template <class T>
T At(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Sample `index` of the data, as the integer it holds.
float Sample(const char* data, std::size_t index, int bits) {
    switch (bits) {
        case 8:
            return static_cast<float>(static_cast<std::uint8_t>(data[index]));
        case 16:
            return static_cast<float>(qFromLittleEndian<std::int16_t>(data + index * 2));
        default:
            return static_cast<float>(qFromLittleEndian<std::int32_t>(data + index * 4));
    }
}

}  // namespace

std::optional<std::size_t> ReadWaveFile(const QString& path, int channel, std::span<float> x, std::span<float> y) {
    const QString native = tv::NativePath(path);
    if (native.isEmpty() || QFileInfo(native).isDir()) return std::nullopt;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size < kHeaderSize) return std::nullopt;
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() != kHeaderSize) return std::nullopt;

    const int tag = At<std::uint16_t>(header, 20);
    const int channels = At<std::uint16_t>(header, 22);
    const std::uint32_t rate = At<std::uint32_t>(header, 24);
    const int bits = At<std::uint16_t>(header, 34);
    if (std::memcmp(header.constData() + 36, "data", 4) != 0 || tag != 1) return std::nullopt;
    if (bits != 8 && bits != 16 && bits != 32) return std::nullopt;
    if (channels < 1 || channels > kWaveMaxChannels || channel < 1 || channel > channels) return std::nullopt;
    if (rate == 0) return std::nullopt;

    const std::size_t width = static_cast<std::size_t>(bits / 8);
    const std::size_t samples = std::min(static_cast<std::size_t>(size - kHeaderSize) / width, kMaxSamples);
    const std::size_t frames = std::min({samples / static_cast<std::size_t>(channels), x.size(), y.size()});
    if (frames == 0) return std::nullopt;
    const std::size_t bytes = frames * static_cast<std::size_t>(channels) * width;
    const QByteArray data = file.read(static_cast<qint64>(bytes));
    if (data.size() != static_cast<qsizetype>(bytes)) return std::nullopt;

    const float scale = 1.0f / static_cast<float>(1ull << bits);
    for (std::size_t k = 0; k < frames; ++k) {
        y[k] = Sample(data.constData(), k * channels + (channel - 1), bits) * scale;
        x[k] = static_cast<float>(k) / static_cast<float>(rate);
    }
    return frames;
}

}  // namespace jov::array
