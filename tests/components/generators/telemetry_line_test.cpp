// The road of a frame: from the sender's unit over a simulated serial line to the receiver's unit and out of the
// receiver's pin, with the real units.
#include "tests/support/rig.h"

#include "suite/server/server.h"
#include "suite/server/source.h"
#include "suite/units/frame/unit_program.h"
#include "suite/units/programs/programs.h"
#include "suite/units/programs/telemetry_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

// The real units: frames leave the sender's unit, cross a simulated line and come out of the receiver's pin.
class TelemetryRoad : public ::testing::Test {
protected:
    void SetUp() override {
        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        tv::units::telemetry::Lines::Instance().Reset();
    }
    void TearDown() override { rig_.Run(false); }

    rig::Instance& Make(const char16_t* progId) {
        rig::Instance& c = rig_.Make(progId);
        made_.push_back(&c);
        return c;
    }
    // Steps the clock in the units' own paces, letting each computation finish. The receiver sends every packet from
    // one buffer, so each is copied as soon as it has left.
    void Step(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 10) {
            rig_.Wait(10);
            rig_.Wait(0);
            for (rig::Instance* c : made_) {
                std::vector<std::vector<float>>& packets = packets_[c];
                const std::vector<rig::Sent>& sent = c->SentOn(2);
                for (std::size_t i = packets.size(); i < sent.size(); ++i)
                    packets.push_back(sent[i].Floats());
            }
        }
    }
    // Runs and lets the receivers take their settings.
    void Run() {
        rig_.Run(true);
        Step(1000);
    }
    std::vector<std::vector<float>> Packets(rig::Instance& receiver) { return packets_[&receiver]; }
    static std::vector<float> Bytes(const char* text) { return {text, text + std::strlen(text)}; }
    // The server's channels as the host pushes them, in the server's order.
    static void PushServerChannels(rig::Instance& c) {
        tv::server::Server& server = tv::server::Server::Instance();
        c.Call(u"removeAllChannels");
        for (std::int32_t i = 0; i < server.ChannelCount(); ++i) {
            const auto channel = server.ChannelAt(i);
            c.Call(u"fillChannels", {channel->Id(), channel->Spec().name, QStringLiteral("V"),
                                     static_cast<float>(channel->Spec().rate), 0.1f, std::int32_t{0}});
        }
        c.Call(u"applyChannels");
    }

    rig::Rig rig_;
    std::vector<rig::Instance*> made_;
    std::map<rig::Instance*, std::vector<std::vector<float>>> packets_;
};

TEST_F(TelemetryRoad, EachLineReachesTheReceiverOnItsPortInItsFormat) {
    rig::Instance& sender = Make(u"JOV.TelemetrySender.1");
    sender.Set(u"ChannelQuantity", 2);
    sender.Set(u"Parameters", QStringLiteral("123\n456\t9600\n"));
    sender.Set(u"FollowFrequency", 5.0f);
    rig::Instance& first = Make(u"JOV.TelemetryReceiver.1");
    rig::Instance& second = Make(u"JOV.TelemetryReceiver.1");
    second.Set(u"PortNumber", 2);
    second.Set(u"BaudRate", QStringLiteral("9600"));
    rig::Instance& mismatched = Make(u"JOV.TelemetryReceiver.1");
    mismatched.Set(u"PortNumber", 2);
    Run();
    sender.Send(2, 3.0f);
    sender.SendInt(3, 1);
    Step(2000);

    // Five frames a second for two seconds, each the line value and the mode.
    const auto packets = Packets(first);
    EXPECT_NEAR(static_cast<double>(packets.size()), 10, 1);
    EXPECT_THAT(packets, ::testing::Each(Bytes("123;3\r\n")));
    EXPECT_NEAR(static_cast<double>(Packets(second).size()), 10, 1);
    EXPECT_THAT(Packets(second), ::testing::Each(Bytes("456;3\r\n")));
    EXPECT_TRUE(Packets(mismatched).empty()) << "another baud rate hears only noise";

    // Sending off: nothing more arrives.
    sender.SendInt(3, 0);
    Step(200);
    const std::size_t count = Packets(first).size();
    Step(1000);
    EXPECT_EQ(Packets(first).size(), count);
}

// Rates that are no rate, a format that is no format and a flagged line send nothing; the units go on.
TEST_F(TelemetryRoad, BadRatesAndFormatsSendNothing) {
    rig::Instance& sender = Make(u"JOV.TelemetrySender.1");
    sender.Set(u"ChannelQuantity", 3);
    sender.Set(u"Parameters", QStringLiteral("1\t0\n2\t2400\t9\n3\t2400\t0\t8\t0\t1\n"));
    rig::Instance* receivers[3];
    for (int port = 1; port <= 3; ++port) {
        receivers[port - 1] = &Make(u"JOV.TelemetryReceiver.1");
        receivers[port - 1]->Set(u"PortNumber", port);
    }
    Run();
    sender.SendInt(3, 1);
    for (const float rate : {std::numeric_limits<float>::quiet_NaN(), 0.0f, -5.0f, 10.0f}) {
        sender.Set(u"FollowFrequency", rate);
        Step(500);
    }
    for (rig::Instance* receiver : receivers)
        EXPECT_TRUE(Packets(*receiver).empty());

    // Mended, the first line sends again at the last rate.
    sender.Call(u"SetBaudRate", {std::int32_t{0}, std::int32_t{2400}});
    Step(500);
    EXPECT_NEAR(static_cast<double>(Packets(*receivers[0]).size()), 5, 1);
    EXPECT_THAT(Packets(*receivers[0]), ::testing::Each(Bytes("1;0\r\n")));
}

TEST_F(TelemetryRoad, CountFramingCutsTheStreamIntoEqualPackets) {
    rig::Instance& sender = Make(u"JOV.TelemetrySender.1");
    // At 300 baud a packet of four bytes takes longer than the receiver's look at the line.
    sender.Set(u"Parameters", QStringLiteral("7\t300\n"));
    sender.Set(u"FollowFrequency", 2.0f);
    rig::Instance& receiver = Make(u"JOV.TelemetryReceiver.1");
    receiver.Set(u"BaudRate", QStringLiteral("300"));
    receiver.Set(u"ReceiveType", QStringLiteral("По количеству байт"));
    receiver.Set(u"ByteQuantity", 4);
    Run();
    sender.SendInt(3, 1);
    Step(2000);
    const auto packets = Packets(receiver);
    ASSERT_GE(packets.size(), 2u);
    // Frames of six bytes (the synchronisation byte, "7;0", CR LF) run on across the packets.
    EXPECT_EQ(packets[0], (std::vector<float>{0, '7', ';', '0'}));
    EXPECT_EQ(packets[1], (std::vector<float>{'\r', '\n', 0, '7'}));
    EXPECT_THAT(packets, ::testing::Each(::testing::SizeIs(4)));
}

TEST_F(TelemetryRoad, ExternalSynchronisationSendsTheModesRecordAtEachRisingCrossing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 2 3\n\n0x41, 66;67 300 -1 6x 0x1FF 99999999999\n");  // items that are not a byte skipped
    file.close();
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Синхро");
    spec.rate = 1000;
    tv::server::Tone tone;
    tone.frequency = 2;
    const std::int32_t id = tv::server::Server::Instance().AddTestChannel(spec, tv::server::MakeTone(tone));
    ASSERT_NE(id, 0);

    rig::Instance& sender = Make(u"JOV.TelemetrySender.1");
    PushServerChannels(sender);
    sender.Set(u"FileName", path);
    sender.Set(u"FollowFrequency", 50.0f);  // not used while synchronised from outside
    sender.Set(u"ExternalSynchronization", tv::VBool(true));
    sender.SendInt(1, 0, jov::kind::kInteger, QStringLiteral("Синхро;"));
    sender.Send(2, 1.0f);
    rig::Instance& receiver = Make(u"JOV.TelemetryReceiver.1");
    Run();
    sender.SendInt(3, 1);
    Step(3000);
    const auto packets = Packets(receiver);
    EXPECT_NEAR(static_cast<double>(packets.size()), 6, 1) << "a 2 Hz tone rises through 0 twice a second";
    EXPECT_THAT(packets, ::testing::Each(std::vector<float>{65, 66, 67}));

    sender.Send(2, 2.0f);  // two records: mode 2 is the first again
    Step(1000);
    ASSERT_FALSE(Packets(receiver).empty());
    EXPECT_EQ(Packets(receiver).back(), (std::vector<float>{1, 2, 3}));
}

// The file's first lines, one packet each at the packet rate, once or over and over.
TEST_F(TelemetryRoad, AReceiverSendsTheLinesOfItsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packets.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("AB\r\nCD\nEF\n");
    file.close();
    for (const bool cycle : {false, true}) {
        tv::units::telemetry::Lines::Instance().Reset();
        rig::Instance& speaker = Make(u"JOV.TelemetryReceiver.1");
        speaker.Set(u"PortNumber", 4);
        speaker.Set(u"Read", tv::VBool(false));
        speaker.Set(u"PathToFile", path);
        speaker.Set(u"StQuantity", 2);
        speaker.Set(u"Freq", 10);
        speaker.Set(u"Cycle", tv::VBool(cycle));
        rig::Instance& listener = Make(u"JOV.TelemetryReceiver.1");
        listener.Set(u"PortNumber", 4);
        rig_.Run(true);
        Step(1000);  // the listener takes its settings; the speaker too, and begins
        Step(1000);
        const std::vector<float> ab{'A', 'B'}, cd{'C', 'D'};
        const auto packets = Packets(listener);
        // The listener hears from its first look at the line on, which may come after the first line was sent.
        if (!cycle) {
            const std::vector<std::vector<float>> once{ab, cd}, late{cd};
            EXPECT_TRUE(packets == once || packets == late) << packets.size() << " packets";
        } else {
            // Over and over: the lines alternate, from wherever the listener came in.
            ASSERT_GE(packets.size(), 8u);
            const std::size_t first = packets.front() == ab ? 0 : 1;
            for (std::size_t i = 0; i < packets.size(); ++i)
                EXPECT_EQ(packets[i], (i + first) % 2 == 0 ? ab : cd) << i;
        }
        rig_.Run(false);
        rig_.Destroy(&speaker);
        rig_.Destroy(&listener);
        made_.clear();
        packets_.clear();
    }
}

TEST_F(TelemetryRoad, AReceiverSendsItsInputToAnotherOnTheSamePort) {
    rig::Instance& speaker = Make(u"JOV.TelemetryReceiver.1");
    speaker.Set(u"PortNumber", 3);
    speaker.Set(u"Read", tv::VBool(false));
    speaker.Set(u"DataSource", QStringLiteral("Вход компонента"));
    rig::Instance& listener = Make(u"JOV.TelemetryReceiver.1");
    listener.Set(u"PortNumber", 3);
    Run();
    speaker.SendFloats(4, {64, 65, 255, 66});
    Step(200);
    EXPECT_EQ(Packets(listener), (std::vector<std::vector<float>>{{'A', 'B'}}));
    EXPECT_TRUE(Packets(speaker).empty());
}

}  // namespace
