// The polled instrument: one implementation of start-up, the poll, the command queue, the watchdog and the stop
// for every bench instrument on a serial line. An instrument is a table of its line settings, command texts, poll
// queries and answer parsing (InstrumentTable); the engine paces it with clock timers on the owner's GUI thread, so
// that running and stopping never sleep there, and the port's own workers move the bytes.
#pragma once

#include "components/instruments/common/serial_line_port.h"
#include "platform/window/clock.h"

#include <QByteArray>

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace jov::instruments {

struct LineSettings {
    int baudRate = 9600;
    short parity = kParityNone;
    short byteSize = 8;
    short stopBits = kStopOne;
};

// One step of a start-up, a poll or a stop: a text to write, or the reader to start, then a pause.
struct Step {
    QByteArray text;
    int pauseMs = 100;
    bool startReading = false;

    static Step Write(QByteArray text, int pauseMs = 100) { return {std::move(text), pauseMs, false}; }
    static Step StartReading(int pauseMs = 0) { return {{}, pauseMs, true}; }
};
using Steps = std::vector<Step>;

// What the bytes of a reply have made so far.
enum class Reply {
    Incomplete,  // wait for more
    Part,        // one answer of several to one query: the next answer follows, still awaited
    Answer,      // the answer is whole: the next one of the cycle is queried
    CycleEnd,    // the last answer of the cycle is whole: the cycle starts again
};

// Which queued commands a stop leaves in the queue.
enum class Keep { DropAtStop, AcrossStop };

// The variation points that each instrument fills in.
class InstrumentTable {
public:
    virtual ~InstrumentTable() = default;
    virtual LineSettings Line() = 0;
    // The baud rate that the port took when the run opened it (the one asked for where it did not open).
    virtual void BaudRateInForce(int /*rate*/) {}
    // Written at run, in order; a StartReading step starts the port's reader.
    virtual Steps StartUp() = 0;
    // The query of the answer that comes next (counter from 0); none writes nothing but still awaits an answer.
    virtual Steps Poll(int counter) = 0;
    // After a queued command has gone out: further steps (their pauses hold the next poll).
    virtual Steps AfterCommand() { return {}; }
    // Called with the reply after each byte is appended (on a line port: with each complete line instead); may
    // take the answer's values (and send them) and may trim the reply (a frame that does not line up).
    virtual Reply OnReplyByte(QByteArray& reply, int counter) = 0;
    virtual Steps StopSteps() = 0;
    // A failure that nobody is there to see, for the event log; also the word that a silent instrument answers again.
    virtual void Report(const QString& /*text*/) {}
};

struct Behaviour {
    int silenceMs = 5000;
    // Bytes that come while stopped also free an awaited answer.
    bool freeAwaitedWhileStopped = false;
    // A new command for a setting takes the place of an unwritten one for the same setting: the old one goes and the
    // new one joins the back of the queue, so that what is sent follows the order in which settings were last made.
    bool replaceSameSetting = false;
    // A port number changed while running stops the instrument and starts it again on the new port; the same number
    // again changes nothing.
    bool restartOnPortChange = false;
    // Answers come as lines ending in this text, through a line port whose reader runs from the open on; each line
    // is taken only while an answer is awaited. Empty: answers are taken byte by byte.
    QString lineDelimiter;
};

class PollEngine {
public:
    static constexpr int kPollMs = 100;

    PollEngine(InstrumentTable& table, Behaviour behaviour);
    // An engine that still runs, or still stops, ends as a stop does: its stop steps go out at once, before the port
    // closes (the ones taken at the last run, since the table may be gone by now).
    ~PollEngine();
    PollEngine(const PollEngine&) = delete;
    PollEngine& operator=(const PollEngine&) = delete;

    // The window on whose thread replies are taken and timers run.
    void SetOwnerWindow(tv::WindowHandle owner);

    void Run(int portNumber);
    void Stop();
    // Ends a run or a stop at once, while the table is still whole (its owner closes): the stop steps that have not
    // gone out are written without their pauses and the port closes.
    void Shutdown();
    bool Running() const { return running_; }
    void SetPortNumber(int number);

    // At most this many commands wait: one more pushes out the oldest, so that a peer that sends faster than the
    // instrument takes commands (one a poll period) cannot grow the queue, or the instrument's lag, without end. The
    // commands pushed out are reported once the queue has run empty again, at the stop and at the shutdown: one
    // report for each run of them, with their count.
    static constexpr std::size_t kQueueLimit = 1000;

    // Queues a command (only while running; the caller decides). `setting` names what it sets, for the members
    // that replace an unwritten command of the same setting; 0 is none.
    void Queue(QByteArray text, int setting = 0, Keep keep = Keep::DropAtStop);
    // Queues also while stopped, behind the others: sent after the next start-up, in order.
    void QueueKept(QByteArray text) { Queue(std::move(text), 0, Keep::AcrossStop); }
    std::size_t QueuedCount() const { return queue_.size(); }
    // Commands pushed out of a full queue so far.
    std::size_t DroppedCount() const { return dropped_; }

    bool AwaitingAnswer() const { return awaiting_; }
    int AnswerCounter() const { return counter_; }
    const QByteArray& ReplyText() const { return reply_; }
    CSerialPort& Port() { return *port_; }

private:
    struct Command {
        QByteArray text;
        int setting;
        Keep keep;
    };
    enum class Phase { Stopped, Starting, Polling, Stopping };

    void RunSteps(Steps steps, std::function<void()> then);
    void NextStep();
    void CancelSteps();
    void FlushSteps();
    void FinishStop();
    void StartUp();
    void BeginPolling();
    void PollStep();
    void Watchdog();
    void OpenLine(int portNumber);
    void OnPiece(QByteArrayView piece);
    void OnLine(const QString& line);
    void Take(Reply reply);
    void FinishAnswer();
    void ReportDropped();
    void TellSilence();
    void TellAnswering();

    InstrumentTable& table_;
    Behaviour behaviour_;
    tv::WindowHandle owner_ = 0;
    bool running_ = false;
    Phase phase_ = Phase::Stopped;
    int portNumber_ = 1;

    std::deque<Command> queue_;
    std::size_t dropped_ = 0;
    std::size_t unreported_ = 0;  // pushed out since the last report
    bool awaiting_ = false;
    int counter_ = 0;
    QByteArray reply_;
    tv::Clock::Ms lastAnswer_ = 0;
    // The instrument's silence has been told in the event log in this run: once, until it answers again.
    bool silenceTold_ = false;

    std::deque<Step> steps_;
    Steps stopSteps_;  // the table's stop steps as they were at the last run
    std::function<void()> afterSteps_;
    tv::Clock::TimerId stepTimer_ = 0;
    tv::Clock::TimerId watchdogTimer_ = 0;

    CSerialLinePort* linePort_ = nullptr;  // the port, when answers come as lines
    std::unique_ptr<CSerialPort> port_;    // last: its reader and writes end before the rest goes
};

// A setpoint clamped to its range, an infinity to the bound on its side; nothing for a value that is still not a
// finite number after that (NaN, or an infinity where the range is open on its side), which never reaches the
// instrument. Every setpoint of the instruments goes through it, the unbounded ones with the default range.
std::optional<float> Clamped(float value, float low = -std::numeric_limits<float>::infinity(),
                             float high = std::numeric_limits<float>::infinity());

}  // namespace jov::instruments
