// The one lock of the sensor network: every command posting and every whole description exchange holds it, across
// the component libraries of a process and across processes, since the device server's areas have no guard of
// their own. It is a file lock on a named object beside the areas; each holder opens its own descriptor, so two
// threads of one library exclude each other too.
#pragma once

#include <chrono>
#include <stop_token>

namespace jov::sensors {

class NetworkLock {
public:
    NetworkLock() = default;
    ~NetworkLock();
    NetworkLock(NetworkLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    NetworkLock& operator=(NetworkLock&& other) noexcept;

    // Takes the lock if it is free; Held() tells.
    static NetworkLock TryTake();
    // For worker threads: waits on the clock in 10 ms steps until the lock is free or a stop is requested.
    static NetworkLock Take(std::stop_token stop);

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace jov::sensors
