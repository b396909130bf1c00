// What the serial tests share: an owner window, a wait for pieces that cross the kernel, and a pseudo-terminal
// pair made for one test.
#pragma once

#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/window.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace serial_test {

struct OwnerWindow : tv::Window {
    OwnerWindow() { CreateWindowAs(nullptr, 0, {0, 0, 10, 10}, false); }
};

// Delivers what the port's reader posts until `done` holds. The reader and the simulated instruments look at their
// lines on the clock: under a stepped clock this steps it 10 ms at a time (at most five seconds of it), leaving the
// kernel a moment after each step to hand the bytes over; otherwise it waits on the post, at most five seconds.
inline bool DeliverUntil(const std::function<bool()>& done) {
    using namespace std::chrono;
    if (tv::Clock::IsManual()) {
        for (int t = 0; t <= 5000; t += 10) {
            tv::DeliverPostedMessages();
            if (done()) return true;
            tv::Clock::Advance(10);
            jov::simulated::AwaitLines();
        }
        return false;
    }
    const auto deadline = steady_clock::now() + seconds(5);
    for (;;) {
        tv::DeliverPostedMessages();
        if (done()) return true;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) return false;
        tv::WaitForPosted(std::min(left, milliseconds(10)));
    }
}

// A pseudo-terminal pair: the test holds the master; the port opens `device`.
struct PtyPair {
    int master = -1, slave = -1;
    QString device;
    PtyPair() {
        char name[256] = {};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
        device = QString::fromLocal8Bit(name);
        jov::simulated::WatchLine(master);
        jov::simulated::WatchLine(slave);
    }
    ~PtyPair() {
        for (const int fd : {master, slave}) {
            if (fd < 0) continue;
            jov::simulated::UnwatchLine(fd);
            ::close(fd);
        }
    }
    // Reads from the master until `count` bytes have come or five seconds have passed.
    QByteArray Read(qsizetype count) const {
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd = {master, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, n);
        }
        return got;
    }
};

}  // namespace serial_test
