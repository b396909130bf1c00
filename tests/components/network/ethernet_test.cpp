// The TCP exchange: its frames alone, then two components and raw peers on the loopback address.
#include "components/network/JovEthernet/frame.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"
#include "tests/support/child_program.h"
#include "tests/support/free_port.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace network_test {
namespace {

using jov::network::EncodeFrame;
using jov::network::FrameReader;

QByteArray Header(std::uint32_t tag, std::int32_t length) {
    QByteArray h(8, Qt::Uninitialized);
    qToLittleEndian(tag, h.data());
    qToLittleEndian(length, h.data() + 4);
    return h;
}

TEST(Frame, IsTagLengthAndTheFloatsBits) {
    const std::vector<float> values{1.0f, -2.5f};
    const QByteArray frame = EncodeFrame(values);
    ASSERT_EQ(frame.size(), 8 + 8);
    EXPECT_EQ(frame.left(8), Header(0x89ABCDEF, 8));
    EXPECT_EQ(frame.mid(8, 4), QByteArray::fromHex("0000803f"));  // 1.0f, little-endian
    EXPECT_EQ(frame.mid(12, 4), QByteArray::fromHex("000020c0"));
    EXPECT_EQ(EncodeFrame({}), Header(0x89ABCDEF, 0));
}

TEST(Frame, ReaderDeliversWholePayloadsHoweverTheBytesCome) {
    const QByteArray a = EncodeFrame(std::vector<float>{1, 2, 3});
    const QByteArray b = EncodeFrame(std::vector<float>{4});
    QByteArray odd = Header(0x89ABCDEF, 6) + QByteArray(6, 'x');  // delivered whole; the component drops it
    QByteArray stream = a + EncodeFrame({}) + odd + b;
    for (int i = 0; i < 1000; ++i)
        stream += EncodeFrame({});  // empty frames take no room
    stream += a;

    // One byte at a time, and all at once: the same payloads in order.
    for (const qsizetype step : {qsizetype{1}, stream.size()}) {
        FrameReader reader;
        std::vector<QByteArray> payloads;
        for (qsizetype at = 0; at < stream.size(); at += step)
            ASSERT_TRUE(reader.Feed(
                {stream.constData() + at, static_cast<std::size_t>(std::min(step, stream.size() - at))}, payloads));
        ASSERT_EQ(payloads.size(), 4u) << step;
        EXPECT_EQ(payloads[0], a.mid(8));
        EXPECT_EQ(payloads[1].size(), 6);
        EXPECT_EQ(payloads[2], b.mid(8));
        EXPECT_EQ(payloads[3], a.mid(8));
    }
}

TEST(Frame, ReaderStopsAtAWrongTagOrALengthOutOfBounds) {
    const QByteArray good = EncodeFrame(std::vector<float>{1});
    for (const QByteArray& bad : {Header(0x12345678, 4), Header(0x89ABCDEF, -4), Header(0x89ABCDEF, 2000004)}) {
        FrameReader reader;
        std::vector<QByteArray> payloads;
        const QByteArray stream = good + bad + good;
        EXPECT_FALSE(reader.Feed({stream.constData(), static_cast<std::size_t>(stream.size())}, payloads));
        EXPECT_EQ(payloads.size(), 1u) << "frames after it are not read";
        EXPECT_FALSE(reader.Feed({good.constData(), static_cast<std::size_t>(good.size())}, payloads));
        EXPECT_EQ(payloads.size(), 1u);
    }
    // The largest length allowed is read.
    FrameReader reader;
    std::vector<QByteArray> payloads;
    const QByteArray big = Header(0x89ABCDEF, 2000000) + QByteArray(2000000, '\0');
    EXPECT_TRUE(reader.Feed({big.constData(), static_cast<std::size_t>(big.size())}, payloads));
    EXPECT_EQ(payloads.size(), 1u);
}

constexpr std::int32_t kPacket = 1, kPulse = 2, kReceived = 3, kConnect = 4, kSending = 5, kListening = 6, kListen = 7;

using rig::FreePort;

// The test's own end of a connection.
struct RawPeer {
    int fd = -1;
    ~RawPeer() {
        if (fd >= 0) ::close(fd);
    }
    bool Connect(std::int32_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    void Send(const QByteArray& bytes) const {
        ASSERT_EQ(::send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
};

// A socket listening on a free loopback port, with room for `backlog` connections waiting to be accepted; closed
// when it goes.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    bool listening = false;
    std::int32_t port = 0;
    explicit Listener(int backlog) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        listening = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, backlog) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
        port = ntohs(at.sin_port);
    }
    ~Listener() { ::close(fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
};

class EthernetTest : public ::testing::Test {
protected:
    rig::Instance& Receiver(std::int32_t port) {
        rig::Instance& c = rig_.Make(u"JOV.Ethernet.1");
        c.Set(u"Reciever", tv::VBool(true));
        c.Set(u"RecievePort", port);
        return c;
    }
    rig::Instance& Sender(std::int32_t port) {
        rig::Instance& c = rig_.Make(u"JOV.Ethernet.1");
        c.Set(u"Sender", tv::VBool(true));
        c.Set(u"IPAddress", u"127.0.0.1"_qs);
        c.Set(u"Port", port);
        return c;
    }
    static std::int32_t LastState(rig::Instance& c, std::int32_t pin) {
        return c.Last(pin) != nullptr ? c.Last(pin)->AsInt() : -1;
    }
    // Steps the clock until `done` holds, at most five seconds of it; the workers look at their sockets on the clock.
    bool Until(const std::function<bool()>& done) {
        for (int t = 0; t <= 5000; t += 10) {
            if (done()) return true;
            rig_.Wait(10);
        }
        return false;
    }

    rig::Rig rig_;
};

TEST_F(EthernetTest, ArraysCrossBothWaysBetweenTwoComponents) {
    const std::int32_t portA = FreePort(), portB = FreePort();
    rig::Instance& a = Receiver(portA);
    a.Set(u"IPAddress", u"127.0.0.1"_qs);
    a.Set(u"Port", portB);
    rig::Instance& b = Receiver(portB);
    b.Set(u"IPAddress", u"127.0.0.1"_qs);
    b.Set(u"Port", portA);
    rig_.Run(true);  // both listen; connecting is not allowed yet, so a pulse on pin 4 does nothing
    a.SendInt(kConnect, 1);
    rig_.Wait(20);
    EXPECT_EQ(a.Last(kSending), nullptr);
    for (rig::Instance* c : {&a, &b}) {
        c->Set(u"Sender", tv::VBool(true));
        c->SendInt(kConnect, 1);
    }
    ASSERT_TRUE(Until([&] { return LastState(a, kSending) == 1 && LastState(b, kSending) == 1; }));

    a.SendFloats(kPacket, {1.5f, -2, 3});
    a.Send(kPulse, 1.0f);  // a float is no pulse
    a.SendInt(kPulse, 1);
    b.SendInt(kPulse, 1);  // nothing arrived on its input yet: an empty frame, which delivers nothing
    b.SendFloats(kPacket, {7});
    b.SendInt(kPulse, 1);
    ASSERT_TRUE(Until([&] { return !b.SentOn(kReceived).empty() && !a.SentOn(kReceived).empty(); }));
    rig_.Wait(50);
    ASSERT_EQ(b.SentOn(kReceived).size(), 1u);
    EXPECT_EQ(b.Last(kReceived)->kind, jov::kind::kFloatArray);
    EXPECT_EQ(b.Last(kReceived)->Floats(), (std::vector<float>{1.5f, -2, 3}));
    ASSERT_EQ(a.SentOn(kReceived).size(), 1u);
    EXPECT_EQ(a.Last(kReceived)->Floats(), std::vector<float>{7});
    EXPECT_EQ(LastState(a, kListening), 1);

    // Arrays longer than the send buffer are cut to it.
    a.SendFloats(kPacket, std::vector<float>(60000, 0.5f));
    a.SendInt(kPulse, 1);
    ASSERT_TRUE(Until([&] { return b.SentOn(kReceived).size() == 2; }));
    EXPECT_EQ(b.Last(kReceived)->count, 50000);

    // Stopping the sender (its empty frame after a reconnection has a test of its own).
    a.SendInt(kConnect, 0);
    rig_.Wait(10);
    EXPECT_EQ(LastState(a, kSending), 0);
    rig_.Run(false);
    EXPECT_TRUE(Until([&] { return LastState(b, kListening) == 0; }));
}

TEST_F(EthernetTest, BadFramesEndTheReceptionAndAreNotDelivered) {
    const QByteArray after = EncodeFrame(std::vector<float>{2});
    const QByteArray bads[] = {Header(0x12345678, 4) + QByteArray(4, 'x') + after, Header(0x89ABCDEF, 2000001) + after,
                               Header(0x89ABCDEF, 8) + QByteArray(4, 'x')};  // the last: the peer closes mid-frame
    for (const QByteArray& bad : bads) {
        const std::int32_t port = FreePort();
        rig::Instance& c = Receiver(port);
        rig_.Run(true);
        {
            RawPeer peer;
            ASSERT_TRUE(peer.Connect(port));
            ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
            peer.Send(EncodeFrame(std::vector<float>{1}) + Header(0x89ABCDEF, 6) + QByteArray(6, 'x') + bad);
        }
        EXPECT_TRUE(Until([&] { return LastState(c, kListening) == 0; })) << bad.toHex().toStdString();
        ASSERT_EQ(c.SentOn(kReceived).size(), 1u) << "only the frame before the fault, the 6 bytes dropped";
        EXPECT_EQ(c.Last(kReceived)->Floats(), std::vector<float>{1});
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

TEST_F(EthernetTest, OnePeerIsServedAndNobodyAfterIt) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig_.Run(true);
    RawPeer first, second;
    ASSERT_TRUE(first.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    second.Connect(port);  // may be refused outright: nothing listens any more
    if (second.fd >= 0) ::send(second.fd, EncodeFrame(std::vector<float>{9}).constData(), 12, MSG_NOSIGNAL);
    first.Send(EncodeFrame(std::vector<float>{1}));
    ASSERT_TRUE(Until([&] { return c.SentOn(kReceived).size() == 1; }));
    rig_.Wait(50);
    EXPECT_EQ(c.SentOn(kReceived).size(), 1u);
    EXPECT_EQ(c.Last(kReceived)->Floats(), std::vector<float>{1});
}

// A peer that accepts but never reads: sending gives up after a bounded time, and pin 5 goes to 0.
TEST_F(EthernetTest, APeerThatStopsReadingFailsTheSendInBoundedTime) {
    const Listener listener(1);
    ASSERT_TRUE(listener.listening);
    rig::Instance& c = Sender(listener.port);
    rig_.Run(true);
    ASSERT_TRUE(Until([&] { return LastState(c, kSending) == 1; }));
    const int accepted = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    c.SendFloats(kPacket, std::vector<float>(50000, 1));
    // The sends never wait: the bytes the peer does not take wait on the clock, and a second of it without
    // progress ends the connection.
    int pulses = 0;
    for (; pulses < 300 && LastState(c, kSending) != 0; ++pulses) {
        c.SendInt(kPulse, 1);
        rig_.Wait(10);
    }
    EXPECT_EQ(LastState(c, kSending), 0);
    EXPECT_LT(pulses, 300);
    // Not connected any more: a pulse reports 0 again.
    c.ClearSent();
    c.SendInt(kPulse, 1);
    rig_.Wait(1);
    EXPECT_EQ(LastState(c, kSending), 0);
    ::close(accepted);
}

// Stopping the sender empties its buffer: once connected again a pulse sends a frame of the tag and L = 0 and
// nothing else, until a new array arrives.
TEST_F(EthernetTest, AfterAReconnectionAPulseSendsAnEmptyFrame) {
    const Listener listener(2);
    ASSERT_TRUE(listener.listening);
    rig::Instance& c = Sender(listener.port);
    rig_.Run(true);
    ASSERT_TRUE(Until([&] { return LastState(c, kSending) == 1; }));
    const int first = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(first, 0);
    // The bytes that come on a connection within the clock's five seconds, until `count` have come or it closes.
    const auto received = [&](int fd, qsizetype count) {
        QByteArray bytes;
        Until([&] {
            char buffer[256];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) != 0;) {
                if (n < 0) return bytes.size() >= count;
                bytes.append(buffer, n);
            }
            return true;
        });
        return bytes;
    };
    const auto floatBytes = [](std::initializer_list<float> values) {
        QByteArray bytes;
        for (float v : values) {
            char le[4];
            qToLittleEndian(std::bit_cast<std::uint32_t>(v), le);
            bytes.append(le, 4);
        }
        return bytes;
    };
    c.SendFloats(kPacket, {1.5f, -2});
    c.SendInt(kPulse, 1);
    EXPECT_EQ(received(first, 16), Header(0x89ABCDEF, 8) + floatBytes({1.5f, -2}));

    c.SendInt(kConnect, 0);
    ASSERT_TRUE(Until([&] { return LastState(c, kSending) == 0; }));
    EXPECT_EQ(received(first, 1), QByteArray()) << "the first connection closes with nothing more";
    ::close(first);
    c.SendInt(kConnect, 1);
    ASSERT_TRUE(Until([&] { return LastState(c, kSending) == 1; }));
    const int second = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(second, 0);
    c.SendInt(kPulse, 1);
    EXPECT_EQ(received(second, 8), Header(0x89ABCDEF, 0));
    c.SendFloats(kPacket, {7});
    c.SendInt(kPulse, 1);
    EXPECT_EQ(received(second, 12), Header(0x89ABCDEF, 4) + floatBytes({7}));
    rig_.Run(false);
    EXPECT_EQ(received(second, 1), QByteArray());
    ::close(second);
}

// No peer at the address: the attempt ends with 0; a second start while connecting, and a stop, neither hang.
TEST_F(EthernetTest, ConnectingFailsPlainlyAndStopsCleanly) {
    rig::Instance& c = Sender(FreePort());
    c.SendInt(kConnect, 1);  // not running: nothing
    rig_.Wait(10);
    EXPECT_EQ(c.Last(kSending), nullptr);
    rig_.Run(true);
    c.SendInt(kConnect, 1);
    ASSERT_TRUE(Until([&] { return c.Last(kSending) != nullptr; }));
    EXPECT_EQ(LastState(c, kSending), 0);

    rig_.Run(false);
}

// A listener whose one place in its queue is taken: a connection attempt to it stays pending.
struct FullListener {
    RawPeer filler;
    Listener listener{0};
    std::int32_t port = listener.port;
    FullListener() { filler.Connect(port); }
};

// An attempt really still connecting: a second start joins it rather than starting another, a stop cancels it,
// and destroying the component while it connects or receives ends its workers.
TEST_F(EthernetTest, AttemptsStillConnectingAreCancelledAndJoined) {
    FullListener full;
    rig::Instance& c = Sender(full.port);
    rig_.Run(true);
    rig_.Wait(20);
    c.SendInt(kConnect, 1);
    rig_.Wait(20);
    EXPECT_EQ(c.Last(kSending), nullptr) << "still connecting";
    c.SendInt(kConnect, 0);
    rig_.Wait(20);
    EXPECT_EQ(c.Last(kSending), nullptr);
    c.SendInt(kConnect, 1);
    rig_.Wait(20);
    rig_.Destroy(&c);

    const std::int32_t port = FreePort();
    rig::Instance& r = Receiver(port);
    r.Set(u"Sender", tv::VBool(true));
    r.Set(u"IPAddress", u"127.0.0.1"_qs);
    r.Set(u"Port", full.port);
    rig_.Run(true);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(r, kListening) == 1; }));
    peer.Send(Header(0x89ABCDEF, 400));  // half a frame: the worker waits for the rest
    rig_.Wait(10);
    rig_.Destroy(&r);
}

// A stop that comes after the attempt connected and before the window heard of it closes that connection too, so
// the far side, which takes only one peer, is not kept by one that never sends.
TEST_F(EthernetTest, AStopClosesAConnectionMadeJustBeforeIt) {
    const Listener listener(1);
    ASSERT_TRUE(listener.listening);
    rig::Instance& c = Sender(listener.port);
    rig_.Run(true);
    const int accepted = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    c.SendInt(kConnect, 0);  // the attempt's message is still on its way
    rig_.Wait(10);
    EXPECT_NE(LastState(c, kSending), 1);
    pollfd closed{accepted, POLLIN, 0};
    ASSERT_EQ(::poll(&closed, 1, 5000), 1) << "the connection was left open";  // only a fault waits that long
    char byte = 0;
    EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0);
    ::close(accepted);
}

// A peer that sends without pause: the window takes the frames as they come, and a stop ends the reception at once.
TEST_F(EthernetTest, APeerThatNeverPausesIsServedAndStopped) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig_.Run(true);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    std::thread flood([fd = peer.fd] {
        const QByteArray frame = EncodeFrame(std::vector<float>(1000, 0.5f));
        while (::send(fd, frame.constData(), static_cast<std::size_t>(frame.size()), MSG_NOSIGNAL) > 0) {
        }
    });
    ASSERT_TRUE(Until([&] { return c.SentOn(kReceived).size() > 100; }));
    EXPECT_EQ(c.Last(kReceived)->count, 1000);
    c.SendInt(kListen, 0);
    rig_.Wait(10);
    EXPECT_EQ(LastState(c, kListening), 0);
    ::shutdown(peer.fd, SHUT_RDWR);  // the flood ends when its connection does
    flood.join();
}

// Linked components that answer a delivery with 0 on pin 7 (the array's size compared with a bound no array reaches)
// stop the reception from inside that delivery: nothing waits on the list's lock, and the frames still listed are
// dropped.
TEST_F(EthernetTest, APeerThatStopsTheReceptionFromADeliveryDoesNotHangIt) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig::Instance& size = rig_.Make(u"JOV.ArrayAnalyzerCtrlSize.1");
    rig::Instance& below = rig_.Make(u"JOV.Comparison.1");
    below.Set(u"FirstReaction", tv::VBool(true));
    below.Set(u"Second", 1e9f);
    rig_.Connect(c, kReceived, size, 1);
    rig_.Connect(size, 2, below, 1);
    rig_.Connect(below, 3, c, kListen);
    rig_.Run(true);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    const QByteArray frame = EncodeFrame(std::vector<float>{1, 2});
    peer.Send(frame + frame + frame);
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 0; }));
    rig_.Wait(50);
    EXPECT_EQ(c.SentOn(kReceived).size(), 1u);
    ASSERT_NE(below.Last(3), nullptr);
    EXPECT_EQ(below.Last(3)->AsInt(), 0);
}

// A window that takes nothing while the peer sends (its thread busy elsewhere, here the clock running on its own and
// nothing delivered): the reader stops at 16 MB of frames waiting, so the peer is held back well before the 128 MB it
// means to send; once the window is served again every frame arrives.
TEST_F(EthernetTest, AWindowThatFallsBehindHoldsThePeerBack) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig_.Run(true);
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    constexpr int kFrames = 64;  // of the largest payload, 2,000,000 bytes
    const QByteArray frame = EncodeFrame(std::vector<float>(500000, 0.25f));
    std::atomic<qsizetype> sent = 0;
    std::atomic<bool> done = false;
    std::thread flood([&, fd = peer.fd] {
        const qsizetype total = qsizetype{kFrames} * frame.size();
        for (qsizetype at = 0; at < total && !done;) {
            const qsizetype in = at % frame.size();
            const ssize_t n = ::send(fd, frame.constData() + in, static_cast<std::size_t>(frame.size() - in),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += n;
                sent = at;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return;
            } else {
                pollfd writable{fd, POLLOUT, 0};
                ::poll(&writable, 1, 10);
            }
        }
    });
    // The window falls behind as it does when its thread is held: the clock runs on its own, so that the reader's
    // passes come, and nothing serves the window. This waits on that clock until the peer has made no progress for a
    // second and a half (three looks in a row, so that a busy machine's pause is not taken for the bound), or half a
    // minute has gone.
    tv::Clock::SetManual(false);
    qsizetype before = -1;
    for (int i = 0, still = 0; i < 60 && still < 3; ++i) {
        still = sent == before ? still + 1 : 0;
        before = sent;
        tv::Worker::Wait({}, std::chrono::milliseconds(500));
    }
    const qsizetype held = sent;
    tv::Clock::SetManual(true);
    EXPECT_GE(held, qsizetype{16'000'000}) << "the reader reads up to its bound";
    EXPECT_LT(held, qsizetype{kFrames / 2} * frame.size()) << "the reader did not stop";
    EXPECT_TRUE(c.SentOn(kReceived).empty());

    // The peer sends in real time: the clock steps until it has sent it all, or twenty seconds have gone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (c.SentOn(kReceived).size() < kFrames && std::chrono::steady_clock::now() < until) {
        rig_.Wait(10);
        tv::WaitForPosted(std::chrono::milliseconds(1));  // the reader's next packet, or the peer's next bytes
    }
    done = true;
    flood.join();
    ASSERT_EQ(c.SentOn(kReceived).size(), std::size_t{kFrames});
    EXPECT_EQ(c.Last(kReceived)->count, 500000);
    EXPECT_EQ(c.Last(kReceived)->Floats().back(), 0.25f);
}

// Stopping a reception and starting the next at once: the first one's end does not end the second.
TEST_F(EthernetTest, ANewReceptionOutlivesTheEndOfThePrevious) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig_.Run(true);
    {
        RawPeer first;
        ASSERT_TRUE(first.Connect(port));
        ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
        c.SendInt(kListen, 0);
        c.SendInt(kListen, 1);
    }
    rig_.Wait(20);
    RawPeer second;
    ASSERT_TRUE(second.Connect(port));
    c.ClearSent();
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    second.Send(EncodeFrame(std::vector<float>{5}));
    ASSERT_TRUE(Until([&] { return c.SentOn(kReceived).size() == 1; }));
    EXPECT_EQ(c.Last(kReceived)->Floats(), std::vector<float>{5});
    EXPECT_EQ(LastState(c, kListening), 1);
}

// A negative length ends the reception; after its peer closed nobody is accepted until reception starts again.
TEST_F(EthernetTest, ANegativeLengthEndsTheReceptionAndOnlyANewStartListensAgain) {
    const std::int32_t port = FreePort();
    rig::Instance& c = Receiver(port);
    rig_.Run(true);
    {
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(port));
        ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
        peer.Send(Header(0x89ABCDEF, -8) + EncodeFrame(std::vector<float>{1}));
        ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 0; }));
    }
    RawPeer late;
    EXPECT_FALSE(late.Connect(port)) << "nothing listens";
    c.SendInt(kListen, 1);
    RawPeer again;
    ASSERT_TRUE(again.Connect(port));
    ASSERT_TRUE(Until([&] { return LastState(c, kListening) == 1; }));
    again.Send(EncodeFrame(std::vector<float>{3}));
    ASSERT_TRUE(Until([&] { return c.SentOn(kReceived).size() == 1; }));
    EXPECT_EQ(c.Last(kReceived)->Floats(), std::vector<float>{3});
}

TEST_F(EthernetTest, SettingsSurviveAProject) {
    rig::Instance& c = Sender(4321);
    c.Set(u"RecievePort", std::int32_t{1234});
    c.Set(u"Reciever", tv::VBool(true));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"IPAddress")->ToText(), u"127.0.0.1"_qs);
    EXPECT_EQ(opened.Get(u"Port")->ToInt32(), 4321);
    EXPECT_EQ(opened.Get(u"RecievePort")->ToInt32(), 1234);
    EXPECT_EQ(opened.Get(u"Sender")->ToBool(), true);
    EXPECT_EQ(opened.Get(u"Reciever")->ToBool(), true);
}

// A second program with its own exchange: the rig on the command line, driven by JSON lines, in a process of its
// own. Its clock moves only when it is told to wait.
class OtherProgram {
public:
    OtherProgram()
        : process_(QString::fromLocal8Bit(std::getenv("TALVANE_ROOT")) + u"/bin/talvane-probe"_qs,
                   {u"JOV.Ethernet.1"_qs}) {}
    bool Started() const { return process_.Started(); }

    QJsonObject Ask(const QJsonObject& request) {
        const QByteArray line = process_.Write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n')
                                    ? process_.ReadLine(30000)
                                    : QByteArray();
        if (line.isEmpty()) return {{u"error"_qs, u"no answer"_qs}};
        return QJsonDocument::fromJson(line).object();
    }
    void Set(const char* name, const QJsonValue& value) {
        Ask({{u"set"_qs, QString::fromLatin1(name)}, {u"value"_qs, value}});
    }
    QJsonObject Last(std::int32_t pin) { return Ask({{u"last"_qs, pin}}); }
    std::int32_t State(std::int32_t pin) {
        const QJsonObject last = Last(pin);
        return last.value(u"count").toInt() > 0 ? last.value(u"int").toInt() : -1;
    }

private:
    rig::ChildProgram process_;
};

// Two programs on the loopback address, each sending to the other's listening port.
TEST_F(EthernetTest, ArraysCrossBothWaysBetweenTwoPrograms) {
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    const std::int32_t ours = FreePort(), theirs = FreePort();
    rig::Instance& a = Receiver(ours);
    a.Set(u"IPAddress", u"127.0.0.1"_qs);
    a.Set(u"Port", theirs);
    other.Set("Reciever", true);
    other.Set("RecievePort", theirs);
    other.Set("Sender", true);
    other.Set("IPAddress", u"127.1"_qs);  // the short form of the address
    other.Set("Port", ours);
    // Both clocks move together, ten milliseconds a step.
    const auto both = [&](const std::function<bool()>& done) {
        for (int t = 0; t <= 5000; t += 10) {
            if (done()) return true;
            rig_.Wait(10);
            other.Ask({{u"wait"_qs, 10}});
        }
        return false;
    };
    // Ours listens first, then theirs starts both sides, then ours connects.
    rig_.Run(true);
    other.Ask({{u"run"_qs, true}});
    a.Set(u"Sender", tv::VBool(true));
    a.SendInt(kConnect, 1);
    ASSERT_TRUE(both([&] {
        return LastState(a, kSending) == 1 && LastState(a, kListening) == 1 && other.State(kSending) == 1 &&
               other.State(kListening) == 1;
    }));

    // Ours to theirs: a few values, then one full send buffer.
    a.SendFloats(kPacket, {1.5f, -2, 3e-7f});
    a.SendInt(kPulse, 1);
    ASSERT_TRUE(both([&] { return other.Last(kReceived).value(u"count").toInt() == 1; }));
    EXPECT_EQ(other.Last(kReceived).value(u"floats").toArray(), (QJsonArray{1.5, -2, static_cast<double>(3e-7f)}));
    std::vector<float> ramp(50000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) * 0.5f;
    a.SendFloats(kPacket, ramp);
    a.SendInt(kPulse, 1);
    ASSERT_TRUE(both([&] { return other.Last(kReceived).value(u"count").toInt() == 2; }));
    const QJsonArray arrived = other.Last(kReceived).value(u"floats").toArray();
    ASSERT_EQ(arrived.size(), 50000);
    EXPECT_EQ(arrived[49999].toDouble(), 24999.5);

    // Theirs to ours: a single value, and an array (each read as it comes: they share the host buffer).
    other.Ask({{u"send"_qs, kPacket}, {u"floats"_qs, QJsonArray{0.25}}});
    other.Ask({{u"send"_qs, kPulse}, {u"int"_qs, 1}});
    ASSERT_TRUE(both([&] { return a.SentOn(kReceived).size() == 1; }));
    EXPECT_EQ(a.Last(kReceived)->Floats(), std::vector<float>{0.25f});
    other.Ask({{u"send"_qs, kPacket}, {u"floats"_qs, QJsonArray{7, -8, 9}}});
    other.Ask({{u"send"_qs, kPulse}, {u"int"_qs, 1}});
    ASSERT_TRUE(both([&] { return a.SentOn(kReceived).size() == 2; }));
    EXPECT_EQ(a.Last(kReceived)->Floats(), (std::vector<float>{7, -8, 9}));

    // Their stop ends our reception: the peer closed.
    other.Ask({{u"run"_qs, false}});
    EXPECT_TRUE(both([&] { return LastState(a, kListening) == 0; }));
    EXPECT_EQ(other.State(kSending), 0);
}

}  // namespace
}  // namespace network_test
