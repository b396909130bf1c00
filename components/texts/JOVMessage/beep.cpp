// Playing the call through Qt's audio output.
#include "components/texts/JOVMessage/beep.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>
#include <numbers>

namespace jov::texts {
namespace {

constexpr int kRate = 22050;
constexpr int kPairs = 5;
constexpr double kToneSeconds = 0.25;
constexpr double kLow = 500, kHigh = 800;
// Thirty percent of the 16-bit peak, about 9830, so the cast in Samples cannot overflow.
constexpr double kAmplitude = 0.3 * 32767;

}  // namespace

// Members are destroyed in reverse order, so the sink goes before the buffer it reads from.
struct Beeper::Sequence {
    QBuffer buffer;
    std::unique_ptr<QAudioSink> sink;
};

Beeper::Beeper() = default;
Beeper::~Beeper() {
    for (auto& s : sequences_)
        if (s->sink) s->sink->stop();
}

std::vector<std::int16_t> Beeper::Samples(int rate) {
    // The cast drops the fraction: at 22050 a tone is 5512 samples, not 5512.5, and a sequence is
    // 5512 * 2 * 5 = 55120.
    const int tone = static_cast<int>(rate * kToneSeconds);
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(tone) * 2 * kPairs);
    for (int pair = 0; pair < kPairs; ++pair)
        for (const double frequency : {kLow, kHigh})
            for (int i = 0; i < tone; ++i)
                samples.push_back(
                    static_cast<std::int16_t>(kAmplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
    return samples;
}

void Beeper::Start() {
    // A sink that has played its buffer out is no longer active, so finished sequences are dropped
    // here, at the next start. The sink needs no null test: a sequence is stored only after its
    // sink is set.
    std::erase_if(sequences_, [](const auto& s) { return s->sink->state() != QAudio::ActiveState; });
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    auto sequence = std::make_unique<Sequence>();
    const std::vector<std::int16_t> samples = Samples(kRate);
    // setData copies the bytes, so the local vector may go when Start returns.
    sequence->buffer.setData(reinterpret_cast<const char*>(samples.data()),
                             static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
    sequence->buffer.open(QIODevice::ReadOnly);
    sequence->sink = std::make_unique<QAudioSink>(device, format);
    // The sink keeps reading through this pointer after Start returns. The sequence lives on the
    // heap, so growing or erasing the vector does not move the buffer.
    sequence->sink->start(&sequence->buffer);
    sequences_.push_back(std::move(sequence));
}

}  // namespace jov::texts
