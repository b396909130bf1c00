// ICMP echo over a datagram or raw socket.
#include "platform/net/ping.h"

#include "platform/window/worker.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <optional>
#include <vector>

namespace tv::net {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kFill = 69;  // 'E', every data byte of a request
constexpr std::size_t kHeaderSize = 8;

// Every request of the process gets its own sequence number, so that parallel pings over raw sockets, which all
// see every reply, never take another's answer.
std::atomic<std::uint16_t> nextSequence{1};

// Owns a descriptor and closes it at the end of the scope, which is what frees it on the early
// returns of PingLocked. It cannot be copied: two owners would close the same number twice, the
// second time perhaps a descriptor opened elsewhere since.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

bool CanOpen(int type) {
    Socket probe(::socket(AF_INET, type, IPPROTO_ICMP));
    return probe.Fd() >= 0;
}

// The address comes back in network byte order. An empty host gives the wildcard address, which
// suits BindToHost; PingLocked turns an empty host away before calling this. A dotted address is
// taken without a query, and of a name's several addresses the first one is used.
std::optional<in_addr> Resolve(const QString& host) {
    const QByteArray name = host.toLocal8Bit();
    in_addr address{};
    if (name.isEmpty()) {
        address.s_addr = htonl(INADDR_ANY);
        return address;
    }
    if (::inet_pton(AF_INET, name.constData(), &address) == 1) return address;
    // Names under the reserved top-level domain "invalid" never resolve (RFC 6761): no query is sent for them.
    const QString lower = host.trimmed().toLower();
    if (lower == u"invalid" || lower.endsWith(u".invalid") || lower.endsWith(u".invalid.")) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void Write16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

void WriteHeader(std::span<std::uint8_t> packet, std::uint16_t sequence, std::uint16_t identifier) {
    packet[0] = kEchoRequest;
    packet[1] = 0;
    Write16(packet, 2, 0);
    Write16(packet, 4, identifier);
    Write16(packet, 6, sequence);
}

// The checksum field must be zero while the sum is taken, and this must run last, after the other
// bytes are set. Unlike in Write16 the low byte goes first, because Checksum adds its words low
// byte first.
void WriteChecksum(std::span<std::uint8_t> packet) {
    Write16(packet, 2, 0);
    const std::uint16_t sum = CPing::Checksum(packet);
    packet[2] = static_cast<std::uint8_t>(sum);
    packet[3] = static_cast<std::uint8_t>(sum >> 8);
}

}  // namespace

CPing::CPing() {
    if (CanOpen(SOCK_DGRAM))
        kind_ = SocketKind::Datagram;
    else if (CanOpen(SOCK_RAW))
        kind_ = SocketKind::Raw;
}

std::uint16_t CPing::Identifier() {
    return static_cast<std::uint16_t>(::getpid() & 0xFFFF);
}

// Carries above 16 bits are folded back in until none is left, and an odd last byte counts as the
// low byte of a word. Example: 08 00 00 00 00 01 00 01 adds up to 0x0208, whose complement 0xFDF7
// is stored as F7 FD.
std::uint16_t CPing::Checksum(std::span<const std::uint8_t> data) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    // Words are taken as this machine reads them (low byte first), and the result is stored the same way.
    for (; i + 1 < data.size(); i += 2)
        sum += static_cast<std::uint32_t>(data[i] | (data[i + 1] << 8));
    if (i < data.size()) sum += data[i];
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

bool CPing::BindToHost(int socket, const QString& host) {
    const auto address = Resolve(host);
    if (!address) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = *address;
    local.sin_port = 0;
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool CPing::BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence, std::uint16_t identifier) {
    if (buffer.size() < kHeaderSize + 4) return false;
    WriteHeader(buffer, sequence, identifier);
    const auto ticks = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // The ticks go in low byte first. PingLocked does not use this builder: it fills these four
    // bytes with kFill too, because CheckEchoData accepts no other value.
    for (int b = 0; b < 4; ++b)
        buffer[kHeaderSize + b] = static_cast<std::uint8_t>(ticks >> (8 * b));
    for (std::size_t i = kHeaderSize + 4; i < buffer.size(); ++i)
        buffer[i] = kFill;
    WriteChecksum(buffer);
    return true;
}

// On the two error paths `more` keeps the value the caller gave it, so it has to be initialised
// before the call.
bool CPing::CheckEchoReply(std::span<const std::uint8_t> packet, std::uint16_t sequence, bool& more) {
    // The low four bits of an IPv4 packet's first byte give the header length in 32-bit words:
    // 0x45 means 5 * 4 = 20 bytes. The 12 bytes asked for after it are the ICMP header and the
    // four tick bytes of BuildEchoRequest, so such a packet has at least 32.
    const std::size_t headerLength = packet.empty() ? 0 : static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (packet.empty() || packet.size() < headerLength + 12) {
        lastError_ = kUnexpectedNetError;
        return false;
    }
    const auto icmp = packet.subspan(headerLength);
    if (Read16(icmp, 4) != Identifier()) {
        more = true;
        return false;
    }
    if (Read16(icmp, 6) == sequence) {
        if (icmp[0] == kEchoReply) {
            more = false;
            return true;
        }
        lastError_ = kUnexpectedNetError;
        return false;
    }
    more = true;
    return false;
}

// Only the length and the fill bytes are compared here. Type, identifier and sequence are up to
// the caller, and PingLocked sorts packets by them before it calls this.
std::uint32_t CheckEchoData(std::span<const std::uint8_t> icmp, std::uint32_t size) {
    if (icmp.size() != kHeaderSize + size) return kUnexpectedNetError;
    for (std::size_t i = kHeaderSize; i < icmp.size(); ++i)
        if (icmp[i] != kFill) return kUnexpectedNetError;
    return kNoError;
}

bool CPing::Ping(const QString& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs, std::uint32_t size,
                 std::uint8_t tos, bool dontFragment, std::stop_token stop) {
    // One ping at a time per object: a second caller waits for the whole of the first, and its own
    // time-out starts only when its request goes out. Neither this wait nor the name lookup is cut
    // short by `stop`.
    const std::lock_guard hold(lock_);
    try {
        return PingLocked(host, reply, ttl, timeoutMs, size, tos, dontFragment, std::move(stop));
    } catch (const std::bad_alloc&) {
        lastError_ = kOutOfMemory;
        return false;
    }
}

bool CPing::PingLocked(const QString& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs,
                       std::uint32_t size, std::uint8_t tos, bool dontFragment, std::stop_token stop) {
    if (kind_ == SocketKind::None) {
        lastError_ = kCallNotImplemented;
        return false;
    }
    const auto target = host.isEmpty() ? std::nullopt : Resolve(host);
    if (!target) {
        lastError_ = kHostNotFound;
        return false;
    }
    const bool raw = kind_ == SocketKind::Raw;
    Socket socket(::socket(AF_INET, raw ? SOCK_RAW : SOCK_DGRAM, IPPROTO_ICMP));
    if (socket.Fd() < 0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
    }
    const int ttlValue = ttl;
    const int tosValue = tos;
    // DO sets the don't-fragment bit and makes the kernel refuse a request larger than the path
    // allows; DONT lets the request be split.
    const int fragment = dontFragment ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_TTL, &ttlValue, sizeof ttlValue);
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_TOS, &tosValue, sizeof tosValue);
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_MTU_DISCOVER, &fragment, sizeof fragment);

    const std::uint16_t sequence = nextSequence.fetch_add(1);
    // On a datagram socket the kernel puts its own identifier into the header and recomputes the
    // checksum; on a raw socket the packet goes out as built here.
    std::vector<std::uint8_t> request(kHeaderSize + size, kFill);
    WriteHeader(request, sequence, Identifier());
    WriteChecksum(request);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = *target;
    const auto start = std::chrono::steady_clock::now();
    if (::sendto(socket.Fd(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) <
        0) {
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
    }

    // A stop wakes the wait through its own descriptor.
    Socket woken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Declared after `woken`, so it is destroyed first: its destructor waits for a callback
    // running in another thread, and only then is the descriptor closed. If a stop was requested
    // earlier, the callback runs right here.
    const std::stop_callback wake(stop, [fd = woken.Fd()] {
        if (fd >= 0) ::eventfd_write(fd, 1);
    });
    // Larger than the largest IPv4 packet of 65,535 bytes, so no answer is cut off.
    std::vector<std::uint8_t> packet(65536);
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Worked out anew on each turn, so that packets meant for others cannot stretch the wait:
        // with a time-out of 2000 and 1500 ms gone, poll gets 500.
        const auto left = static_cast<std::int64_t>(timeoutMs) - elapsed;
        pollfd wait[2]{{socket.Fd(), POLLIN, 0}, {woken.Fd(), POLLIN, 0}};
        if (left <= 0 || stop.stop_requested()) {
            lastError_ = kTimedOut;
            return false;
        }
        // The answer comes in real time: a stepped clock goes on without this thread while it waits for it.
        Worker::Idle();
        // A stop wins over an answer that arrives at the same moment.
        if (::poll(wait, 2, static_cast<int>(left)) <= 0 || (wait[1].revents & POLLIN) != 0) {
            lastError_ = kTimedOut;
            return false;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(socket.Fd(), packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0) continue;
        std::span<const std::uint8_t> icmp(packet.data(), static_cast<std::size_t>(got));
        if (raw) {
            // A raw socket also sees the requests that leave this host, the own one on loopback included.
            const std::size_t headerLength = static_cast<std::size_t>(icmp[0] & 0x0F) * 4;
            if (icmp.size() < headerLength + kHeaderSize) continue;
            icmp = icmp.subspan(headerLength);
            // Requests and the replies to others are passed over and the wait goes on; once
            // identifier and sequence match, any type but a reply ends the ping.
            if (icmp[0] == kEchoRequest || Read16(icmp, 4) != Identifier() || Read16(icmp, 6) != sequence) continue;
            if (icmp[0] != kEchoReply) {
                lastError_ = kUnexpectedNetError;
                return false;
            }
        } else if (icmp.size() < kHeaderSize || icmp[0] != kEchoReply || Read16(icmp, 6) != sequence) {
            // The kernel gives a datagram socket only the replies to its own identifier.
            continue;
        }
        if (CheckEchoData(icmp, size) != kNoError) {
            lastError_ = kUnexpectedNetError;
            return false;
        }
        reply.address = ntohl(from.sin_addr.s_addr);
        reply.echoTime = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        reply.status = 0;
        lastError_ = kNoError;
        return true;
    }
}

int IsHostReachable(const QString& host, std::uint32_t* status) {
    CPing ping;
    PingReply reply;
    // A reply that Ping left untouched has status 0, which means success, so a failure must be
    // written in here or the host would count as reachable.
    if (!ping.Ping(host, reply, 128, 2000, 32, 0, false)) reply.status = kPingFailedStatus;
    if (status != nullptr) *status = reply.status;
    return reply.status == 0 ? 0 : 1;
}

}  // namespace tv::net
