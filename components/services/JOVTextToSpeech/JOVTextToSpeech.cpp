// Text-to-speech: every text on the input joins a queue, and while the project runs a worker speaks the queued
// texts in order with the chosen voice, one job of the queue's worker for each. A stop cancels the text being spoken
// and empties the queue.
#include "base/component.h"
#include "components/channels/common/sound_output.h"
#include "components/services/JOVTextToSpeech/speech_engine.h"
#include "components/services/JOVTextToSpeech/speech_queue.h"
#include "platform/window/questions.h"
#include "platform/window/worker.h"

#include <QCursor>
#include <QMediaDevices>

#include <algorithm>
#include <atomic>

namespace jov::services {

class CJOVTextToSpeechCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVTextToSpeechCtrl>& m) {
        using C = CJOVTextToSpeechCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SpeechText", "Последний полученный текст", &C::GetSpeechText, &C::SetSpeechText);
        m.Property(2, "SpeechEngine", "Голос, которым читается текст", &C::GetSpeechEngine, &C::SetSpeechEngine);
    }

    QString GetSpeechText() const { return text_; }
    // Stores the text; it is not spoken.
    void SetSpeechText(QString text) {
        text_ = std::move(text);
        SetModifiedFlag();
    }
    QString GetSpeechEngine() const { return voiceName_; }
    void SetSpeechEngine(QString name) {
        voiceName_ = std::move(name);
        voiceIndex_ = FindVoiceIndex(voiceName_);
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1 };
    static constexpr int kFirstVoiceCommand = 1000, kLastVoiceCommand = 1300;
    static constexpr std::chrono::milliseconds kRoomPause{10};
    static constexpr std::int32_t kBlockSamples = 2048;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Преобразование текста в речь"));
        AddPin(Input(kInput, PinType::IN_STRING, "Вход", "Текст для преобразования").Kind(kind::kText));
        AddPropertyManagerPin();
        if (!IsOperatorInstance()) voices_ = EngineVoices();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        px.Exchange(QStringLiteral("Текст"), text_, QString());
        if (LoadedVersion() > 0x30000 && DefaultVersion() > 0x30000) {
            px.Exchange(QStringLiteral("Голосовой модуль"), voiceName_, QString());
            if (!voiceName_.isEmpty()) voiceIndex_ = FindVoiceIndex(voiceName_);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    int FindVoiceIndex(const QString& name) const {
        for (std::size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        const QString* text = in.value != nullptr && in.value->kind == kind::kText ? in.value->Text() : nullptr;
        if (in.pin == kInput && text != nullptr) {
            text_ = *text;
            queue_.Append(*text);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == message::kOpenSettings) {
            ChooseVoice();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // The choice takes effect from the next run start.
    void ChooseVoice() {
        std::vector<tv::MenuItem> items;
        for (std::size_t i = 0; i < voices_.size() && kFirstVoiceCommand + static_cast<int>(i) <= kLastVoiceCommand;
             ++i)
            items.push_back({.id = kFirstVoiceCommand + static_cast<int>(i),
                             .text = voices_[i].name,
                             .checked = static_cast<int>(i) == voiceIndex_});
        if (items.empty()) return;
        // The menu answers a click on the block, so it opens where the pointer is: the block's place on the screen
        // is the view's to know, not the component's.
        const QPoint at = QCursor::pos();
        const int chosen = tv::Questions::Current().PopupMenu(Handle(), items, at.x(), at.y());
        if (chosen < kFirstVoiceCommand || chosen >= kFirstVoiceCommand + static_cast<int>(items.size())) return;
        voiceIndex_ = chosen - kFirstVoiceCommand;
        voiceName_ = items[static_cast<std::size_t>(voiceIndex_)].text;
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        if (run) {
            if (queue_.Started()) return;
            const bool known = voiceIndex_ >= 0 && voiceIndex_ < static_cast<int>(voices_.size());
            const QString voice = known ? voices_[static_cast<std::size_t>(voiceIndex_)].identifier : QString();
            // Looked up here: the media devices belong to the GUI thread.
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            queue_.Start([this, voice, device](const QString& text, std::stop_token stop) {
                // Without a sound device nothing is heard: recorded once, not for every text.
                if (!Speak(text, voice, device, stop) && !silenceTold_.exchange(true))
                    PostFailure(QStringLiteral("текст не произнесён: нет устройства вывода звука"));
            });
        } else {
            queue_.Stop();
        }
    }

    // One text on the queue's worker, synthesised piece by piece into a sound output of its own, which plays it to
    // its end before the next text begins; a stop closes it at once, dropping what it still holds. False when the
    // sound output could not be opened.
    static bool Speak(const QString& text, const QString& voice, const QAudioDevice& device, std::stop_token stop) {
        channels::SoundOutput out(device);
        const int rate = EngineRate();
        const bool open = rate <= 0 || out.Open(rate, kBlockSamples);
        Synthesize(text, voice, stop, [&](std::span<const std::int16_t> samples) {
            while (!samples.empty()) {
                while (!out.HasRoom())
                    if (!tv::Worker::Wait(stop, kRoomPause)) return false;
                const auto block = samples.first(std::min<std::size_t>(samples.size(), kBlockSamples));
                out.Write(block);
                out.Serve();
                samples = samples.subspan(block.size());
            }
            return !stop.stop_requested();
        });
        while (!out.Played() && tv::Worker::Wait(stop, kRoomPause))
            out.Serve();
        return open;
    }

    void OnClose() override {
        queue_.Stop();
        CJovBasicOle::OnClose();
    }

    QString text_;
    QString voiceName_;
    int voiceIndex_ = 0;  // the first voice of the list until one is chosen; -1 when the name matches none
    std::vector<Voice> voices_;
    std::atomic<bool> silenceTold_{false};  // set on the queue's worker
    SpeechQueue queue_;                     // last: its worker is joined before what it speaks from goes
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVTextToSpeechCtrl,
              {.progId = "JOV.TextToSpeech.1",
               .name = "Преобразование текста в речь",
               .group = jov::Group::Service,
               .icon = "🗣",
               .help = "Во время работы проекта читает вслух полученные тексты по очереди выбранным голосом",
               .classId = "{4EA98A37-0F6F-4407-9060-0812C0891063}"})
