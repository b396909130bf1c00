// The worker thread and its clock-following wait.
#include "platform/window/worker.h"

#include "platform/window/settle.h"

namespace tv {

// Runs one body at a time on an owned thread, with the settle count released, adopted and given
// back around it.
void Worker::Start(std::function<void(std::stop_token)> body) {
    Stop();
    // Counted before the thread exists, so Clock::Advance cannot overlook a body that has not
    // begun.
    settle::Release();
    thread_ = std::jthread([body = std::move(body)](std::stop_token stop) {
        settle::Adopt();
        body(stop);
        settle::Settle();
    });
}

void Worker::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

bool Worker::Wait(std::stop_token stop, std::chrono::milliseconds duration) {
    return settle::WaitOnClock(std::move(stop), duration.count());
}

void Worker::Idle() {
    settle::Settle();
}

}  // namespace tv
