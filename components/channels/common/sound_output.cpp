// The sound output over QAudioSink in push mode.
#include "components/channels/common/sound_output.h"

#include "platform/sound/sound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>

namespace jov::channels {

// Pushes blocks into the QIODevice that the sink's start returns; a non-null io_ is what marks the
// output as open. A player opens it, calls Serve so that the sink's state moves on, and writes
// when HasRoom answers true. It waits for Played before Close if the tail should be heard.
SoundOutput::SoundOutput(QAudioDevice device) : device_(std::move(device)) {}

SoundOutput::~SoundOutput() {
    Close();
}

bool SoundOutput::Open(std::int32_t rate, std::int32_t blockSamples) {
    Close();
    rate_ = rate;
    if (device_.isNull() || rate < 1) return false;
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device_.isFormatSupported(format)) return false;
    // Two bytes per mono sample: 1000 samples make a 2000-byte block and a request for a 4000-byte
    // buffer.
    blockBytes_ = static_cast<std::int64_t>(std::max(blockSamples, 1)) * 2;
    sink_ = std::make_unique<QAudioSink>(device_, format);
    sink_->setBufferSize(2 * static_cast<qsizetype>(blockBytes_));
    savedVolume_ = sink_->volume();
    io_ = sink_->start();
    if (io_ == nullptr) sink_.reset();
    return io_ != nullptr;
}

bool SoundOutput::HasRoom() const {
    // A sink that has stopped counts as having room, so a player waiting for room does not hang;
    // Write then drops the block.
    if (io_ == nullptr || sink_->state() == QAudio::StoppedState) return true;
    return sink_->bytesFree() >= blockBytes_;
}

bool SoundOutput::Played() const {
    if (io_ == nullptr || sink_->state() != QAudio::ActiveState) return true;
    return sink_->bytesFree() >= sink_->bufferSize();
}

void SoundOutput::Write(std::span<const std::int16_t> block) {
    tv::WatchStream(block, rate_);
    if (io_ == nullptr || sink_->state() == QAudio::StoppedState) return;
    io_->write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size_bytes()));
}

void SoundOutput::Serve() {
    if (sink_ != nullptr) QCoreApplication::sendPostedEvents();
}

void SoundOutput::Close() {
    if (sink_ == nullptr) return;
    sink_->reset();
    sink_->setVolume(savedVolume_);
    sink_->stop();
    sink_.reset();
    // The device belongs to the sink and is gone with it, so the pointer must be cleared too.
    io_ = nullptr;
}

}  // namespace jov::channels
