// The ICMP echo: the checksum, requests and replies as bytes, and real pings to the loopback address.
#include "platform/net/ping.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace tv::net {
namespace {

TEST(PingChecksum, FollowsTheInternetChecksum) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t sum;
    };
    // Words are summed in the machine's own order, carries are folded in and the result is
    // inverted. On a little-endian machine the example adds 0100, 03F2, F5F4 and F7F6 to 1F2DC,
    // which folds to F2DD and inverts to 0D22. No bytes at all sum to zero, which inverts to FFFF.
    const Case cases[] = {
        {{0x00, 0x01}, 0xFEFF},
        {{0x01}, 0xFFFE},  // an odd last byte is added as it stands
        // The worked example of RFC 1071 (220D in network order), as a little-endian machine stores it.
        {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x0D22},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},  // carries fold back in
        {{}, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPing::Checksum(c.bytes), c.sum) << c.bytes.size();
}

// An IPv4 header of 20 bytes followed by an ICMP message.
std::vector<std::uint8_t> Datagram(std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence,
                                   std::size_t data = 4) {
    std::vector<std::uint8_t> packet(20 + 8 + data, 69);
    // 0x45 is version 4 with a header of five 32-bit words, so the ICMP message starts at byte 20.
    // The other header bytes keep the filler 69.
    packet[0] = 0x45;
    packet[20] = type;
    packet[21] = 0;
    // Identifier and sequence lie at bytes 4 and 6 of the ICMP message, high byte first.
    packet[24] = static_cast<std::uint8_t>(identifier >> 8);
    packet[25] = static_cast<std::uint8_t>(identifier);
    packet[26] = static_cast<std::uint8_t>(sequence >> 8);
    packet[27] = static_cast<std::uint8_t>(sequence);
    return packet;
}

TEST(PingRawSocket, BuildsAnEchoRequestWhoseChecksumAddsUp) {
    CPing ping;
    std::array<std::uint8_t, 40> buffer{};
    // The sequence comes before the identifier in the arguments but after it in the message:
    // 0x0102 lands in bytes 6 and 7, 0xABCD in bytes 4 and 5.
    ASSERT_TRUE(ping.BuildEchoRequest(buffer, 0x0102, 0xABCD));
    // Type 8 with code 0 is an echo request; the reply has type 0.
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[4], 0xAB);
    EXPECT_EQ(buffer[5], 0xCD);
    EXPECT_EQ(buffer[6], 0x01);
    EXPECT_EQ(buffer[7], 0x02);
    for (std::size_t i = 12; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 69) << i;
    EXPECT_EQ(CPing::Checksum(buffer), 0);  // a message with its checksum in place sums to zero
    // Eleven bytes end just before the filler, which starts at byte 12.
    std::array<std::uint8_t, 11> tooShort{};
    EXPECT_FALSE(ping.BuildEchoRequest(tooShort, 1, 1));
}

TEST(PingRawSocket, TellsTheAwaitedReplyFromOthersAndFromDamage) {
    CPing ping;
    const std::uint16_t self = CPing::Identifier();
    // The flag starts opposite to the value expected, so each check proves that the call has
    // written it.
    bool more = true;
    EXPECT_TRUE(ping.CheckEchoReply(Datagram(0, self, 7), 7, more));
    EXPECT_FALSE(more);

    more = false;
    // A foreign identifier is no failure: the call returns false, asks for more waiting and leaves
    // the last error alone.
    EXPECT_FALSE(ping.CheckEchoReply(Datagram(0, static_cast<std::uint16_t>(self + 1), 7), 7, more));
    EXPECT_TRUE(more);  // another process's: keep waiting
    EXPECT_EQ(ping.LastError(), kNoError);

    more = false;
    EXPECT_FALSE(ping.CheckEchoReply(Datagram(3, self, 7), 7, more));  // the awaited sequence as another type
    EXPECT_EQ(ping.LastError(), kUnexpectedNetError);

    // The first object already holds kUnexpectedNetError, which would hide whether the short
    // packet sets it, so a new one is used.
    CPing fresh;
    std::vector<std::uint8_t> shortPacket = Datagram(0, self, 7);
    // The IP header is whole, but the ICMP part has 11 bytes, one fewer than in the replies
    // accepted above.
    shortPacket.resize(20 + 11);
    EXPECT_FALSE(fresh.CheckEchoReply(shortPacket, 7, more));
    EXPECT_EQ(fresh.LastError(), kUnexpectedNetError);
}

TEST(PingRawSocket, DataChangedOnTheWayIsAnError) {
    std::vector<std::uint8_t> icmp(8 + 32, 69);
    EXPECT_EQ(CheckEchoData(icmp, 32), kNoError);
    // Byte 20 lies behind the 8 header bytes, so it is data byte 12 that no longer matches the
    // filler.
    icmp[20] = 70;
    EXPECT_EQ(CheckEchoData(icmp, 32), kUnexpectedNetError);
    EXPECT_EQ(CheckEchoData(std::vector<std::uint8_t>(8 + 31, 69), 32), kUnexpectedNetError);  // cut short
}

TEST(PingRawSocket, BindsToTheLoopbackAndRefusesAnUnknownName) {
    CPing ping;
    // Binding needs no ICMP rights, so a plain UDP socket lets this test run on any account.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ping.BindToHost(fd, QStringLiteral("127.0.0.1")));
    // Names under .invalid are reserved and do not resolve.
    EXPECT_FALSE(ping.BindToHost(fd, QStringLiteral("no-such-host.invalid")));
    ::close(fd);
}

class WithoutSockets final : public CPing {
public:
    // Gives the same state on machines that do allow ICMP sockets, so the failure can be tested
    // there too.
    WithoutSockets() { ForgetSockets(); }
};

TEST(Ping, FailsPlainlyWithoutAnIcmpSocket) {
    WithoutSockets ping;
    PingReply reply;
    EXPECT_FALSE(ping.Ping(QStringLiteral("127.0.0.1"), reply, 128, 2000, 32, 0, false));
    EXPECT_EQ(ping.LastError(), kCallNotImplemented);
}

TEST(Ping, AnUnknownHostIsNotReachable) {
    CPing ping;
    PingReply reply;
    EXPECT_FALSE(ping.Ping(QStringLiteral("no-such-host.invalid"), reply, 128, 500, 32, 0, false));
    std::uint32_t status = 0;
    // IsHostReachable returns 1 for a host that does not answer and 0 for one that does; the
    // status goes out through the pointer.
    EXPECT_EQ(IsHostReachable(QStringLiteral("no-such-host.invalid"), &status), 1);
    EXPECT_EQ(status, kPingFailedStatus);
}

TEST(Ping, TheLoopbackAnswers) {
    CPing ping;
    if (!ping.CanPing())
        GTEST_SKIP() << "this machine allows neither an ICMP datagram socket nor a raw socket to this process";
    PingReply reply;
    ASSERT_TRUE(ping.Ping(QStringLiteral("127.0.0.1"), reply, 128, 2000, 32, 0, false)) << ping.LastError();
    // The address is a number with 127 in its highest byte, not the byte order of the network.
    EXPECT_EQ(reply.address, 0x7F000001u);
    EXPECT_EQ(reply.status, 0u);
    ASSERT_TRUE(ping.Ping(QStringLiteral("localhost"), reply, 64, 2000, 0, 0, true)) << ping.LastError();
    // Starts at 1 so that the zero below must come from the call.
    std::uint32_t status = 1;
    EXPECT_EQ(IsHostReachable(QStringLiteral("127.0.0.1"), &status), 0);
    EXPECT_EQ(status, 0u);
}

}  // namespace
}  // namespace tv::net
