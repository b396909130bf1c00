// The simulated instrument's end of a pseudo-terminal.
#include "tools/simulated-instruments/pty_instrument.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace jov::simulated {

PtyInstrument::PtyInstrument(std::unique_ptr<InstrumentModel> model) : model_(std::move(model)) {
    if (OpenPty()) thread_ = std::thread([this] { Serve(); });
}

PtyInstrument::~PtyInstrument() {
    StopServing();
}

bool PtyInstrument::OpenPty() {
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return false;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    device_ = QString::fromLocal8Bit(name);
    return true;
}

void PtyInstrument::StopServing() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    for (int* fd : {&master_, &slave_, &wake_})
        if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

void PtyInstrument::SetFault(Fault fault, int lateMs) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    lateMs_ = lateMs;
    model_->SetFault(fault == Fault::Late ? Fault::None : fault);
}

void PtyInstrument::Send(QByteArrayView bytes) {
    if (master_ >= 0) [[maybe_unused]]
        auto n = ::write(master_, bytes.data(), static_cast<size_t>(bytes.size()));
}

void PtyInstrument::Hangup() {
    StopServing();
}

bool PtyInstrument::Reconnect() {
    StopServing();
    if (!OpenPty()) return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

QByteArray PtyInstrument::Received() const {
    std::lock_guard lock(mutex_);
    return log_;
}

qsizetype PtyInstrument::WaitForReceived(QByteArrayView text, qsizetype from, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    qsizetype at = -1;
    received_.wait_for(lock, timeout, [&] { return (at = log_.indexOf(text, from)) >= 0; });
    return at < 0 ? -1 : at + text.size();
}

double PtyInstrument::Value(QStringView name) const {
    std::lock_guard lock(mutex_);
    return model_->Value(name);
}

void PtyInstrument::Serve() {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        QByteArray answer;
        int lateMs = 0;
        {
            std::lock_guard lock(mutex_);
            log_.append(buffer, n);
            answer = model_->Feed(QByteArrayView(buffer, n));
            if (fault_ == Fault::Late) lateMs = lateMs_;
        }
        received_.notify_all();
        if (answer.isEmpty()) continue;
        if (lateMs > 0) {
            pollfd wake = {wake_, POLLIN, 0};
            if (::poll(&wake, 1, lateMs) > 0) return;
        }
        Send(answer);
    }
}

}  // namespace jov::simulated
