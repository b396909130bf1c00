// The speech engine alone (its voices, a Russian phrase into memory, a stop within a text), then the text-to-speech
// component: its voice menu, its settings, and runs that stop while it speaks.
#include "components/services/JOVTextToSpeech/speech_engine.h"
#include "components/services/JOVTextToSpeech/speech_queue.h"
#include "platform/window/questions.h"
#include "platform/window/worker.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"
#include "tests/support/threads.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCursor>
#include <QMediaDevices>

#include <cmath>
#include <mutex>

namespace services_test {
namespace {

using jov::services::EngineVoices;
using jov::services::Synthesize;

std::vector<std::int16_t> Speak(const QString& text, const QString& voice, std::stop_source* stopAfterFirst = nullptr,
                                int* rate = nullptr) {
    std::vector<std::int16_t> samples;
    std::stop_source stop;
    std::stop_source& source = stopAfterFirst != nullptr ? *stopAfterFirst : stop;
    const int r = Synthesize(text, voice, source.get_token(), [&](std::span<const std::int16_t> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
        if (stopAfterFirst != nullptr) stopAfterFirst->request_stop();
        return true;
    });
    if (rate != nullptr) *rate = r;
    return samples;
}

double Rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(SpeechEngineTest, RussianVoicesComeFirst) {
    const std::vector<jov::services::Voice> voices = EngineVoices();
    ASSERT_GT(voices.size(), 10u) << "the engine's voices are needed (scripts/packages.txt)";
    EXPECT_EQ(voices.front().language, u"ru"_qs);
    EXPECT_FALSE(voices.front().name.isEmpty());
    EXPECT_FALSE(voices.front().identifier.isEmpty());
}

// Eleven words at the engine's usual pace of about 175 a minute take some four seconds; far less or far more means
// that the words were not spoken.
TEST(SpeechEngineTest, ARussianPhraseIsSpokenIntoMemory) {
    const QString phrase = u"Внимание! Давление в первом контуре превышает допустимое значение на десять процентов."_qs;
    int rate = 0;
    const std::vector<std::int16_t> samples = Speak(phrase, EngineVoices().front().identifier, nullptr, &rate);
    ASSERT_GT(rate, 0);
    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 12.0);
    EXPECT_GT(Rms(samples), 300.0);  // not silence
    // An unknown voice speaks with the default one, Russian: the engine's lengths vary by a few per cent from one
    // synthesis to the next, while an English voice reads the same letters quite otherwise.
    const double russian = static_cast<double>(Speak(phrase, u"ru"_qs).size());
    EXPECT_NEAR(static_cast<double>(Speak(phrase, u"no such voice"_qs).size()) / russian, 1.0, 0.05);
    EXPECT_GT(std::abs(static_cast<double>(Speak(phrase, u"en"_qs).size()) / russian - 1.0), 0.3);
}

// A NUL or another control character in a text does not end it: what follows is spoken too.
TEST(SpeechEngineTest, ControlCharactersDoNotEndTheText) {
    const QString words = u"Насос номер два остановлен по команде оператора"_qs;
    const double plain = static_cast<double>(Speak(u"Внимание. "_qs + words, u"ru"_qs).size());
    QString controlled = u"Внимание."_qs;
    for (char16_t c = 0; c < 0x20; ++c)
        controlled += QChar(c);
    const double spoken = static_cast<double>(Speak(controlled + words, u"ru"_qs).size());
    EXPECT_NEAR(spoken / plain, 1.0, 0.1);
}

TEST(SpeechEngineTest, AStopEndsTheTextBeingSpoken) {
    const QString text = u"Первая строка. Вторая строка. Третья строка. Четвёртая строка. Пятая строка."_qs;
    const std::size_t whole = Speak(text, {}).size();
    std::stop_source stop;
    const std::size_t stopped = Speak(text, {}, &stop).size();
    EXPECT_GT(stopped, 0u);
    EXPECT_LT(stopped * 4, whole);
}

// The queue with a speaker that notes what it was given; a text "long" lasts an hour unless a stop comes. Each text
// is a job of the queue's worker, so a step of the clock by nothing lets the worker speak what it was handed.
class SpeechQueueTest : public ::testing::Test {
protected:
    void Start() {
        queue_.Start([this](const QString& text, std::stop_token stop) {
            const bool whole = text != u"long"_qs || tv::Worker::Wait(stop, std::chrono::hours(1));
            std::lock_guard guard(lock_);
            spoken_.push_back(whole ? text : text + u" (cut)"_qs);
        });
    }
    QStringList Spoken() {
        std::lock_guard guard(lock_);
        return std::exchange(spoken_, {});
    }

    rig::Rig rig_;  // the clock in manual mode
    std::mutex lock_;
    QStringList spoken_;
    jov::services::SpeechQueue queue_;  // last: joined before what its speaker notes into goes
};

TEST_F(SpeechQueueTest, ABurstIsSpokenInArrivalOrderAndTextsWaitForTheStart) {
    queue_.Append(u"ждёт запуска"_qs);
    rig_.Wait(100);
    EXPECT_TRUE(Spoken().isEmpty());
    EXPECT_EQ(queue_.Size(), 1u);
    Start();
    rig_.Wait(0);
    EXPECT_EQ(Spoken(), QStringList{u"ждёт запуска"_qs});
    for (const char16_t* text : {u"один", u"два", u"три"})
        queue_.Append(QString::fromUtf16(text));
    rig_.Wait(0);
    EXPECT_EQ(Spoken(), (QStringList{u"один"_qs, u"два"_qs, u"три"_qs}));
    EXPECT_EQ(queue_.Size(), 0u);
    queue_.Stop();
    // A text that arrives while stopped is dropped by a stop that comes first.
    queue_.Append(u"лишний"_qs);
    queue_.Stop();
    Start();
    rig_.Wait(0);
    EXPECT_TRUE(Spoken().isEmpty());
    queue_.Stop();
}

TEST_F(SpeechQueueTest, AStopCutsTheTextBeingSpokenAndDropsTheRest) {
    queue_.Append(u"long"_qs);
    queue_.Append(u"after"_qs);
    Start();
    rig_.Wait(1000);
    EXPECT_TRUE(Spoken().isEmpty());  // still speaking the first
    EXPECT_EQ(queue_.Size(), 1u);
    queue_.Stop();
    EXPECT_EQ(Spoken(), QStringList{u"long (cut)"_qs});
    EXPECT_EQ(queue_.Size(), 0u);
    Start();
    rig_.Wait(0);
    EXPECT_TRUE(Spoken().isEmpty());
    queue_.Stop();
}

class MenuAnswer final : public tv::UnattendedQuestions {
public:
    MenuAnswer() { tv::Questions::Install(this); }
    ~MenuAnswer() override { tv::Questions::Install(nullptr); }
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int x, int y) override {
        shown = items;
        at = QPoint(x, y);
        return choice;
    }
    int choice = 0;
    std::vector<tv::MenuItem> shown;
    QPoint at;
};

class SpeechTest : public ::testing::Test {
protected:
    rig::Rig rig_;
};

TEST_F(SpeechTest, TheMenuListsTheEnginesVoicesAndTheChoiceIsKept) {
    const std::vector<jov::services::Voice> voices = EngineVoices();
    ASSERT_GT(voices.size(), 2u);
    MenuAnswer menu;
    rig::Instance& speech = rig_.Make(u"JOV.TextToSpeech.1");
    EXPECT_EQ(speech.Get(u"SpeechEngine")->ToText(), QString());
    menu.choice = 1002;
    speech.Set(u"Left", 40u);
    speech.Set(u"Top", 30u);
    QCursor::setPos(321, 123);
    speech.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    ASSERT_EQ(menu.shown.size(), std::min<std::size_t>(voices.size(), 301));
    // The menu answers a click on the block, so it opens at the pointer, wherever the block lies.
    EXPECT_EQ(menu.at, QPoint(321, 123));
    EXPECT_EQ(menu.shown[0].id, 1000);
    EXPECT_EQ(menu.shown[2].text, voices[2].name);
    EXPECT_TRUE(menu.shown[0].checked);  // a new component speaks with the first voice
    EXPECT_FALSE(menu.shown[2].checked);
    EXPECT_EQ(speech.Get(u"SpeechEngine")->ToText(), voices[2].name);
    speech.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_TRUE(menu.shown[2].checked);
    EXPECT_FALSE(menu.shown[0].checked);
    // A name that is not installed checks nothing.
    speech.Set(u"SpeechEngine", u"Нет такого голоса"_qs);
    menu.choice = 0;
    speech.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    for (const tv::MenuItem& item : menu.shown)
        EXPECT_FALSE(item.checked) << item.text.toStdString();
    EXPECT_EQ(speech.Get(u"SpeechEngine")->ToText(), u"Нет такого голоса"_qs);
}

TEST_F(SpeechTest, TheTextAndTheVoiceAreKept) {
    const std::vector<jov::services::Voice> voices = EngineVoices();
    ASSERT_GT(voices.size(), 1u);
    rig::Instance& speech = rig_.Make(u"JOV.TextToSpeech.1");
    speech.SendText(1, u"Температура в норме"_qs);
    EXPECT_EQ(speech.Get(u"SpeechText")->ToText(), u"Температура в норме"_qs);
    speech.Set(u"SpeechText", u"Насос\tвключён\r\n"_qs);
    speech.Set(u"SpeechEngine", voices[1].name);
    rig::Instance& opened = rig_.SaveAndOpen(speech);
    EXPECT_EQ(opened.Get(u"SpeechText")->ToText(), u"Насос\tвключён\r\n"_qs);
    EXPECT_EQ(opened.Get(u"SpeechEngine")->ToText(), voices[1].name);
    MenuAnswer menu;
    opened.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    ASSERT_GT(menu.shown.size(), 1u);
    EXPECT_TRUE(menu.shown[1].checked);  // the opened component speaks with the voice it was saved with
    EXPECT_FALSE(menu.shown[0].checked);
    ASSERT_EQ(opened.Pins().size(), 2u);
    EXPECT_EQ(opened.Pins()[0].type, jov::PinType::IN_STRING);
    EXPECT_EQ(opened.Pins()[1].type, jov::PinType::IN_MANAGE);
}

// Without a sound device no text is heard: that is recorded once in the event log, however many texts go unspoken,
// where a silent loss would leave the operator waiting for an alarm that is never spoken.
TEST_F(SpeechTest, TextsUnheardForWantOfASoundDeviceAreRecordedOnce) {
    if (!QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "this machine has a sound device";
    const rig::FailureLog failures;
    const QString told = u"текст не произнесён: нет устройства вывода звука"_qs;
    rig::Instance& speech = rig_.Make(u"JOV.TextToSpeech.1");
    rig_.Run(true);
    for (const QString& text : {u"Первый"_qs, u"Второй"_qs, u"Третий"_qs})
        speech.SendText(1, text);
    for (int i = 0; i < 200 && failures.Count(speech, told) == 0; ++i)
        rig_.Wait(100);
    rig_.Wait(2000);  // the later texts have had their turn
    EXPECT_EQ(failures.Count(speech, told), 1);
    rig_.Run(false);
}

// Texts queued while stopped, one burst while running, control characters among them: the worker speaks them and a
// stop, or the component's end, cancels the speech and joins the worker: its thread is gone when the call returns,
// with a long text still being spoken.
TEST_F(SpeechTest, AStopOrTheEndCancelsTheSpeechAndJoinsTheWorker) {
    rig::Instance& speech = rig_.Make(u"JOV.TextToSpeech.1");
    speech.SendText(1, u"Ожидание запуска"_qs);
    const qsizetype stopped = rig::Threads();
    rig_.Run(true);
    EXPECT_EQ(rig::Threads(), stopped + 1) << "the worker, for the text that waited";
    for (const QString& text : {u"Первый"_qs, u"\x07\x1b[0m второй \x00 текст"_qs, QString(20000, u'а')})
        speech.SendText(1, text);
    rig_.Wait(200);
    rig_.Run(false);
    EXPECT_EQ(rig::Threads(), stopped) << "the stop joined the worker";
    rig_.Run(true);
    speech.SendText(1, u"Снова"_qs);
    rig_.Wait(100);
    rig::Instance& second = rig_.Make(u"JOV.TextToSpeech.1");
    rig_.Run(true);
    second.SendText(1, QString(20000, u'я'));
    EXPECT_EQ(rig::Threads(), stopped + 2);
    rig_.Wait(0);
    rig_.Destroy(&second);
    EXPECT_EQ(rig::Threads(), stopped + 1) << "its end joined its worker";
    rig_.Destroy(&speech);
    EXPECT_EQ(rig::Threads(), stopped);
    rig_.Wait(10);
}

}  // namespace
}  // namespace services_test
