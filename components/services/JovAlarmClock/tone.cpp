// A short sine tone through Qt's audio output.
#include "components/services/JovAlarmClock/tone.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>
#include <numbers>

namespace jov::services {
namespace {

// Computes a sine wave as 16-bit samples and lets the default audio device pull them from a
// buffer, so `Play` returns while the tone still sounds. Each call that finds a usable device adds
// its own buffer and sink to `playing_`, which lets tones overlap. An entry stays there until a
// later call finds its sink no longer active, or until the destructor stops it.
constexpr int kRate = 22050;
constexpr double kAmplitude = 0.3 * 32767;

}  // namespace

// The sink reads from the buffer, so it is declared after it and destroyed first.
struct Tone::Playing {
    QBuffer buffer;
    std::unique_ptr<QAudioSink> sink;
};

Tone::Tone(double frequency, double seconds) : frequency_(frequency), seconds_(seconds) {}

Tone::~Tone() {
    for (auto& p : playing_)
        if (p->sink) p->sink->stop();
}

std::vector<std::int16_t> Tone::Samples(double frequency, double seconds, int rate) {
    // Rounded to whole samples: half a second at 22050 gives 11025.
    const auto count = static_cast<std::size_t>(std::lround(rate * seconds));
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lround(kAmplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
    return samples;
}

void Tone::Play() {
    std::erase_if(playing_, [](const auto& p) { return p->sink->state() != QAudio::ActiveState; });
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    auto playing = std::make_unique<Playing>();
    const std::vector<std::int16_t> samples = Samples(frequency_, seconds_, kRate);
    // `setData` copies the bytes, so the local samples may go when this call returns.
    playing->buffer.setData(reinterpret_cast<const char*>(samples.data()),
                            static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
    playing->buffer.open(QIODevice::ReadOnly);
    playing->sink = std::make_unique<QAudioSink>(device, format);
    playing->sink->start(&playing->buffer);
    playing_.push_back(std::move(playing));
}

}  // namespace jov::services
