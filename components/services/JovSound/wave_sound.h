// A wave file made ready to play: its chunks walked, its format checked, its samples kept, or the reason why not.
// The platform's sound player plays it on the GUI thread.
#pragma once

#include "platform/sound/sound.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace jov::services {

using WaveSound = tv::PcmSound;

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

}  // namespace jov::services
