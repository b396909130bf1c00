// The texts waiting to be spoken, and the worker's loop over them: each text is spoken to its end (or until a stop)
// before it leaves the queue, then the loop pauses on the clock. The GUI thread appends and empties; the worker takes.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace jov::services {

class SpeechQueue {
public:
    // Speaks one text and returns when it is spoken or the stop came.
    using Speaker = std::function<void(const QString& text, std::stop_token stop)>;

    void Append(QString text);
    void Clear();
    std::size_t Size() const;

    // The worker's body, until the stop.
    void Run(std::stop_token stop, const Speaker& speak);

private:
    std::optional<QString> First() const;

    mutable std::mutex lock_;
    std::deque<QString> texts_;
};

}  // namespace jov::services
