// A sound output for a player on a thread of its own (the listener, the speech): 16-bit mono PCM through Qt's audio
// sink, pushed one block at a time with room for two blocks, so that one plays while the next is filled. Made, used
// and closed on the playback thread. Without a sound device it stays closed, and writing to it plays nothing; a
// stream watch hears every block either way.
#pragma once

#include <QAudioDevice>

#include <cstdint>
#include <memory>
#include <span>

class QAudioSink;
class QIODevice;

namespace jov::channels {

class SoundOutput {
public:
    explicit SoundOutput(QAudioDevice device);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens (again) at the rate for blocks of `blockSamples`; false when the device is missing or refuses the format.
    [[nodiscard]] bool Open(std::int32_t rate, std::int32_t blockSamples);
    bool IsOpen() const { return io_ != nullptr; }
    // True once the device has taken enough of what was queued for one more block, and whenever it is closed.
    bool HasRoom() const;
    // True once the device has played everything that was written, and whenever it is closed.
    bool Played() const;
    void Write(std::span<const std::int16_t> block);
    // Delivers what the audio backend queued for the sink; the playback thread has no event loop of its own.
    void Serve();
    // Drops what is queued, gives the volume back and closes.
    void Close();

private:
    QAudioDevice device_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    double savedVolume_ = 1;
    std::int64_t blockBytes_ = 0;
    std::int32_t rate_ = 0;
};

}  // namespace jov::channels
