// The speech engine over espeak-ng, started once in synchronous mode; its state is global, so one lock guards it.
#include "components/services/JOVTextToSpeech/speech_engine.h"

#include "platform/window/worker.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace jov::services {
namespace {

constexpr std::chrono::milliseconds kTurnPause{10};

std::mutex& EngineLock() {
    static std::mutex lock;
    return lock;
}

// The sample rate, 0 when the engine could not start. Started once, before anything else reaches the engine.
int StartedEngine() {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate > 0 ? rate : 0;
}

struct SynthesisContext {
    std::stop_token stop;
    const std::function<bool(std::span<const std::int16_t>)>* sink;
};

// Answers 1 to end the synthesis.
int OnSamples(short* samples, int count, espeak_EVENT* events) {
    auto* context = events != nullptr ? static_cast<SynthesisContext*>(events->user_data) : nullptr;
    if (context == nullptr) return 0;
    if (context->stop.stop_requested()) return 1;
    if (samples == nullptr || count <= 0) return 0;
    return (*context->sink)(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count))) ? 0 : 1;
}

QString FirstLanguage(const char* languages) {
    // Pairs of a priority byte and a language text, the first pair first.
    return languages != nullptr && languages[0] != 0 ? QString::fromUtf8(languages + 1) : QString();
}

}  // namespace

// Read once, by the first component as it is made, before any of them speaks: so a component made while another
// speaks never waits for the engine on the GUI thread.
std::vector<Voice> EngineVoices() {
    static const std::vector<Voice> list = [] {
        std::lock_guard guard(EngineLock());
        std::vector<Voice> own, others;
        if (StartedEngine() == 0) return own;
        const espeak_VOICE** voices = espeak_ListVoices(nullptr);
        for (; voices != nullptr && *voices != nullptr; ++voices) {
            const espeak_VOICE& v = **voices;
            Voice voice{QString::fromUtf8(v.identifier), QString::fromUtf8(v.name), FirstLanguage(v.languages)};
            (voice.language == QLatin1String(kDefaultLanguage) ? own : others).push_back(std::move(voice));
        }
        own.insert(own.end(), others.begin(), others.end());
        return own;
    }();
    return list;
}

int EngineRate() {
    return StartedEngine();
}

int Synthesize(const QString& text, const QString& voiceIdentifier, std::stop_token stop,
               const std::function<bool(std::span<const std::int16_t>)>& sink) {
    const int rate = StartedEngine();
    if (rate == 0) return 0;
    // While another component speaks, this one waits its turn on the clock, so that a stop ends the wait.
    std::unique_lock guard(EngineLock(), std::try_to_lock);
    while (!guard.owns_lock()) {
        if (!tv::Worker::Wait(stop, kTurnPause)) return 0;
        guard.try_lock();
    }
    const QByteArray voice = voiceIdentifier.toUtf8();
    if ((voice.isEmpty() || espeak_SetVoiceByName(voice.constData()) != EE_OK) &&
        espeak_SetVoiceByName(kDefaultLanguage) != EE_OK)
        return 0;
    espeak_SetSynthCallback(OnSamples);
    SynthesisContext context{stop, &sink};
    // Control characters are read as blanks: a NUL would end the text early, and the others are nothing to say.
    QString plain = text;
    for (QChar& c : plain)
        if (c.category() == QChar::Other_Control) c = u' ';
    const QByteArray utf8 = plain.toUtf8();
    const espeak_ERROR result = espeak_Synth(utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &context);
    return result == EE_OK ? rate : 0;
}

}  // namespace jov::services
