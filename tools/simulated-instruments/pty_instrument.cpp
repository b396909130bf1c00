// The simulated instrument's end of a pseudo-terminal.
#include "tools/simulated-instruments/pty_instrument.h"

#include "platform/window/clock.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace jov::simulated {

namespace {

// Puts an instrument model behind a pseudo-terminal. A worker reads the master end each tick,
// compares the settings read from the slave end with the model's own line, and either counts the
// bytes as refused or logs them, feeds them to the model and writes back its answer. The mutex
// guards the model, log, counter and fault shared with callers; the descriptors change only while
// the worker is stopped. Both ends also stand in one process-wide list that stepped waits poll.
struct WatchedLines {
    std::mutex mutex;
    std::vector<pollfd> fds;
};

WatchedLines& Lines() {
    static WatchedLines lines;
    return lines;
}

}  // namespace

void WatchLine(int fd) {
    std::lock_guard lock(Lines().mutex);
    Lines().fds.push_back({fd, POLLIN, 0});
}

// Must come before the descriptor is closed: poll reports a closed one at once, so AwaitLines
// would no longer wait, and its number may be reused.
void UnwatchLine(int fd) {
    std::lock_guard lock(Lines().mutex);
    std::erase_if(Lines().fds, [fd](const pollfd& p) { return p.fd == fd; });
}

void AwaitLines() {
    // Under the lock, so that no watched line is closed while it is polled.
    std::lock_guard lock(Lines().mutex);
    ::poll(Lines().fds.data(), static_cast<nfds_t>(Lines().fds.size()), 1);
}

PtyInstrument::PtyInstrument(std::unique_ptr<InstrumentModel> model) : model_(std::move(model)) {
    if (OpenPty()) worker_.Start([this](std::stop_token stop) { Serve(stop); });
}

PtyInstrument::~PtyInstrument() {
    StopServing();
}

// Raw mode keeps the terminal from echoing or translating bytes. The master is non-blocking, so
// that a read without input returns at once and Serve gets back to its stop check.
bool PtyInstrument::OpenPty() {
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return false;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    device_ = QString::fromLocal8Bit(name);
    WatchLine(master_);
    WatchLine(slave_);
    return true;
}

// The worker goes first because it uses both descriptors. Each becomes -1 on closing, so a second
// call, as from the destructor after Hangup, closes nothing twice.
void PtyInstrument::StopServing() {
    worker_.Stop();
    for (int* fd : {&master_, &slave_}) {
        if (*fd < 0) continue;
        UnwatchLine(*fd);
        ::close(std::exchange(*fd, -1));
    }
}

void PtyInstrument::SetFault(Fault fault, int lateMs) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    lateMs_ = lateMs;
    // The model answers normally under Late; Serve holds the answer back.
    model_->SetFault(fault == Fault::Late ? Fault::None : fault);
}

void PtyInstrument::Send(QByteArrayView bytes) {
    if (master_ >= 0) [[maybe_unused]]
        auto n = ::write(master_, bytes.data(), static_cast<size_t>(bytes.size()));
}

void PtyInstrument::Hangup() {
    StopServing();
}

// The log, refused count, fault and model state carry over, so earlier log positions stay valid.
bool PtyInstrument::Reconnect() {
    StopServing();
    if (!OpenPty()) return false;
    worker_.Start([this](std::stop_token stop) { Serve(stop); });
    return true;
}

int PtyInstrument::LineSpeed() const {
    const std::optional<LineSpec> line = LineInForce();
    return line ? line->baud : 0;
}

std::optional<LineSpec> PtyInstrument::LineInForce() const {
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) return std::nullopt;
    static const std::pair<speed_t, int> speeds[] = {
        {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
        {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    // Stays 0 if the speed is not in the table.
    LineSpec line{.baud = 0};
    for (const auto& [code, baud] : speeds)
        if (::cfgetospeed(&tio) == code) line.baud = baud;
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            line.dataBits = 5;
            break;
        case CS6:
            line.dataBits = 6;
            break;
        case CS7:
            line.dataBits = 7;
            break;
        default:
            line.dataBits = 8;
            break;
    }
    // With CMSPAR set, PARODD chooses mark or space instead of odd or even, so CMSPAR is tested
    // first.
    if ((tio.c_cflag & PARENB) == 0)
        line.parity = 'N';
    else if ((tio.c_cflag & CMSPAR) != 0)
        line.parity = (tio.c_cflag & PARODD) != 0 ? 'M' : 'S';
    else
        line.parity = (tio.c_cflag & PARODD) != 0 ? 'O' : 'E';
    line.stopBits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line;
}

qint64 PtyInstrument::RefusedBytes() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

QByteArray PtyInstrument::Received() const {
    std::lock_guard lock(mutex_);
    return log_;
}

qsizetype PtyInstrument::WaitForReceived(QByteArrayView text, qsizetype from, std::chrono::milliseconds timeout) const {
    // Gives the position after the match: "VOLT" found at 3 gives 7, usable as the next `from`.
    const auto found = [&] {
        std::lock_guard lock(mutex_);
        const qsizetype at = log_.indexOf(text, from);
        return at < 0 ? -1 : at + text.size();
    };
    if (tv::Clock::IsManual()) {
        qsizetype at = found();
        // Steps are whole, so a timeout of 25 ms advances the clock by up to 30. The mutex is free
        // between looks, letting Serve append.
        for (std::int64_t t = 0; at < 0 && t < timeout.count(); t += 10) {
            tv::Clock::Advance(10);
            at = found();
            if (at < 0) AwaitLines();
        }
        return at;
    }
    std::unique_lock lock(mutex_);
    qsizetype at = -1;
    received_.wait_for(lock, timeout, [&] { return (at = log_.indexOf(text, from)) >= 0; });
    return at < 0 ? -1 : at + text.size();
}

double PtyInstrument::Value(QStringView name) const {
    std::lock_guard lock(mutex_);
    return model_->Value(name);
}

void PtyInstrument::Serve(std::stop_token stop) {
    char buffer[4096];
    while (tv::Worker::Wait(stop, std::chrono::milliseconds(kTickMs))) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        // The terminal holds the line as the port set it before it wrote these bytes.
        const std::optional<LineSpec> line = LineInForce();
        const std::optional<LineSpec>& own = model_->Line();
        QByteArray answer;
        int lateMs = 0;
        {
            std::lock_guard lock(mutex_);
            // A model without a line takes any setting; otherwise unreadable settings count as a
            // mismatch.
            if (own && !(line && own->Accepts(*line))) {
                refused_ += n;
                continue;
            }
            log_.append(buffer, n);
            // Logged and fed under one lock, so whoever sees a command in the log also finds the
            // model updated.
            answer = model_->Feed(QByteArrayView(buffer, n));
            if (fault_ == Fault::Late) lateMs = lateMs_;
        }
        received_.notify_all();
        if (answer.isEmpty()) continue;
        // Waits outside the lock, so callers are not held up; a stop meanwhile drops the answer.
        if (lateMs > 0 && !tv::Worker::Wait(stop, std::chrono::milliseconds(lateMs))) return;
        Send(answer);
    }
}

}  // namespace jov::simulated
