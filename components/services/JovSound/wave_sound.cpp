// Wave files walked chunk by chunk.
#include "components/services/JovSound/wave_sound.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace jov::services {
namespace {

// Turns the bytes of a RIFF WAVE file into a playable sound or a failure text. The walk keeps the
// latest format chunk and its tag until the first data chunk, where both are checked and the
// samples are cut out, so the format has to come first. Chunks of other kinds are skipped, and
// nothing after that data chunk is read.
constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

std::uint32_t U32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}
std::uint16_t U16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}

WaveParse Failed(const QString& why) {
    return {std::nullopt, why};
}

}  // namespace

WaveParse ParseWave(const QByteArray& bytes) {
    // The RIFF size in bytes 4 to 7 is not compared with the real size; each chunk is checked
    // against the end instead.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return Failed(QStringLiteral("это не файл WAV"));
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    std::optional<WaveSound> format;
    std::uint16_t tag = 0;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const QByteArray id = bytes.mid(at, 4);
        const std::uint32_t length = U32(data + at + 4);
        const qsizetype body = at + 8;
        // The loop condition keeps size - body from being negative, so the unsigned comparison
        // holds, and later reads below length stay inside the buffer.
        if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(size - body))
            return Failed(QStringLiteral("файл WAV повреждён: блок \"%1\" длиннее файла").arg(QString::fromLatin1(id)));
        if (id == "fmt ") {
            if (length < 16) return Failed(QStringLiteral("файл WAV повреждён: короткий блок формата"));
            WaveSound f;
            tag = U16(data + body);
            f.channels = U16(data + body + 2);
            // Capped so that a rate above INT32_MAX cannot turn negative in the cast.
            f.rate = static_cast<std::int32_t>(std::min<std::uint32_t>(U32(data + body + 4), INT32_MAX));
            f.bits = U16(data + body + 14);
            // The extensible form holds the real tag at offset 24, hence the 26 bytes; a shorter
            // chunk keeps kExtensible and is refused at the data.
            if (tag == kExtensible && length >= 26) tag = U16(data + body + 24);
            f.floating = tag == kFloat;
            format = f;
        } else if (id == "data") {
            if (!format) return Failed(QStringLiteral("файл WAV повреждён: данные до блока формата"));
            WaveSound sound = *format;
            if (tag != kPcm && tag != kFloat)
                return Failed(QStringLiteral("сжатый файл WAV (формат %1) не воспроизводится").arg(tag));
            const bool bitsOk = tag == kFloat
                                    ? sound.bits == 32
                                    : sound.bits == 8 || sound.bits == 16 || sound.bits == 24 || sound.bits == 32;
            if (!bitsOk || sound.channels < 1 || sound.channels > 8 || sound.rate < 1)
                return Failed(QStringLiteral("неподдерживаемый формат WAV: %1 Гц, %2 кан., %3 бит")
                                  .arg(sound.rate)
                                  .arg(sound.channels)
                                  .arg(sound.bits));
            const qsizetype frame = qsizetype{sound.channels} * sound.bits / 8;
            // Only whole frames are kept: 16-bit stereo has a frame of 4, so 10 bytes give 8. The
            // checks above keep frame from being zero.
            sound.samples = bytes.mid(body, static_cast<qsizetype>(length) / frame * frame);
            if (sound.bits == 24) {
                // Qt's output takes 8, 16 or 32 bits; 24-bit samples become the top of 32-bit ones.
                QByteArray wide(sound.samples.size() / 3 * 4, '\0');
                for (qsizetype i = 0, n = sound.samples.size() / 3; i < n; ++i) {
                    // Byte 4 * i stays zero as the lowest one: 56 34 12 becomes 00 56 34 12, or
                    // 0x12345600.
                    wide[4 * i + 1] = sound.samples[3 * i];
                    wide[4 * i + 2] = sound.samples[3 * i + 1];
                    wide[4 * i + 3] = sound.samples[3 * i + 2];
                }
                sound.samples = wide;
                sound.bits = 32;
            }
            return {sound, {}};
        }
        // A body at 20 with length 5 puts the next chunk at 26.
        at = body + length + (length & 1);  // chunks are padded to an even length
    }
    return Failed(format ? QStringLiteral("файл WAV повреждён: нет блока данных")
                         : QStringLiteral("файл WAV повреждён: нет блока формата"));
}

WaveSound DefaultSound() {
    return tv::SineTone(880, 0.3);
}

}  // namespace jov::services
