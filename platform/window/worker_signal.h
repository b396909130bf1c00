// A condition that a worker waits for and other threads make true (an owner that has used a result, a pause asked
// for). While the worker waits it is quiet for the stepped clock; a Wake that finds it waiting lets it go, so that
// Clock::Advance waits for what it does next, as after the end of a clock wait.
#pragma once

#include "platform/window/settle.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tv {

class WorkerSignal {
public:
    // For the worker: returns true once `ready()` holds, false when a stop came first.
    template <class Ready>
    bool Wait(std::stop_token stop, Ready ready) {
        std::unique_lock lock(mutex_);
        while (!ready()) {
            if (stop.stop_requested()) return false;
            waiting_ = true;
            settle::Settle();
            wake_.wait(lock, stop, [this] { return !waiting_; });
            // A Wake that found the thread waiting counted it as let go; it carries that count now.
            if (!waiting_) settle::Adopt();
            waiting_ = false;
        }
        return true;
    }

    // From any thread, after making the condition true.
    void Wake() {
        {
            std::lock_guard lock(mutex_);
            if (waiting_) {
                waiting_ = false;
                settle::Release();
            }
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool waiting_ = false;
};

}  // namespace tv
