// An owned worker thread for real work (files, devices, heavy sums). It stops cooperatively and is joined before its
// owner dies; results go back to the GUI thread by posted messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tv {

class Worker {
public:
    Worker() = default;
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the body on a new thread; a running body is stopped and joined first.
    void Start(std::function<void(std::stop_token)> body) {
        Stop();
        thread_ = std::jthread(std::move(body));
    }
    void RequestStop() { thread_.request_stop(); }
    void Stop() {
        if (!thread_.joinable()) return;
        thread_.request_stop();
        thread_.join();
    }
    bool Running() const { return thread_.joinable(); }

    // Sleeps unless a stop is requested first; answers false when it was.
    static bool SleepFor(std::stop_token token, std::chrono::milliseconds duration) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, token, duration, [] { return false; }) && !token.stop_requested();
    }

private:
    std::jthread thread_;
};

}  // namespace tv
