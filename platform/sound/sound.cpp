// Sine tones and the player, pulling each sound from a buffer of the whole of it.
#include "platform/sound/sound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>
#include <mutex>
#include <numbers>

namespace tv {
namespace {

// Builds tones as little-endian PCM bytes, joins sounds, and plays each through a sink of its own
// that reads from a buffer kept beside it. A player holds these pairs until a later Play finds
// them no longer active, or Stop clears them. Two file-wide hooks report what is played: a plain
// pointer for whole sounds, and a function under a mutex for streamed blocks.
constexpr double kAmplitude = 0.3 * 32767;

SoundWatch* watch = nullptr;

// The stream watcher is set on one thread and called on the player's.
std::mutex streamMutex;
StreamWatch::Watcher streamWatcher;

}  // namespace

StreamWatch::StreamWatch(Watcher watcher) {
    std::lock_guard lock(streamMutex);
    streamWatcher = std::move(watcher);
}

StreamWatch::~StreamWatch() {
    // Waits for a watcher call in progress, so what the watcher refers to may go once this
    // returns.
    std::lock_guard lock(streamMutex);
    streamWatcher = nullptr;
}

void WatchStream(std::span<const std::int16_t> block, std::int32_t rate) {
    std::lock_guard lock(streamMutex);
    // Runs with the mutex held, so a watcher must not create or destroy a StreamWatch.
    if (streamWatcher) streamWatcher(block, rate);
}

PcmSound SineTone(double frequency, double seconds, std::int32_t rate) {
    PcmSound sound{.rate = rate, .channels = 1, .bits = 16};
    // Half a second at 22050 gives 11025 samples, thus 22050 bytes; a negative length gives none.
    const auto count = static_cast<qsizetype>(std::max<long>(0, std::lround(rate * seconds)));
    sound.samples.resize(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        qToLittleEndian(static_cast<qint16>(std::lround(kAmplitude * std::sin(phase))), sound.samples.data() + 2 * i);
    }
    return sound;
}

void AppendSound(PcmSound& sound, const PcmSound& more) {
    // A sound still without a rate takes over the format of the first one appended.
    if (sound.samples.isEmpty() && sound.rate == 0) {
        sound = more;
        return;
    }
    sound.samples += more.samples;
}

struct SoundPlayer::Playing {
    QBuffer buffer;
    // Declared after the buffer so that it is destroyed first, as it reads from it.
    std::unique_ptr<QAudioSink> sink;
};

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    Stop();
}

SoundWatch::SoundWatch() {
    watch = this;
}

SoundWatch::~SoundWatch() {
    watch = nullptr;
}

void SoundPlayer::Play(const PcmSound& sound) {
    // Recorded before the device and format checks, which may return early.
    if (watch != nullptr) watch->played.push_back(sound);
    std::erase_if(playing_, [](const auto& p) { return p->sink->state() != QAudio::ActiveState; });
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || sound.samples.isEmpty()) return;
    QAudioFormat format;
    format.setSampleRate(sound.rate);
    format.setChannelCount(sound.channels);
    format.setSampleFormat(sound.floating     ? QAudioFormat::Float
                           : sound.bits == 8  ? QAudioFormat::UInt8
                           : sound.bits == 16 ? QAudioFormat::Int16
                                              : QAudioFormat::Int32);
    if (!device.isFormatSupported(format)) return;
    auto playing = std::make_unique<Playing>();
    playing->buffer.setData(sound.samples);
    playing->buffer.open(QIODevice::ReadOnly);
    playing->sink = std::make_unique<QAudioSink>(device, format);
    playing->sink->start(&playing->buffer);
    // Held by pointer, so the buffer's address, which the sink keeps, survives growth of the
    // vector.
    playing_.push_back(std::move(playing));
}

void SoundPlayer::Stop() {
    for (auto& p : playing_)
        p->sink->stop();
    playing_.clear();
}

}  // namespace tv
