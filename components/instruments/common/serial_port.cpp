// The serial port: Qt Serial Port opens and sets up the line; a reader of our own and an ordered write queue move
// the bytes, since QSerialPort belongs to one thread and reads on that thread's event loop.
#include "components/instruments/common/serial_port.h"

#include "platform/files/cp1251.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QSerialPort>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How often the reader looks at the line: a burst that comes within it arrives as one piece where it fits.
constexpr int kGatherMs = 20;

// The standard speeds as the terminal reports them; a speed set otherwise reads back as the one asked for.
constexpr std::pair<speed_t, int> kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},         {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},       {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},     {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
};

std::optional<int> SpeedOf(const termios& tio) {
    const speed_t speed = ::cfgetospeed(&tio);
    for (const auto& [code, rate] : kSpeeds)
        if (code == speed) return rate;
    return std::nullopt;
}

short ByteSizeOf(const termios& tio) {
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

short ParityOf(const termios& tio) {
    if ((tio.c_cflag & PARENB) == 0) return kParityNone;
    const bool odd = (tio.c_cflag & PARODD) != 0;
    if ((tio.c_cflag & CMSPAR) != 0) return odd ? kParityMark : kParitySpace;
    return odd ? kParityOdd : kParityEven;
}

void Signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
}

}  // namespace

// The descriptors that the reader and the write jobs share; they outlive the port object's hold on them.
struct CSerialPort::Line {
    int readFd = -1;
    int writeFd = -1;  // a second descriptor of QSerialPort's line, written to directly off its thread
    int wakeWriter = -1;
    std::atomic<bool> lost{false};
    // Pieces posted to the owner and not yet taken there.
    std::shared_ptr<std::atomic<int>> inFlight = std::make_shared<std::atomic<int>>(0);

    ~Line() {
        if (readFd >= 0) ::close(readFd);
        if (writeFd >= 0) ::close(writeFd);
        if (wakeWriter >= 0) ::close(wakeWriter);
    }
};

// What a posted piece reaches; it goes with the port object, so a piece still in the post finds nothing.
struct CSerialPort::Delivery {
    Sink sink;
};

CSerialPort::CSerialPort() = default;

// The last writes go out before the writer is joined, unless the line stays stuck past the drain time.
CSerialPort::~CSerialPort() {
    Close();
    auto drained = std::make_shared<std::promise<void>>();
    auto done = drained->get_future();
    writes_.Post([drained](std::stop_token) { drained->set_value(); });
    if (done.wait_for(std::chrono::milliseconds(kDrainMs)) != std::future_status::ready)
        if (const auto line = closed_.lock()) Signal(line->wakeWriter);
}

void CSerialPort::SetOwnerWindow(tv::WindowHandle owner, Sink sink) {
    owner_ = owner;
    delivery_ = std::make_shared<Delivery>(Delivery{std::move(sink)});
}

QString CSerialPort::DevicePath() const {
    return SerialDevicePath(number_);
}

bool CSerialPort::Lost() const {
    return line_ != nullptr && line_->lost.load();
}

int CSerialPort::Open() {
    if (IsOpen()) return kAlreadyOpen;
    const QString path = DevicePath();
    auto line = std::make_shared<Line>();
    // The reader's descriptor comes first: once Qt holds the device it is exclusive.
    line->readFd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line->readFd < 0) return kCannotOpen;
    auto qport = std::make_unique<QSerialPort>(path);
    // Write-only: Qt then watches nothing of its own, and the reader alone takes what arrives.
    if (!qport->open(QIODevice::WriteOnly)) return kCannotOpen;
    line->writeFd = ::fcntl(static_cast<int>(qport->handle()), F_DUPFD_CLOEXEC, 0);
    if (line->writeFd < 0) return kCannotOpen;
    line->wakeWriter = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    qport_ = std::move(qport);
    line_ = std::move(line);
    if (const int result = ApplyLine(); result != kOk) {
        Close();
        return result;
    }
    if (::tcflush(line_->readFd, TCIFLUSH) != 0) {
        Close();
        return kPurgeFailed;
    }
    return kOk;
}

// Applies the four settings to the open line. Parity and stop bits go through the terminal's own attributes, all
// their flags set or cleared each time: Qt Serial Port has no 1.5 stop bits on POSIX terminals, sets mark and space
// only where it was built with CMSPAR, and leaves CMSPAR set when odd or even parity follows them.
int CSerialPort::ApplyLine() {
    if (!qport_->setBaudRate(baudRate_) || !qport_->setDataBits(static_cast<QSerialPort::DataBits>(byteSize_)))
        return kSettingsRefused;
    termios tio{};
    if (::tcgetattr(line_->writeFd, &tio) != 0) return kStateUnreadable;
    tio.c_iflag &= ~(PARMRK | INPCK);
    tio.c_iflag |= IGNPAR;
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSTOPB);
    switch (parity_) {
        case kParityOdd:
            tio.c_cflag |= PARENB | PARODD;
            break;
        case kParityEven:
            tio.c_cflag |= PARENB;
            break;
        case kParityMark:
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case kParitySpace:
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    // A UART sends 1.5 stop bits for the two-stop-bit flag on 5-bit characters; that is as near as termios goes.
    if (stopBits_ == kStopTwo || stopBits_ == kStopOneAndHalf) tio.c_cflag |= CSTOPB;
    return ::tcsetattr(line_->writeFd, TCSANOW, &tio) == 0 ? kOk : kSettingsRefused;
}

bool CSerialPort::LineInForce(termios& tio) const {
    return IsOpen() && ::tcgetattr(line_->writeFd, &tio) == 0;
}

// Never waits for the line: writes already queued (an "output off" among them) go out on the port's own writer,
// which holds the line's write descriptor until the last of them is done, and a reopen queues its writes behind
// them. Past the drain time a write still stuck gives up, and the ones after it with it.
int CSerialPort::Close() {
    reader_.Stop();
    if (!IsOpen()) return kNotOpen;
    std::shared_ptr<Line> line = std::move(line_);
    termios inForce{};
    const bool known = ::tcgetattr(line->writeFd, &inForce) == 0;
    qport_->close();
    qport_.reset();
    // Qt has let go of the line; the draining writes keep its settings, whatever Qt put back, and leave it free for
    // the next open.
    if (known) ::tcsetattr(line->writeFd, TCSANOW, &inForce);
    ::ioctl(line->writeFd, TIOCNXCL);
    closed_ = line;
    tv::Clock::Start(kDrainMs, false, [stuck = std::weak_ptr<Line>(line)] {
        if (const auto left = stuck.lock()) Signal(left->wakeWriter);
    });
    return kOk;
}

int CSerialPort::SetPort(int number) {
    if (!IsOpen()) {
        number_ = number;
        return kOk;
    }
    const bool reading = IsReading();
    Close();
    number_ = number;
    if (Open() == kOk && reading) StartReading();
    return kOk;
}

// The pattern of the four setters: store; on an open line apply, then keep what the line reads back as in force.
template <class T, class ReadBack>
int CSerialPort::ApplySetting(T& field, T value, T* applied, ReadBack readBack) {
    field = value;
    int result = kOk;
    if (IsOpen()) {
        result = ApplyLine();
        if (result != kOk) {
            Close();
        } else if (termios tio{}; LineInForce(tio)) {
            if (const std::optional<T> inForce = readBack(tio)) field = *inForce;
        }
    }
    if (applied) *applied = field;
    return result;
}

int CSerialPort::SetBaudRate(int value, int* applied) {
    return ApplySetting(baudRate_, value, applied, [](const termios& tio) { return SpeedOf(tio); });
}

int CSerialPort::SetParity(short value, short* applied) {
    return ApplySetting(parity_, value, applied, [](const termios& tio) { return std::optional(ParityOf(tio)); });
}

int CSerialPort::SetByteSize(short value, short* applied) {
    return ApplySetting(byteSize_, value, applied, [](const termios& tio) { return std::optional(ByteSizeOf(tio)); });
}

// The line cannot tell 1.5 stop bits from two, so 1.5 reads back as itself while the two-bit flag is set.
int CSerialPort::SetStopBits(short value, short* applied) {
    return ApplySetting(stopBits_, value, applied, [value](const termios& tio) {
        if ((tio.c_cflag & CSTOPB) == 0) return std::optional(static_cast<short>(kStopOne));
        return std::optional(static_cast<short>(value == kStopOneAndHalf ? kStopOneAndHalf : kStopTwo));
    });
}

void CSerialPort::StartReading() {
    if (!IsOpen() || reader_.Running()) return;
    reader_.Start([this, line = line_](std::stop_token stop) { Read(stop, line); });
}

// The reader: looks at the line every 20 ms on the clock and hands what has come over in pieces of at most 512
// bytes, in order. The pause follows the clock, so that a test that steps time sees each piece in the step in which
// the reader took it (a reader that blocked on the line would wake in real time, outside every step); it also
// gathers a burst into one piece where it fits. While 16 pieces wait for the owner it takes nothing more, so a peer
// that never pauses neither floods the owner nor keeps the reader from seeing a stop. A device that is gone ends it.
void CSerialPort::Read(std::stop_token stop, std::shared_ptr<Line> line) {
    const tv::WindowHandle owner = owner_;
    const std::weak_ptr<Delivery> delivery = delivery_;
    const std::shared_ptr<std::atomic<int>> inFlight = line->inFlight;
    char buffer[kPieceBytes];
    while (tv::Worker::Wait(stop, std::chrono::milliseconds(kGatherMs))) {
        if (inFlight->load() >= kPiecesInFlight) continue;
        pollfd fd = {line->readFd, POLLIN, 0};
        if (::poll(&fd, 1, 0) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fd.revents == 0) continue;
        if ((fd.revents & POLLIN) == 0) {
            line->lost = true;  // hung up or invalid without a byte to read
            return;
        }
        while (inFlight->load() < kPiecesInFlight && !stop.stop_requested()) {
            const ssize_t n = ::read(line->readFd, buffer, sizeof buffer);
            if (n > 0) {
                QByteArray piece(buffer, n);
                // The piece counts until its task is done with, run or dropped with a window that went.
                inFlight->fetch_add(1);
                std::shared_ptr<void> counted(nullptr, [inFlight](void*) { inFlight->fetch_sub(1); });
                tv::PostTask(owner, [delivery, counted, piece] {
                    if (auto target = delivery.lock(); target && target->sink) target->sink(piece);
                });
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // A terminal without a minimum count (as the line is set up) reads 0 once it is empty: that is the
            // end of the burst, unless the device also reported a hang-up.
            if (n == 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) break;
            line->lost = true;  // hung up or an I/O error: the device went away
            return;
        }
    }
}

int CSerialPort::Write(const QString& text) {
    return WriteRaw(tv::EncodeCp1251(QStringView(text).left(kPieceBytes)));
}

int CSerialPort::WriteBytes(std::span<const int> values) {
    QByteArray bytes;
    const std::size_t count = std::min<std::size_t>(values.size(), kPieceBytes);
    bytes.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        bytes.append(static_cast<char>(values[i] & 0xFF));
    return WriteRaw(std::move(bytes));
}

int CSerialPort::WriteRaw(QByteArray bytes) {
    if (!IsOpen() || bytes.isEmpty()) return kOk;
    const SerialTimeouts timeouts = timeouts_;
    writes_.Post([line = line_, bytes = std::move(bytes), timeouts](std::stop_token stop) {
        const std::uint64_t budget =
            std::uint64_t{timeouts.writeTotalMultiplier} * static_cast<std::uint64_t>(bytes.size()) +
            timeouts.writeTotalConstant;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget);
        std::stop_callback wake(stop, [&line] { Signal(line->wakeWriter); });
        qsizetype done = 0;
        while (done < bytes.size() && !stop.stop_requested()) {
            const ssize_t n =
                ::write(line->writeFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // the device went away
            int waitMs = -1;
            if (budget != 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return;
                waitMs = static_cast<int>(left.count());
            }
            pollfd fds[2] = {{line->writeFd, POLLOUT, 0}, {line->wakeWriter, POLLIN, 0}};
            tv::Worker::Idle();
            if (::poll(fds, 2, waitMs) <= 0 || fds[1].revents != 0) return;
        }
    });
    return kOk;
}
