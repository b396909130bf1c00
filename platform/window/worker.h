// An owned worker thread for real work (files, devices, heavy sums). It stops cooperatively and is joined before its
// owner dies; results go back to the GUI thread by posted messages or posted tasks. A worker that paces itself waits
// with Wait, which follows the one clock: in manual mode it wakes when a test's Clock::Advance reaches its deadline,
// and Advance lets it finish that pass before time moves on.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace tv {

class Worker {
public:
    Worker() = default;
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the body on a new thread; a running body is stopped and joined first. In manual mode the next
    // Clock::Advance waits until the body has reached its first Wait (or has ended).
    void Start(std::function<void(std::stop_token)> body);
    void RequestStop() { thread_.request_stop(); }
    // Requests a stop and joins; a Wait in progress ends at once. Never call it from the body itself.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // For worker threads only: waits `duration` on the clock unless a stop is requested first; false when it was.
    // In manual mode time passes only with Clock::Advance; a switch of the clock's mode ends the wait early.
    static bool Wait(std::stop_token stop, std::chrono::milliseconds duration);
    // For a worker about to wait on something other than the clock (a condition of its own, a device, a socket):
    // Advance no longer waits for it, until something lets it go again.
    static void Idle();

private:
    std::jthread thread_;
};

}  // namespace tv
