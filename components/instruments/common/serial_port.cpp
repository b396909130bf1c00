// The serial port: Qt Serial Port opens and sets up the line; a reader of our own and an ordered write queue move
// the bytes, since QSerialPort belongs to one thread and reads on that thread's event loop.
#include "components/instruments/common/serial_port.h"

#include "platform/files/cp1251.h"
#include "platform/files/settings.h"
#include "platform/window/post.h"

#include <QSerialPort>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr auto kSettingsKey = "Serial\\Ports";
// How often the reader looks at the line: a burst that comes within it arrives as one piece where it fits.
constexpr int kGatherMs = 20;

QSerialPort::Parity QtParity(short code) {
    switch (code) {
        case kParityOdd:
            return QSerialPort::OddParity;
        case kParityEven:
            return QSerialPort::EvenParity;
        case kParityMark:
            return QSerialPort::MarkParity;
        case kParitySpace:
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
    }
}

void Signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
}

}  // namespace

// The descriptors that the reader and the write jobs share; they outlive the port object's hold on them.
struct CSerialPort::Line {
    int readFd = -1;
    int writeFd = -1;  // QSerialPort's own descriptor, written to directly off its thread
    int wakeWriter = -1;
    std::atomic<bool> lost{false};

    ~Line() {
        if (readFd >= 0) ::close(readFd);
        if (wakeWriter >= 0) ::close(wakeWriter);
    }
};

// What a posted piece reaches; it goes with the port object, so a piece still in the post finds nothing.
struct CSerialPort::Delivery {
    Sink sink;
};

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    Close();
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
    line->writeFd = static_cast<int>(qport->handle());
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

// Applies the four settings to the open line. Mark and space parity and one and a half stop bits go through the
// terminal's own attributes: Qt Serial Port has no 1.5 stop bits on POSIX terminals and sets mark and space only
// where it was built with CMSPAR.
int CSerialPort::ApplyLine() {
    if (!qport_->setBaudRate(baudRate_) || !qport_->setDataBits(static_cast<QSerialPort::DataBits>(byteSize_)))
        return kSettingsRefused;
    const bool markOrSpace = parity_ == kParityMark || parity_ == kParitySpace;
    if (!markOrSpace && !qport_->setParity(QtParity(parity_))) return kSettingsRefused;
    if (stopBits_ != kStopOneAndHalf &&
        !qport_->setStopBits(stopBits_ == kStopTwo ? QSerialPort::TwoStop : QSerialPort::OneStop))
        return kSettingsRefused;
    if (!markOrSpace && stopBits_ != kStopOneAndHalf) return kOk;

    termios tio{};
    if (::tcgetattr(line_->writeFd, &tio) != 0) return kStateUnreadable;
    if (markOrSpace) {
        tio.c_cflag |= PARENB | CMSPAR;
        if (parity_ == kParityMark)
            tio.c_cflag |= PARODD;
        else
            tio.c_cflag &= ~PARODD;
    }
    // A UART sends 1.5 stop bits for the two-stop-bit flag on 5-bit characters; that is as near as termios goes.
    if (stopBits_ == kStopOneAndHalf) tio.c_cflag |= CSTOPB;
    return ::tcsetattr(line_->writeFd, TCSANOW, &tio) == 0 ? kOk : kSettingsRefused;
}

int CSerialPort::Close() {
    reader_.Stop();
    if (!IsOpen()) return kNotOpen;
    // Writes already queued go out (an "output off" among them) unless the line stays stuck past the drain time.
    auto drained = std::make_shared<std::promise<void>>();
    auto done = drained->get_future();
    writes_.Post([drained](std::stop_token) { drained->set_value(); });
    if (done.wait_for(std::chrono::milliseconds(kDrainMs)) != std::future_status::ready) Signal(line_->wakeWriter);
    writes_.Stop();
    qport_->close();
    qport_.reset();
    line_.reset();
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

namespace {

template <class T>
int ApplySetting(CSerialPort& port, T& field, T value, T* applied, const std::function<int()>& apply) {
    field = value;
    int result = CSerialPort::kOk;
    if (port.IsOpen()) {
        result = apply();
        if (result != CSerialPort::kOk) port.Close();
    }
    if (applied) *applied = field;
    return result;
}

}  // namespace

int CSerialPort::SetBaudRate(int value, int* applied) {
    return ApplySetting(*this, baudRate_, value, applied, [this] { return ApplyLine(); });
}

int CSerialPort::SetParity(short value, short* applied) {
    return ApplySetting(*this, parity_, value, applied, [this] { return ApplyLine(); });
}

int CSerialPort::SetByteSize(short value, short* applied) {
    return ApplySetting(*this, byteSize_, value, applied, [this] { return ApplyLine(); });
}

int CSerialPort::SetStopBits(short value, short* applied) {
    return ApplySetting(*this, stopBits_, value, applied, [this] { return ApplyLine(); });
}

void CSerialPort::StartReading() {
    if (!IsOpen() || reader_.Running()) return;
    reader_.Start([this, line = line_](std::stop_token stop) { Read(stop, line); });
}

// The reader: looks at the line every 20 ms on the clock and hands what has come over in pieces of at most 512
// bytes, in order. The pause follows the clock, so that a test that steps time sees each piece in the step in which
// the reader took it (a reader that blocked on the line would wake in real time, outside every step); it also
// gathers a burst into one piece where it fits. A device that is gone ends it.
void CSerialPort::Read(std::stop_token stop, std::shared_ptr<Line> line) {
    const tv::WindowHandle owner = owner_;
    const std::weak_ptr<Delivery> delivery = delivery_;
    char buffer[kPieceBytes];
    while (tv::Worker::Wait(stop, std::chrono::milliseconds(kGatherMs))) {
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
        for (;;) {
            const ssize_t n = ::read(line->readFd, buffer, sizeof buffer);
            if (n > 0) {
                QByteArray piece(buffer, n);
                tv::PostTask(owner, [delivery, piece] {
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

QString SerialDevicePath(int number) {
    const tv::Settings settings(QString::fromLatin1(kSettingsKey));
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(std::max(0, number - 1));
    const QString device = settings.Text(QStringLiteral("COM%1").arg(number), fallback).trimmed();
    if (device.isEmpty()) return fallback;
    return device.contains(u'/') ? device : QStringLiteral("/dev/") + device;
}

void SetSerialDevicePath(int number, const QString& device) {
    tv::Settings settings(QString::fromLatin1(kSettingsKey));
    const QString name = QStringLiteral("COM%1").arg(number);
    if (device.trimmed().isEmpty())
        settings.Remove(name);
    else
        settings.SetValue(name, device.trimmed());
    settings.Sync();
}
