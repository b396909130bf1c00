// The texts waiting to be spoken and the worker that speaks them: every text is one job of a serial work queue,
// spoken to its end (or until a stop) before the next. While stopped the texts wait; the start hands them to the
// queue in arrival order, and a stop cuts the text being spoken and drops the rest. Append, Start and Stop belong to
// the GUI thread.
#pragma once

#include "platform/window/work_queue.h"

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <stop_token>

namespace jov::services {

class SpeechQueue {
public:
    // Speaks one text on the worker and returns when it is spoken or the stop came.
    using Speaker = std::function<void(const QString& text, std::stop_token stop)>;

    // Queued; spoken at once while started, at the next start otherwise.
    void Append(QString text);
    // Hands the waiting texts to the worker, and every later one as it comes, until the stop.
    void Start(Speaker speak);
    // Cuts the text being spoken, joins the worker and drops every text not yet spoken.
    void Stop();
    bool Started() const { return speak_ != nullptr; }
    // The texts not yet taken by the worker.
    std::size_t Size() const { return held_.size() + queued_.load(); }

private:
    void Hand(QString text);

    std::shared_ptr<const Speaker> speak_;
    std::deque<QString> held_;             // while stopped
    std::atomic<std::size_t> queued_ = 0;  // handed to the worker and not yet taken
    tv::WorkQueue jobs_;                   // last: joined before what its jobs use goes
};

}  // namespace jov::services
