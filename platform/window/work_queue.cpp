// The work queue's thread. While it waits for a job it is quiet for the stepped clock; a post lets it go.
#include "platform/window/work_queue.h"

#include "platform/window/settle.h"

namespace tv {

void WorkQueue::Post(Job job) {
    if (!job) return;
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (waiting_) {
            waiting_ = false;
            settle::Release();
        }
        start = !worker_.Running();
    }
    if (start)
        worker_.Start([this](std::stop_token stop) { Run(stop); });
    else
        wake_.notify_one();
}

void WorkQueue::Run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (jobs_.empty()) {
                waiting_ = true;
                idle_.notify_all();
                settle::Settle();
                wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
                // A post that found the thread waiting counted it as let go; it carries that count now.
                if (!waiting_) settle::Adopt();
                waiting_ = false;
            }
            if (stop.stop_requested()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
        }
        job(stop);
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}

void WorkQueue::Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && !running_) || !worker_.Running(); });
}

void WorkQueue::Stop() {
    worker_.Stop();
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(jobs_);
        waiting_ = running_ = false;
    }
    idle_.notify_all();
}

bool WorkQueue::Busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !jobs_.empty();
}

}  // namespace tv
