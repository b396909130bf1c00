// One ICMP echo to a host, to tell whether it can be reached. The echo goes out through an ICMP datagram socket where
// the system allows unprivileged pings, else through a raw socket; where neither may be opened every ping fails
// with kCallNotImplemented. The raw-socket steps (binding, building a request, checking a reply, the checksum) are
// public, so that other tools of the program can speak ICMP over a socket of their own.
#pragma once

#include <QString>

#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>

namespace tv::net {

// The error numbers that a failed ping leaves in LastError().
enum PingError : std::uint32_t {
    kNoError = 0,
    kOutOfMemory = 14,
    kUnexpectedNetError = 59,
    kCallNotImplemented = 120,
    kHostNotFound = 11001,
    kTimedOut = 11010,
};

// The status that IsHostReachable gives a ping that failed outright.
inline constexpr std::uint32_t kPingFailedStatus = 11011;

struct PingReply {
    std::uint32_t address = 0;   // IPv4 address of the answering host, in host byte order
    std::uint32_t echoTime = 0;  // milliseconds
    std::uint32_t status = 0;    // 0 = success
};

class CPing {
public:
    // Finds out which kind of ICMP socket this process may open.
    CPing();
    virtual ~CPing() = default;
    CPing(const CPing&) = delete;
    CPing& operator=(const CPing&) = delete;

    // Sends one echo of `size` data bytes to a host (a name or a dotted address) and waits up to `timeoutMs` for
    // it. True only when exactly one valid answer came; then the reply holds its address, time and status. A stop
    // requested through `stop` ends the wait at once, as a time-out.
    bool Ping(const QString& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs, std::uint32_t size,
              std::uint8_t tos, bool dontFragment, std::stop_token stop = {});
    // The error of the last failed ping.
    std::uint32_t LastError() const { return lastError_; }
    // Whether any kind of ICMP socket can be opened here.
    bool CanPing() const { return kind_ != SocketKind::None; }

    // Binds a socket to the IPv4 address of the host (any address when the host is empty), port 0.
    virtual bool BindToHost(int socket, const QString& host);
    // An echo request of `buffer.size()` bytes: type 8, code 0, identifier, sequence, a tick count in the four bytes
    // after the header, bytes 69 up to the end, and the checksum over all of it. False when the buffer is too
    // short for the header and the tick count.
    virtual bool BuildEchoRequest(std::span<std::uint8_t> buffer, std::uint16_t sequence, std::uint16_t identifier);
    // An IP datagram read from a raw socket: true when it is the echo reply to `sequence` of this process, which
    // clears `more`. A packet of another process answers false with `more` set; a short packet, or the awaited
    // sequence with another type, sets kUnexpectedNetError and answers false.
    virtual bool CheckEchoReply(std::span<const std::uint8_t> packet, std::uint16_t sequence, bool& more);
    // The Internet checksum of RFC 1071.
    static std::uint16_t Checksum(std::span<const std::uint8_t> data);

    // The identifier that this process's requests carry: the low 16 bits of its process id.
    static std::uint16_t Identifier();

protected:
    enum class SocketKind { None, Datagram, Raw };
    // For tests of a system without ICMP.
    void ForgetSockets() { kind_ = SocketKind::None; }

private:
    bool PingLocked(const QString& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs,
                    std::uint32_t size, std::uint8_t tos, bool dontFragment, std::stop_token stop);

    std::mutex lock_;
    SocketKind kind_ = SocketKind::None;
    std::uint32_t lastError_ = kNoError;
    std::uint16_t sequence_ = 0;
};

// Whether a host answers a ping with ttl 128, a time-out of 2000 ms and 32 data bytes: 0 when it does, 1 otherwise.
// The status of the reply (kPingFailedStatus when the ping failed outright) goes to `status` when asked for.
int IsHostReachable(const QString& host, std::uint32_t* status = nullptr);

// Checks the ICMP part of an echo reply (no IP header): type 0, this identifier and sequence, and `size` data bytes
// that are all 69. Answers kNoError, or kUnexpectedNetError when the data differ from what was sent.
std::uint32_t CheckEchoData(std::span<const std::uint8_t> icmp, std::uint32_t size);

}  // namespace tv::net
