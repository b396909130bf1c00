// Sounds held in memory as PCM samples, the sine tones that beeps and alarms are made of, and one player for them
// over Qt's audio output. Without a sound device, or for a format the device refuses, nothing sounds and nothing
// fails.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QAudioSink;
class QBuffer;

namespace tv {

struct PcmSound {
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t bits = 0;  // 8 (unsigned), 16 or 32 (integer), or 32 with `floating`
    bool floating = false;
    QByteArray samples;  // little-endian, whole frames only

    std::int64_t Frames() const { return channels * bits >= 8 ? samples.size() / (channels * bits / 8) : 0; }
};

// The rate of the tones made here.
inline constexpr std::int32_t kToneRate = 22050;

// A sine tone: signed 16-bit mono at `rate`, at three tenths of full scale, round(rate * seconds) samples long.
PcmSound SineTone(double frequency, double seconds, std::int32_t rate = kToneRate);
// The samples of `more` after those of `sound`; both of one format.
void AppendSound(PcmSound& sound, const PcmSound& more);

// Plays sounds from memory, each from its own copy. A sound started while others still play sounds beside them;
// Stop, or the player's end, cuts all of them off. On the GUI thread.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(const PcmSound& sound);
    void Stop();

private:
    struct Playing;
    std::vector<std::unique_ptr<Playing>> playing_;
};

// Keeps every sound that a player is given while it lives, whether or not a device plays it, so that a test hears
// what was asked without a sound device. One at a time; on the GUI thread.
class SoundWatch {
public:
    SoundWatch();
    ~SoundWatch();
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    std::vector<PcmSound> played;
};

// Hands every block that a pushed sound output writes (signed 16-bit mono, with the rate the output was opened for)
// to a watcher while one lives, whether or not a device plays it, so that a test hears a player that runs on a
// thread of its own. One at a time; the watcher is called on the writing thread.
class StreamWatch {
public:
    using Watcher = std::function<void(std::span<const std::int16_t> block, std::int32_t rate)>;
    explicit StreamWatch(Watcher watcher);
    ~StreamWatch();
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;
};
// What a pushed sound output calls for each block it writes.
void WatchStream(std::span<const std::int16_t> block, std::int32_t rate);

}  // namespace tv
