// The polled instrument engine against a simulated supply on a pseudo-terminal, with the clock stepped: start-up,
// poll and answers, the watchdog, what a stop keeps of the queue, replacing a command for the same setting, and a
// port that goes away and comes back.
#include "components/instruments/common/poll_engine.h"
#include "platform/files/numbers.h"
#include "tests/components/instruments/serial_support.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace jov::instruments;
using jov::simulated::Fault;
using jov::simulated::MakeModel;
using jov::simulated::PtyInstrument;
using serial_test::DeliverUntil;
using serial_test::OwnerWindow;

float Leading(const QByteArray& reply) {
    const auto scanned = tv::ScanNumber(QString::fromLatin1(reply));
    return scanned ? static_cast<float>(scanned->value) : std::numeric_limits<float>::quiet_NaN();
}

// A supply's table: voltage and current read in turn, each chosen by its marker.
class SupplyTable final : public InstrumentTable {
public:
    LineSettings Line() override { return {}; }
    Steps StartUp() override { return {Step::Write("u12.500000\n"), Step::Write("f1\n"), Step::StartReading()}; }
    Steps Poll(int counter) override {
        if (counter > 1) return {};
        return {Step::Write(counter == 0 ? "N0\n" : "N1\n"), Step::Write("?\n", 0)};
    }
    Reply OnReplyByte(QByteArray& reply, int) override {
        if (reply.contains("VN")) {
            volts.push_back(Leading(reply));
            return Reply::Answer;
        }
        if (reply.contains("AN")) {
            amps.push_back(Leading(reply));
            return Reply::CycleEnd;
        }
        return Reply::Incomplete;
    }
    Steps StopSteps() override { return {Step::Write("f0\n"), Step::Write("=\n")}; }
    void Report(const QString& text) override { reports.push_back(text); }

    std::vector<float> volts, amps;
    std::vector<QString> reports;
};

class PollEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instrument.Ok());
        EXPECT_TRUE(SetSerialDevicePath(1, instrument.Device()));
        tv::Clock::SetManual(true);
        engine.SetOwnerWindow(owner.Handle());
    }
    void TearDown() override {
        engine.Stop();
        tv::Clock::Advance(1000);
        tv::Clock::SetManual(false);
    }
    // Steps the clock 10 ms at a time until `done` holds: queries, answers and the pieces that carry them cross
    // the line on the clock.
    bool RunUntil(const std::function<bool()>& done, int maxMs = 3000) {
        for (int t = 0; t < maxMs; t += 10) {
            tv::Clock::Advance(10);
            if (done()) return true;
            jov::simulated::AwaitLines();
        }
        return false;
    }

    OwnerWindow owner;
    SupplyTable table;
    Behaviour behaviour;
    PtyInstrument instrument{MakeModel(u"mca750")};
    PollEngine engine{table, behaviour};
};

TEST_F(PollEngineTest, StartsUpThenPollsAndTakesTheAnswer) {
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }, 800)) << instrument.Received().constData();
    EXPECT_TRUE(instrument.Received().startsWith("u12.500000\nf1\nN0\n?\n"));
    EXPECT_FLOAT_EQ(table.volts.front(), 12.5f);
    EXPECT_DOUBLE_EQ(instrument.Value(u"volt"), 12.5);
}

TEST_F(PollEngineTest, TakesTheSecondAnswerOfTheCycle) {
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return !table.amps.empty(); }, 800)) << instrument.Received().constData();
    EXPECT_FLOAT_EQ(table.amps.front(), 0.0f);
}

TEST_F(PollEngineTest, TheWatchdogDropsAHalfReplySoTheNextAnswerIsReadWhole) {
    instrument.SetFault(Fault::CutHalf);
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return engine.ReplyText().size() >= 3; }));
    ASSERT_EQ(engine.ReplyText(), "12.");  // half of "12.50VN"
    // Silent until the watchdog has fired, so that no answer comes between.
    instrument.SetFault(Fault::Silent);
    tv::Clock::Advance(behaviour.silenceMs + 100);
    EXPECT_TRUE(engine.ReplyText().isEmpty());
    EXPECT_EQ(engine.AnswerCounter(), 0);

    // The query that went out while it was silent is given up by the watchdog too.
    instrument.SetFault(Fault::None);
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }, behaviour.silenceMs + 1000))
        << instrument.Received().constData() << "|" << engine.ReplyText().constData();
    EXPECT_FLOAT_EQ(table.volts.front(), 12.5f) << "not glued to the half reply";
}

// The unwritten commands do not wait for the next run: its start-up sends the settings anew, and a stale command
// behind it would undo a newer one (docs/mends.md).
TEST_F(PollEngineTest, AStopDropsUnwrittenCommandsButKeepsTheOnesMeantToOutlastIt) {
    instrument.SetFault(Fault::Silent);
    engine.Run(1);
    tv::Clock::Advance(500);  // start-up, then the first query, which stays unanswered
    ASSERT_TRUE(engine.AwaitingAnswer());
    engine.Queue("u99.000000\n");
    engine.QueueKept("SD1.500000\n");
    engine.Stop();
    tv::Clock::Advance(300);
    const qsizetype stopped = instrument.WaitForReceived("f0\n=\n");
    ASSERT_GT(stopped, 0);
    EXPECT_FALSE(engine.Port().IsOpen());

    instrument.SetFault(Fault::None);
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }));
    const QByteArray afterRestart = instrument.Received().mid(stopped);
    EXPECT_TRUE(afterRestart.startsWith("u12.500000\nf1\nSD1.500000\nN0\n")) << afterRestart.constData();
    EXPECT_FALSE(afterRestart.contains("u99"));
}

// A replaced command leaves its place and joins the back, so what goes out follows the order of the last settings.
TEST_F(PollEngineTest, ANewerCommandReplacesOnlyOneForTheSameSettingAndGoesAtTheBack) {
    PollEngine replacing(table, Behaviour{.replaceSameSetting = true});
    replacing.SetOwnerWindow(owner.Handle());
    replacing.Queue("u1\n", 1);
    replacing.Queue("f0\n", 2);
    replacing.Queue("u2\n", 1);
    replacing.Queue("i1\n", 3);
    EXPECT_EQ(replacing.QueuedCount(), 3u);
    replacing.Run(1);
    ASSERT_TRUE(RunUntil([&] { return instrument.Received().contains("N0\n"); }));
    EXPECT_TRUE(instrument.Received().startsWith("u12.500000\nf1\nf0\nu2\ni1\nN0\n"))
        << instrument.Received().constData();
    replacing.Stop();
    tv::Clock::Advance(300);
}

TEST_F(PollEngineTest, APlainQueueKeepsEveryCommandInOrder) {
    engine.Queue("u1\n", 1);
    engine.Queue("u2\n", 1);
    EXPECT_EQ(engine.QueuedCount(), 2u);
    engine.Run(1);
    tv::Clock::Advance(600);
    EXPECT_GT(instrument.WaitForReceived("f1\nu1\nu2\nN0\n"), 0);
}

// Kept commands wait through a stop, every one of them in order, up to the queue's bound: past it the oldest go.
// The rules set no bound: a peer faster than one command a poll period would grow the lag for ever (docs/mends.md).
TEST_F(PollEngineTest, KeptCommandsAllWaitInOrderUpToTheBoundOfTheQueue) {
    const int count = static_cast<int>(PollEngine::kQueueLimit) + 3;
    for (int i = 1; i <= count; ++i)
        engine.QueueKept("SD" + QByteArray::number(i) + "\n");
    EXPECT_EQ(engine.QueuedCount(), PollEngine::kQueueLimit);
    EXPECT_EQ(engine.DroppedCount(), 3u);
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return instrument.Received().contains("SD6\n"); }));
    EXPECT_TRUE(instrument.Received().startsWith("u12.500000\nf1\nSD4\nSD5\nSD6\n"))
        << instrument.Received().constData();
}

// Commands pushed out are reported once for each run of them, with their count: at the stop, and once the queue has
// run empty again.
TEST_F(PollEngineTest, CommandsPushedOutAreReportedOnceWithTheirCount) {
    const auto report = [](int n) {
        return QStringLiteral("Команд не отправлено: %1 (очередь команд переполнена)").arg(n);
    };
    for (std::size_t i = 0; i < PollEngine::kQueueLimit + 3; ++i)
        engine.QueueKept("SD1\n");
    engine.Run(1);
    tv::Clock::Advance(1000);
    EXPECT_TRUE(table.reports.empty()) << "the backlog still goes out";
    engine.Stop();
    tv::Clock::Advance(300);
    EXPECT_EQ(table.reports, std::vector{report(3)});

    // The kept commands still wait: filled up again and two more, then written until none is left.
    while (engine.QueuedCount() < PollEngine::kQueueLimit)
        engine.QueueKept("SD1\n");
    engine.QueueKept("SD1\n");
    engine.QueueKept("SD1\n");
    ASSERT_EQ(engine.DroppedCount(), 5u);
    engine.Run(1);
    for (int t = 0; t < 1100 && engine.QueuedCount() > 0; ++t)
        tv::Clock::Advance(PollEngine::kPollMs);
    ASSERT_EQ(engine.QueuedCount(), 0u);
    EXPECT_EQ(table.reports, (std::vector{report(3), report(2)}));
    engine.Stop();
    EXPECT_EQ(table.reports.size(), 2u) << "nothing more to report";
}

// An instrument that does not answer, on a port that opened or on one that does not, is told once with its port and
// device however long it stays silent, and told again once it answers.
TEST_F(PollEngineTest, ASilentInstrumentIsToldOnceWithItsPortAndDeviceAndAgainWhenItAnswers) {
    const QString missing = QStringLiteral("/nonexistent/tty-for-the-test");
    const QString device = instrument.Device();
    const QString answers = QStringLiteral("Прибор снова отвечает на порту COM1 (%1)").arg(device);
    for (const bool portOpens : {true, false}) {
        SCOPED_TRACE(portOpens ? "silent on its port" : "no port");
        table.reports.clear();
        table.volts.clear();
        EXPECT_TRUE(SetSerialDevicePath(1, portOpens ? device : missing));
        instrument.SetFault(Fault::Silent);
        engine.Run(1);
        for (int watchdogs = 0; watchdogs < 3; ++watchdogs)
            tv::Clock::Advance(behaviour.silenceMs + PollEngine::kPollMs);
        const QString silent = portOpens
                                   ? QStringLiteral("Прибор не отвечает на порту COM1 (%1)").arg(device)
                                   : QStringLiteral("Прибор не отвечает: порт COM1 (%1) не открывается").arg(missing);
        EXPECT_EQ(table.reports, std::vector{silent});

        instrument.SetFault(Fault::None);
        EXPECT_TRUE(SetSerialDevicePath(1, device));
        ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }, 2 * behaviour.silenceMs));
        ASSERT_TRUE(RunUntil([&] { return table.volts.size() > 2; }));
        EXPECT_EQ(table.reports, (std::vector{silent, answers})) << "told once each way";
        engine.Stop();
        tv::Clock::Advance(1000);
    }
}

// An engine that goes while it runs, or while its stop is still under way, ends as a stop does.
TEST_F(PollEngineTest, AnEngineDestroyedWhileRunningOrStoppingSendsItsStopSteps) {
    for (const bool stopping : {false, true}) {
        SCOPED_TRACE(stopping ? "stopping" : "running");
        const qsizetype from = instrument.Received().size();
        {
            PollEngine doomed(table, behaviour);
            doomed.SetOwnerWindow(owner.Handle());
            doomed.Run(1);
            ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }));
            table.volts.clear();
            if (stopping) doomed.Stop();  // "f0" goes now, "=" would follow 100 ms later
        }
        EXPECT_GT(instrument.WaitForReceived("f0\n=\n", from), 0) << instrument.Received().mid(from).constData();
    }
}

// A port that is missing at run is opened later by the watchdog, and the instrument then gets its start-up.
TEST_F(PollEngineTest, APortOpenedOnlyAfterTheRunStillGetsTheStartUp) {
    EXPECT_TRUE(SetSerialDevicePath(1, QStringLiteral("/nonexistent/tty-for-the-test")));
    engine.Run(1);
    tv::Clock::Advance(500);
    ASSERT_FALSE(engine.Port().IsOpen());
    EXPECT_TRUE(SetSerialDevicePath(1, instrument.Device()));
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }, behaviour.silenceMs + 1000));
    EXPECT_TRUE(instrument.Received().startsWith("u12.500000\nf1\nN0\n")) << instrument.Received().constData();
}

TEST_F(PollEngineTest, ThePortNumberAgainChangesNothingForAnInstrumentThatRestarts) {
    PollEngine restarting(table, Behaviour{.restartOnPortChange = true});
    restarting.SetOwnerWindow(owner.Handle());
    restarting.Run(1);
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }));
    const qsizetype from = instrument.Received().size();
    restarting.SetPortNumber(1);
    tv::Clock::Advance(300);
    EXPECT_TRUE(restarting.Port().IsOpen());
    EXPECT_FALSE(instrument.Received().mid(from).contains("f0")) << "no stop, no start-up";
    EXPECT_FALSE(instrument.Received().mid(from).contains("u12"));
    restarting.Stop();
    tv::Clock::Advance(300);
}

TEST_F(PollEngineTest, APortThatVanishesIsReopenedWhenItComesBack) {
    engine.Run(1);
    ASSERT_TRUE(RunUntil([&] { return !table.volts.empty(); }));
    instrument.Hangup();
    ASSERT_TRUE(DeliverUntil([&] { return engine.Port().Lost(); }));
    ASSERT_TRUE(instrument.Reconnect());
    EXPECT_TRUE(SetSerialDevicePath(1, instrument.Device()));
    const std::size_t before = table.volts.size();
    tv::Clock::Advance(behaviour.silenceMs + 200);
    EXPECT_TRUE(engine.Port().IsReading());
    EXPECT_TRUE(RunUntil([&] { return table.volts.size() > before; }));
}

TEST(Clamped, KeepsSetpointsInRangeTakesInfinitiesToTheBoundAndRefusesWhatIsNoNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Clamped(3500, 0, 3000), 3000.0f);
    EXPECT_EQ(Clamped(-5, 0, 3000), 0.0f);
    EXPECT_EQ(Clamped(12.5f, 0, 3000), 12.5f);
    EXPECT_EQ(Clamped(inf, 0, 3000), 3000.0f);
    EXPECT_EQ(Clamped(-inf, 0, 3000), 0.0f);
    EXPECT_FALSE(Clamped(std::numeric_limits<float>::quiet_NaN(), 0, 3000));
    // Where the range is open on a side, an infinity there stays no finite number.
    EXPECT_EQ(Clamped(-1e30f), -1e30f);
    EXPECT_FALSE(Clamped(inf));
    EXPECT_FALSE(Clamped(inf, 0.0f));
    EXPECT_EQ(Clamped(-inf, 0.0f), 0.0f);
    EXPECT_EQ(Clamped(inf, -inf, 5.0f), 5.0f);
}

}  // namespace
