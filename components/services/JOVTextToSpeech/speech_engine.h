// The speech engine behind the text-to-speech component: its installed voices and the synthesis of one text into
// 16-bit mono samples, handed on piece by piece. The engine is one per process, so every call takes its turn.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

namespace jov::services {

struct Voice {
    QString identifier;  // the engine's name of the voice file, "gmw/en" say
    QString name;        // the display name, "Russian" say
    QString language;    // its first language, "ru" say
};

// The installed voices, read once a process: those of Russian first, then the rest in the engine's order. Empty
// without the engine.
std::vector<Voice> EngineVoices();

// The language whose voice speaks when none is chosen or the chosen one is not installed.
inline constexpr char kDefaultLanguage[] = "ru";

// The rate of the engine's samples; 0 without the engine.
int EngineRate();

// Speaks `text` with the voice of that identifier (the default language's when empty or unknown), handing each
// piece of samples to `sink`, which answers false to end early; a stop ends it as well. Answers the sample rate, 0
// when the engine cannot be used or the stop came first. While another text is being spoken it waits its turn on the
// clock, as workers wait.
int Synthesize(const QString& text, const QString& voiceIdentifier, std::stop_token stop,
               const std::function<bool(std::span<const std::int16_t>)>& sink);

}  // namespace jov::services
