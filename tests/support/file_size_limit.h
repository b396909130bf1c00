// A file size limit on the test's own process: writes past it fail as they do on a full disk (EFBIG, with SIGXFSZ
// ignored meanwhile), and lifting it is the room coming back. Both are put back as they were when it goes.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace rig {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        held_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = std::min(bytes, saved_.rlim_max);
        held_ = held_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        Lift();
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // True when the limit holds.
    bool Held() const { return held_; }
    // Lifts it before the end: true when the room is back.
    bool Lift() { return ::setrlimit(RLIMIT_FSIZE, &saved_) == 0; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool held_ = false;
};

}  // namespace rig
