// A serial work queue on an owned worker: jobs run one after another, in the order they were posted, off the GUI
// thread, and a job's result comes back to the GUI thread as a posted task for the window that asked for it.
#pragma once

#include "platform/window/handle.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace tv {

class WorkQueue {
public:
    using Job = std::function<void(std::stop_token)>;

    WorkQueue() = default;
    // Stops: see Stop. An owner whose queued jobs must not be lost calls Drain first.
    ~WorkQueue() { Stop(); }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Queues a job; the thread starts with the first one. A job that waits or loops looks at its stop token. Post,
    // Drain and Stop belong to the owner's thread.
    void Post(Job job);

    // Queues `work` (called with the stop token, answering a copyable result or nothing); `done` then runs on the
    // GUI thread with that result, through the posted-message queue, only while `window` lives and only if no stop
    // was requested. `done` may capture the window's owner: it never runs after the window is gone.
    template <class Work, class Done>
    void Post(WindowHandle window, Work work, Done done) {
        Post([window, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&, std::stop_token>>) {
                work(stop);
                if (!stop.stop_requested()) PostTask(window, done);
            } else {
                auto result = work(stop);
                if (stop.stop_requested()) return;
                PostTask(window, [done, result = std::move(result)]() mutable { done(std::move(result)); });
            }
        });
    }

    // Blocks until every job posted so far has run. Not in manual mode while a job waits on the clock, and never
    // from a job.
    void Drain();
    // Asks the running job to stop, drops the jobs not yet started (their results never arrive) and joins. The
    // queue can be posted to again afterwards. Never from a job.
    void Stop();
    // True while a job runs or waits.
    bool Busy() const;

private:
    void Run(std::stop_token stop);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool waiting_ = false;  // the thread waits for a job
    bool running_ = false;  // a job runs
    Worker worker_;         // last: joined before the jobs and their locks go
};

}  // namespace tv
