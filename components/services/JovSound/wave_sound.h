// A wave file made ready to play: its chunks walked, its format checked, its samples kept, or the reason why not.
// Played on the GUI thread through Qt's audio output; without a sound device nothing sounds and nothing fails.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QAudioSink;
class QBuffer;

namespace jov::services {

struct WaveSound {
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t bits = 0;  // 8 (unsigned), 16 or 32 (integer PCM), or 32 with `floating`
    bool floating = false;
    QByteArray samples;  // whole frames only

    std::int64_t Frames() const { return samples.size() / (channels * bits / 8); }
};

// What a file's bytes hold: the sound, or why it cannot be played (in Russian, for the event log).
struct WaveParse {
    std::optional<WaveSound> sound;
    QString failure;
};

// A RIFF WAVE of uncompressed PCM (8, 16, 24 or 32 bits) or of 32-bit floats, 1 to 8 channels. A file whose data
// ends before the size it gives, or whose chunks run past its end, is damaged and is not played.
WaveParse ParseWave(const QByteArray& bytes);

// The sound that plays when a file cannot: a short tone.
WaveSound DefaultSound();

// One sound at a time: a new one cuts off the one still playing.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(const WaveSound& sound);
    void Stop();

private:
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace jov::services
