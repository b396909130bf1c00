// The speech queue and the worker's loop over it.
#include "components/services/JOVTextToSpeech/speech_queue.h"

#include "platform/window/worker.h"

namespace jov::services {
namespace {

constexpr std::chrono::milliseconds kPause{50};

}  // namespace

void SpeechQueue::Append(QString text) {
    std::lock_guard guard(lock_);
    texts_.push_back(std::move(text));
}

void SpeechQueue::Clear() {
    std::lock_guard guard(lock_);
    texts_.clear();
}

std::size_t SpeechQueue::Size() const {
    std::lock_guard guard(lock_);
    return texts_.size();
}

std::optional<QString> SpeechQueue::First() const {
    std::lock_guard guard(lock_);
    if (texts_.empty()) return std::nullopt;
    return texts_.front();
}

void SpeechQueue::Run(std::stop_token stop, const Speaker& speak) {
    while (!stop.stop_requested()) {
        while (const std::optional<QString> text = First()) {
            speak(*text, stop);
            // A text cut off by the stop stays: the stop empties the queue once the worker has been joined.
            if (stop.stop_requested()) return;
            std::lock_guard guard(lock_);
            if (!texts_.empty()) texts_.pop_front();
        }
        tv::Worker::Wait(stop, kPause);
    }
}

}  // namespace jov::services
