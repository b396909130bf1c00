// The network lock over flock(2) on a shared memory object.
#include "components/sensors/common/network_lock.h"

#include "components/sensors/common/device_memory.h"

#include "platform/window/worker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>

namespace jov::sensors {

NetworkLock::~NetworkLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases its lock
}

NetworkLock& NetworkLock::operator=(NetworkLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NetworkLock NetworkLock::TryTake() {
    NetworkLock lock;
    const int fd = ::shm_open(SharedObjectPath("MyData7000.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return lock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return lock;
    }
    lock.fd_ = fd;
    return lock;
}

NetworkLock NetworkLock::Take(std::stop_token stop) {
    for (;;) {
        NetworkLock lock = TryTake();
        if (lock.Held()) return lock;
        if (!tv::Worker::Wait(stop, std::chrono::milliseconds(10))) return lock;
    }
}

}  // namespace jov::sensors
