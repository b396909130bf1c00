// TCP exchange: carries float arrays from one running project to another. The sending side connects to the
// receiving computer and sends one frame, a snapshot of its input array, on every pulse; the receiving side listens
// on every interface, accepts one peer and turns every frame that arrives into an array on its output.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/network/JovEthernet/frame.h"
#include "platform/window/post.h"
#include "platform/window/work_queue.h"
#include "platform/window/worker.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace jov::network {
namespace {

// The exchange's traces, off unless asked for (QT_LOGGING_RULES="talvane.network.tcp.debug=true").
Q_LOGGING_CATEGORY(lcExchange, "talvane.network.tcp", QtInfoMsg)

// Both connections set these, so that each frame leaves at once.
void SetStreamOptions(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A socket descriptor that closes itself.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

// Whether `fd` became ready for `events` by the next pass; the waits between passes follow the clock.
constexpr tv::Clock::Ms kPassMs = 1;
bool Ready(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

class CJovEthernetCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovEthernetCtrl>& m) {
        using C = CJovEthernetCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "IPAddress", "Адрес принимающего компьютера", &C::GetAddress, &C::SetAddress);
        m.Property(2, "Port", "Порт принимающего компьютера", &C::GetPort, &C::SetPort);
        m.Property(3, "RecievePort", "Порт прослушивания", &C::GetReceivePort, &C::SetReceivePort);
        m.Property(4, "Sender", "Подключаться для отправки данных", &C::GetSender, &C::SetSender);
        m.Property(5, "Reciever", "Прослушивать порт для получения данных", &C::GetReceiver, &C::SetReceiver);
    }

    ~CJovEthernetCtrl() override {
        connector_.Stop();
        listener_.Stop();
    }

    QString GetAddress() const { return address_; }
    void SetAddress(QString text) {
        address_ = std::move(text);
        qCDebug(lcExchange).noquote() << QStringLiteral("IP address set to %1").arg(address_);
        SetModifiedFlag();
    }
    std::int32_t GetPort() const { return port_; }
    void SetPort(std::int32_t port) {
        port_ = port;
        qCDebug(lcExchange).noquote() << QStringLiteral("Sending port set to %1").arg(port);
        SetModifiedFlag();
    }
    std::int32_t GetReceivePort() const { return receivePort_; }
    void SetReceivePort(std::int32_t port) {
        receivePort_ = port;
        qCDebug(lcExchange).noquote() << QStringLiteral("Recieving port set to %1").arg(port);
        SetModifiedFlag();
    }
    tv::VBool GetSender() const { return tv::VBool(sender_); }
    void SetSender(tv::VBool v) {
        sender_ = v.raw != 0;
        SetModifiedFlag();
    }
    tv::VBool GetReceiver() const { return tv::VBool(receiver_); }
    void SetReceiver(tv::VBool v) {
        receiver_ = v.raw != 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kPacket = 1, kPulse, kReceived, kConnect, kSending, kListening, kListen };
    static constexpr tv::Message kPacketArrived = tv::UserMessage(1);
    static constexpr tv::Message kSpare = tv::UserMessage(2);
    static constexpr tv::Message kSenderState = tv::UserMessage(3);
    static constexpr tv::Message kReceiverState = tv::UserMessage(4);
    static constexpr std::size_t kSendCapacity = 50000;    // values of the send buffer
    static constexpr std::int32_t kHostCapacity = 500000;  // floats of the host buffer
    static constexpr tv::Clock::Ms kSendStallMs = 1000;    // a send that makes no progress this long fails
    // Bytes that may wait for a slow peer: a few full frames; a peer further behind counts as one that stopped.
    static constexpr qsizetype kMaxUnsent = 16 * (8 + 4 * static_cast<qsizetype>(kSendCapacity));
    static constexpr std::uint32_t kFlushTimer = 1;
    static constexpr tv::Clock::Ms kFlushMs = 1;
    static constexpr std::size_t kReadChunk = 1 << 20;
    // Payload bytes handed over and not yet taken by the window, beyond which the receiver reads no more.
    static constexpr qsizetype kMaxBacklog = qsizetype{8} * kMaxPayload;
    // The state message of the window itself (a failed send, a stop), not of a connection attempt.
    static constexpr std::int64_t kSenderLost = -1;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Локальная сеть"));
        SetQueOnRun(2);
        AddPin(Input(kPacket, PinType::IN_PARRAY, "Посылка", "Входной массив отправляемых байт")
                   .At(0, 0.2f)
                   .Kind(kind::kFloatArray)
                   .Flags(false, false));
        AddPin(
            Input(kPulse, PinType::IN_BOOL, "Импульс", "Сигнал для отправки пакета").At(0, 0.4f).Flags(false, false));
        AddPin(Output(kReceived, PinType::OUT_PARRAY, "Приёмка", "Выходной массив принимаемых байт")
                   .At(1, 0.25f)
                   .Kind(kind::kFloatArray));
        AddPin(
            Input(kConnect, PinType::IN_BOOL, "Соеднить", "Сигнал для соединения/отсоединения с удалённым компьютером")
                .At(0, 0.6f)
                .Flags(false, false));
        AddPin(Output(kSending, PinType::OUT_BOOL, "Отправляет", "Состояние порта отправляющего пакеты").At(1, 0.5f));
        AddPin(Output(kListening, PinType::OUT_BOOL, "Слушает", "Состояние порта принимающего пакеты").At(1, 0.75f));
        AddPin(Input(kListen, PinType::IN_BOOL, "Слушать", "Сигнал для включения/выключения прослушивания")
                   .At(0, 0.8f)
                   .Flags(false, false));
        AddPropertyManagerPin();
        RequestHostBuffer(*this, jov::event::kGetFloatBuffer, kHostCapacity, hostBuffer_);
    }

    void OnClose() override {
        StopSender();
        StopReceiver();
        CJovBasicOle::OnClose();
    }

    // The newest array is the next packet's content; longer arrays are cut to the send buffer.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kPacket) {
            const std::span<const float> values = in.array.Floats();
            const auto count =
                std::min<std::size_t>({static_cast<std::size_t>(std::max(in.count, 0)), values.size(), kSendCapacity});
            sendBuffer_.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
        }
        CJovBasicOle::RefreshData2(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        const bool one = in.kind == kind::kInteger && in.bits == 1;
        const bool zero = in.kind == kind::kInteger && in.bits == 0;
        if (in.pin == kPulse && one) SendPacket();
        if (in.pin == kConnect && RunFlag() && one) StartSender();
        if (in.pin == kConnect && RunFlag() && zero) StopSender();
        if (in.pin == kListen && RunFlag() && one) StartReceiver();
        if (in.pin == kListen && RunFlag() && zero) StopReceiver();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            StartSender();
            StartReceiver();
        } else {
            StopSender();
            StopReceiver();
        }
    }

    // --- Sending ---

    // One attempt at a time; the connection is made on a worker and handed over by the state message.
    void StartSender() {
        if (senderConnected_ || connecting_ || !sender_) return;
        connecting_ = true;
        const tv::WindowHandle window = Handle();
        const QByteArray address = address_.toLatin1();
        const auto port = static_cast<std::uint16_t>(port_);
        const std::int64_t attempt = senderAttempt_;
        connector_.Post([this, window, address, port, attempt](std::stop_token stop) {
            Socket made = Connect(address, port, stop);
            if (stop.stop_requested()) return;
            const bool ok = made.Valid();
            {
                std::lock_guard guard(handOver_);
                pendingSender_ = std::move(made);
            }
            tv::PostMessage(window, kSenderState, ok ? 1 : 0, attempt);
        });
    }

    static Socket Connect(const QByteArray& address, std::uint16_t port, std::stop_token stop) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (address.isEmpty() || ::inet_aton(address.constData(), &to.sin_addr) == 0) return {};
        Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!s.Valid()) return {};
        SetStreamOptions(s.Get());
        if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
            return {};
        while (!stop.stop_requested()) {
            pollfd p{s.Get(), POLLOUT, 0};
            if (::poll(&p, 1, 0) > 0) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
                return error == 0 ? std::move(s) : Socket();
            }
            tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs));
        }
        return {};
    }

    void OnSenderState(bool connected, std::int64_t attempt) {
        if (attempt == kSenderLost) {
            connected = false;
        } else {
            if (attempt != senderAttempt_) return;  // of an attempt that was stopped
            connecting_ = false;
        }
        if (connected) {
            unsent_.clear();
            StopFlushing();
            std::lock_guard guard(handOver_);
            senderSocket_ = std::move(pendingSender_);
        }
        senderConnected_ = connected && senderSocket_.Valid();
        qCDebug(lcExchange).noquote() << (senderConnected_ ? QStringLiteral("Соединение с %1:%2 установлено ... ")
                                                           : QStringLiteral("Соединение с %1:%2 не установлено ... "))
                                             .arg(address_)
                                             .arg(port_);
        SendValue(kSending, HelpString(), senderConnected_ ? 1 : 0, kind::kInteger);
    }

    void StopSender() {
        if (connecting_) {
            connector_.Stop();  // the attempt ends and is joined before anything it used goes
            connecting_ = false;
            ++senderAttempt_;
            std::lock_guard guard(handOver_);
            pendingSender_.Close();  // connected just before the stop: the peer must not be kept waiting
        }
        if (!senderConnected_) return;
        unsent_.clear();
        StopFlushing();
        senderSocket_.Close();
        senderConnected_ = false;
        qCDebug(lcExchange).noquote() << QStringLiteral("Посылающий порт отключается ...");
        tv::PostMessage(Handle(), kSenderState, 0, kSenderLost);
        sendBuffer_.clear();
    }

    // The frame goes out without waiting: what the socket does not take now is sent by the flush timer, on the
    // clock, so the window thread never waits for a slow peer.
    void SendPacket() {
        const QByteArray frame = EncodeFrame(sendBuffer_);
        if (!senderSocket_.Valid() || unsent_.size() + frame.size() > kMaxUnsent) {
            SenderLost();
            return;
        }
        if (unsent_.isEmpty()) lastProgress_ = tv::Clock::Now();
        unsent_ += frame;
        qCDebug(lcExchange).noquote() << QStringLiteral("Отправлены данные размером %1 байт").arg(frame.size() - 4);
        Flush();
    }

    // Sends what the socket takes; fails on a send error or when nothing went out for kSendStallMs (a peer that
    // stopped reading).
    void Flush() {
        while (!unsent_.isEmpty()) {
            const ssize_t n = ::send(senderSocket_.Get(), unsent_.constData(), static_cast<std::size_t>(unsent_.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                unsent_.remove(0, n);
                lastProgress_ = tv::Clock::Now();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                SenderLost();
                return;
            }
            if (tv::Clock::Now() - lastProgress_ >= kSendStallMs) {
                SenderLost();
                return;
            }
            if (!flushing_) {
                flushing_ = true;
                SetTimer(kFlushTimer, kFlushMs);
            }
            return;
        }
        StopFlushing();
    }

    void StopFlushing() {
        if (flushing_) KillTimer(kFlushTimer);
        flushing_ = false;
    }

    void SenderLost() {
        unsent_.clear();
        StopFlushing();
        senderSocket_.Close();
        senderConnected_ = false;
        tv::PostMessage(Handle(), kSenderState, 0, kSenderLost);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kFlushTimer) {
            Flush();
            return;
        }
        CJovBasicOle::OnTimer(id);
    }

    // --- Receiving ---

    void StartReceiver() {
        if (receiverActive_ || !receiver_) return;
        const std::int64_t reception = ++reception_;
        Socket listening = BindListening(static_cast<std::uint16_t>(receivePort_));
        if (listening.Valid()) {
            qCDebug(lcExchange).noquote()
                << QStringLiteral("Принимающий порт прислушивается к порту %1").arg(receivePort_);
            receiverActive_ = true;
        }
        const tv::WindowHandle window = Handle();
        listener_.Post([this, window, reception, socket = std::make_shared<Socket>(std::move(listening))](
                           std::stop_token stop) { Listen(std::move(*socket), window, reception, stop); });
    }

    static Socket BindListening(std::uint16_t port) {
        Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!s.Valid()) return {};
        const int on = 1;
        ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return {};
        if (::listen(s.Get(), 1) != 0) return {};
        ::fcntl(s.Get(), F_SETFL, ::fcntl(s.Get(), F_GETFL) | O_NONBLOCK);
        return s;
    }

    // On the listener's worker: one peer, then its frames until it closes, the stream breaks or a stop comes.
    void Listen(Socket listening, tv::WindowHandle window, std::int64_t reception, std::stop_token stop) {
        Socket peer;
        while (listening.Valid() && !stop.stop_requested()) {
            if (Ready(listening.Get(), POLLIN)) {
                peer = Socket(::accept4(listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (peer.Valid()) break;
            }
            tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs));
        }
        listening.Close();  // nobody else is accepted
        if (peer.Valid()) {
            SetStreamOptions(peer.Get());
            qCDebug(lcExchange).noquote() << QStringLiteral("Принимающий порт слушает ...");
            tv::PostMessage(window, kReceiverState, 1, reception);
            FrameReader reader;
            std::vector<char> chunk(kReadChunk);
            bool open = true;
            while (open && !stop.stop_requested()) {
                // The window has not taken what came so far: the peer waits, as TCP makes it.
                if (Backlog() >= kMaxBacklog) {
                    tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs));
                    continue;
                }
                if (!Ready(peer.Get(), POLLIN)) {
                    tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs));
                    continue;
                }
                const ssize_t n = ::recv(peer.Get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                std::vector<QByteArray> payloads;
                open = n > 0 && reader.Feed({chunk.data(), static_cast<std::size_t>(n)}, payloads);
                if (payloads.empty()) continue;
                std::lock_guard guard(handOver_);
                for (QByteArray& p : payloads) {
                    backlog_ += p.size();
                    received_.push_back({reception, std::move(p)});
                    tv::PostMessage(window, kPacketArrived, 0, reception);
                }
            }
        }
        if (stop.stop_requested()) return;
        qCDebug(lcExchange).noquote() << QStringLiteral("Принимающий порт завершает прослушивание ...");
        tv::PostMessage(window, kReceiverState, 0, reception);
    }

    // The packets are taken off the list first, so that a receiver that stops this reception meanwhile finds it free.
    void OnPacketReceived() {
        std::deque<Received> packets;
        {
            std::lock_guard guard(handOver_);
            packets.swap(received_);
            backlog_ = 0;
        }
        const tv::WindowHandle own = Handle();
        for (const Received& r : packets) {
            if (!receiverActive_ || r.reception != reception_) return;  // a receiver stopped the reception
            if (r.payload.size() % 4 != 0) continue;
            const auto count = static_cast<std::int32_t>(r.payload.size() / 4);
            tv::ArrayView out = hostBuffer_;
            if (out.Floats().size() < static_cast<std::size_t>(count))
                out = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
            const std::span<float> floats = out.WritableFloats();
            for (std::int32_t i = 0; i < count; ++i)
                floats[static_cast<std::size_t>(i)] = std::bit_cast<float>(
                    qFromLittleEndian<std::uint32_t>(r.payload.constData() + 4 * static_cast<qsizetype>(i)));
            SendArray(kReceived, HelpString(), out, count, kind::kFloatArray);
            if (!tv::IsWindow(own)) return;  // a receiver closed this component
        }
    }

    void OnReceiverState(bool accepted, std::int64_t reception) {
        if (reception != reception_) return;  // of an earlier reception
        if (accepted) {
            receiverActive_ = true;
            SendValue(kListening, HelpString(), 1, kind::kInteger);
            qCDebug(lcExchange).noquote() << QStringLiteral("Порт %1 открыт для прослушивания ... ").arg(receivePort_);
            return;
        }
        StopReceiver();
        SendValue(kListening, HelpString(), 0, kind::kInteger);
        qCDebug(lcExchange).noquote() << QStringLiteral("Порт %1 закрыт для прослушивания ... ").arg(receivePort_);
    }

    void StopReceiver() {
        if (!receiverActive_) return;
        listener_.Stop();  // cancelled and joined: its sockets close with it
        receiverActive_ = false;
        qCDebug(lcExchange).noquote() << QStringLiteral("Принимающий порт отключается ...");
        tv::PostMessage(Handle(), kReceiverState, 0, reception_);
        std::lock_guard guard(handOver_);
        received_.clear();
        backlog_ = 0;
    }

    qsizetype Backlog() {
        std::lock_guard guard(handOver_);
        return backlog_;
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case kPacketArrived:
                OnPacketReceived();
                return 0;
            case kSpare:
                return 0;
            case kSenderState:
                OnSenderState(wParam != 0, lParam);
                return 0;
            case kReceiverState:
                OnReceiverState(wParam != 0, lParam);
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Номер принимающего порта на принимающем компьютере"), port_, 0);
            px.Exchange(QStringLiteral("Номер порта прослушивания"), receivePort_, 0);
            px.Exchange(QStringLiteral("Выполнять подключение к удалённому компьюетру для отправки данных"), sender_,
                        false);
            px.Exchange(QStringLiteral("Прослушивать порт для получения данных"), receiver_, false);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    struct Received {
        std::int64_t reception = 0;
        QByteArray payload;
    };

    QString address_;
    std::int32_t port_ = 0;
    std::int32_t receivePort_ = 0;
    bool sender_ = false;
    bool receiver_ = false;
    std::vector<float> sendBuffer_;
    tv::ArrayView hostBuffer_;

    bool connecting_ = false;
    bool senderConnected_ = false;
    std::int64_t senderAttempt_ = 0;
    Socket senderSocket_;
    QByteArray unsent_;  // the frames' bytes that the socket has not taken yet
    tv::Clock::Ms lastProgress_ = 0;
    bool flushing_ = false;
    bool receiverActive_ = false;
    std::int64_t reception_ = 0;  // the current reception; messages of earlier ones are passed over

    std::mutex handOver_;  // the connected socket and the received packets, between the workers and the window
    Socket pendingSender_;
    std::deque<Received> received_;
    qsizetype backlog_ = 0;  // the payload bytes in received_

    tv::WorkQueue connector_;  // last: joined before everything their jobs touch
    tv::WorkQueue listener_;
};

}  // namespace jov::network

JOV_COMPONENT(jov::network::CJovEthernetCtrl,
              {.progId = "JOV.Ethernet.1",
               .name = "Локальная сеть",
               .group = jov::Group::Network,
               .icon = "⇅",
               .help = "Передаёт массивы чисел между проектами по сети TCP, каждый кадром из маркера 0x89ABCDEF, "
                       "длины данных в байтах (целое со знаком) и чисел float, все поля по 4 байта младшим байтом "
                       "вперёд, без ответа"})
