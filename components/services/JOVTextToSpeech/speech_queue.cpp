// The speech queue over the work queue.
#include "components/services/JOVTextToSpeech/speech_queue.h"

namespace jov::services {

// Waiting texts and texts handed to the worker are kept apart: held_ fills only while speak_ is
// empty.
void SpeechQueue::Append(QString text) {
    if (speak_ != nullptr)
        Hand(std::move(text));
    else
        held_.push_back(std::move(text));
}

void SpeechQueue::Start(Speaker speak) {
    if (speak_ != nullptr || !speak) return;
    speak_ = std::make_shared<const Speaker>(std::move(speak));
    for (QString& text : std::exchange(held_, {}))
        Hand(std::move(text));
}

void SpeechQueue::Stop() {
    jobs_.Stop();
    speak_.reset();
    held_.clear();
    // Jobs dropped by the stop never reach their own decrement, so the count is reset here.
    queued_ = 0;
}

void SpeechQueue::Hand(QString text) {
    // Counted before the post, as the worker may take the job and decrement at once.
    ++queued_;
    jobs_.Post([this, speak = speak_, text = std::move(text)](std::stop_token stop) {
        --queued_;
        (*speak)(text, stop);
    });
}

}  // namespace jov::services
