// The polled instrument's engine: sequences of timed steps on clock timers, the poll after start-up, the watchdog
// and the reply taken byte by byte, or line by line from a line port.
#include "components/instruments/common/poll_engine.h"

#include "platform/files/cp1251.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace jov::instruments {

PollEngine::PollEngine(InstrumentTable& table, Behaviour behaviour) : table_(table), behaviour_(std::move(behaviour)) {
    if (behaviour_.lineDelimiter.isEmpty()) {
        port_ = std::make_unique<CSerialPort>();
        return;
    }
    auto linePort = std::make_unique<CSerialLinePort>();
    linePort->delimiter = behaviour_.lineDelimiter;
    linePort_ = linePort.get();
    port_ = std::move(linePort);
}

PollEngine::~PollEngine() {
    if (watchdogTimer_ != 0) tv::Clock::Stop(std::exchange(watchdogTimer_, 0));
    if (running_) {
        running_ = false;
        RunSteps(stopSteps_, {});
    }
    if (phase_ != Phase::Stopped) {
        FlushSteps();
        FinishStop();
    }
    CancelSteps();
}

void PollEngine::SetOwnerWindow(tv::WindowHandle owner) {
    owner_ = owner;
    if (linePort_ == nullptr) {
        port_->SetOwnerWindow(owner, [this](QByteArrayView piece) { OnPiece(piece); });
        return;
    }
    linePort_->SetOwnerWindow(owner);
    linePort_->ConnectLineHandler([this](const QString& line) { OnLine(line); });
}

void PollEngine::OpenLine(int portNumber) {
    portNumber_ = portNumber;
    port_->SetPort(portNumber);
    if (linePort_ != nullptr)
        linePort_->Open();
    else
        port_->Open();
    const LineSettings line = table_.Line();
    int rate = line.baudRate;
    port_->SetBaudRate(line.baudRate, &rate);
    table_.BaudRateInForce(rate);
    port_->SetParity(line.parity);
    port_->SetByteSize(line.byteSize);
    port_->SetStopBits(line.stopBits);
}

void PollEngine::Run(int portNumber) {
    if (running_) return;
    if (phase_ == Phase::Stopping) {
        // The last run's stop steps go out at once, on its port, before this run takes the line.
        FlushSteps();
        FinishStop();
    }
    running_ = true;
    silenceTold_ = false;
    stopSteps_ = table_.StopSteps();
    OpenLine(portNumber);
    watchdogTimer_ = tv::Clock::Start(kPollMs, true, [this] { Watchdog(); });
    StartUp();
}

// The start-up, one period after the line was set up, then the poll.
void PollEngine::StartUp() {
    phase_ = Phase::Starting;
    lastAnswer_ = tv::Clock::Now();
    Steps startUp = table_.StartUp();
    startUp.insert(startUp.begin(), Step{{}, kPollMs, false});
    RunSteps(std::move(startUp), [this] { BeginPolling(); });
}

void PollEngine::BeginPolling() {
    phase_ = Phase::Polling;
    awaiting_ = false;
    counter_ = 0;
    reply_.clear();
    lastAnswer_ = tv::Clock::Now();
    PollStep();
}

void PollEngine::Stop() {
    if (!running_) return;
    running_ = false;
    CancelSteps();
    if (watchdogTimer_ != 0) tv::Clock::Stop(std::exchange(watchdogTimer_, 0));
    // What was not written goes: after the next start-up it would override newer settings.
    std::erase_if(queue_, [](const Command& c) { return c.keep == Keep::DropAtStop; });
    ReportDropped();
    phase_ = Phase::Stopping;
    RunSteps(table_.StopSteps(), [this] { FinishStop(); });
}

void PollEngine::Shutdown() {
    Stop();
    ReportDropped();
    if (phase_ == Phase::Stopped) return;
    FlushSteps();
    FinishStop();
}

// Writes the steps still to come at once, without their pauses (a stop that must end now).
void PollEngine::FlushSteps() {
    for (const Step& step : steps_)
        if (!step.startReading) port_->WriteRaw(step.text);
    CancelSteps();
}

void PollEngine::FinishStop() {
    port_->Close();
    awaiting_ = false;
    counter_ = 0;
    reply_.clear();
    phase_ = Phase::Stopped;
}

void PollEngine::SetPortNumber(int number) {
    if (running_ && behaviour_.restartOnPortChange) {
        if (number == portNumber_) return;
        Stop();
        Run(number);
        return;
    }
    portNumber_ = number;
    port_->SetPort(number);
    // Another line: its silence is its own, and is told anew.
    silenceTold_ = false;
}

void PollEngine::Queue(QByteArray text, int setting, Keep keep) {
    if (setting != 0 && behaviour_.replaceSameSetting)
        std::erase_if(queue_, [setting](const Command& c) { return c.setting == setting; });
    queue_.push_back({std::move(text), setting, keep});
    for (; queue_.size() > kQueueLimit; ++dropped_, ++unreported_)
        queue_.pop_front();
}

void PollEngine::ReportDropped() {
    if (unreported_ == 0) return;
    table_.Report(QStringLiteral("Команд не отправлено: %1 (очередь команд переполнена)").arg(unreported_));
    unreported_ = 0;
}

void PollEngine::RunSteps(Steps steps, std::function<void()> then) {
    CancelSteps();
    steps_.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    afterSteps_ = std::move(then);
    NextStep();
}

void PollEngine::NextStep() {
    while (!steps_.empty()) {
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.startReading)
            port_->StartReading();
        else
            port_->WriteRaw(step.text);
        if (step.pauseMs > 0) {
            stepTimer_ = tv::Clock::Start(step.pauseMs, false, [this] {
                stepTimer_ = 0;
                NextStep();
            });
            return;
        }
    }
    if (auto then = std::exchange(afterSteps_, {})) then();
}

void PollEngine::CancelSteps() {
    if (stepTimer_ != 0) tv::Clock::Stop(std::exchange(stepTimer_, 0));
    steps_.clear();
    afterSteps_ = {};
}

// One pass of the poll: a queued command goes first, else the query of the answer that comes next; nothing while
// an answer is awaited. The next pass comes one period after the pass's own steps.
void PollEngine::PollStep() {
    if (!running_) return;
    Steps steps;
    if (!awaiting_) {
        if (!queue_.empty()) {
            steps.push_back(Step::Write(std::move(queue_.front().text), 0));
            queue_.pop_front();
            if (queue_.empty()) ReportDropped();
            for (Step& step : table_.AfterCommand())
                steps.push_back(std::move(step));
        } else {
            steps = table_.Poll(counter_);
            awaiting_ = true;
        }
    }
    steps.push_back(Step{{}, kPollMs, false});
    RunSteps(std::move(steps), [this] { PollStep(); });
}

// Frees the poll from an instrument that stays silent. The half reply goes too, so that the next answer is read
// whole; a port that was lost or never opened is tried again, and once it opens the instrument gets its start-up
// (it may have been switched off meanwhile, or never have had it).
void PollEngine::Watchdog() {
    if (!running_ || tv::Clock::Now() - lastAnswer_ <= behaviour_.silenceMs) return;
    // A line busy with queued commands asks nothing, and its instrument owes no answer.
    if (awaiting_ || !port_->IsOpen() || port_->Lost()) TellSilence();
    awaiting_ = false;
    counter_ = 0;
    reply_.clear();
    if (linePort_ != nullptr) linePort_->ClearPartialLine();
    lastAnswer_ = tv::Clock::Now();
    if (!port_->IsOpen() || port_->Lost()) {
        port_->Close();
        OpenLine(portNumber_);
        if (port_->IsOpen()) {
            port_->StartReading();
            StartUp();
        }
    }
}

void PollEngine::OnPiece(QByteArrayView piece) {
    if (!running_ || !awaiting_) {
        if (!running_ && behaviour_.freeAwaitedWhileStopped) awaiting_ = false;
        return;
    }
    // The test is made once per piece: bytes after a whole answer begin the next reply.
    for (const char byte : piece) {
        reply_.append(byte);
        Take(table_.OnReplyByte(reply_, counter_));
    }
}

// A line is taken only while an answer is awaited: lines left over from a cycle that the watchdog gave up on are
// ignored, so the next cycle starts in step.
void PollEngine::OnLine(const QString& line) {
    if (!running_ || !awaiting_) return;
    reply_ = tv::EncodeCp1251(line);
    Take(table_.OnReplyByte(reply_, counter_));
    reply_.clear();
}

// A project that runs on without its instrument shows the last value, or none, and looks sound: the user learns from
// the event log which port and device stay silent, once for each silent stretch, and when the instrument is back.
void PollEngine::TellSilence() {
    if (silenceTold_) return;
    silenceTold_ = true;
    const QString where = QStringLiteral("COM%1 (%2)").arg(portNumber_).arg(port_->DevicePath());
    table_.Report(port_->IsOpen() && !port_->Lost()
                      ? QStringLiteral("Прибор не отвечает на порту %1").arg(where)
                      : QStringLiteral("Прибор не отвечает: порт %1 не открывается").arg(where));
}

void PollEngine::TellAnswering() {
    if (!std::exchange(silenceTold_, false)) return;
    table_.Report(
        QStringLiteral("Прибор снова отвечает на порту COM%1 (%2)").arg(portNumber_).arg(port_->DevicePath()));
}

void PollEngine::Take(Reply reply) {
    if (reply != Reply::Incomplete) TellAnswering();
    switch (reply) {
        case Reply::Incomplete:
            break;
        case Reply::Part:
            ++counter_;
            reply_.clear();
            break;
        case Reply::Answer:
            ++counter_;
            FinishAnswer();
            break;
        case Reply::CycleEnd:
            counter_ = 0;
            FinishAnswer();
            break;
    }
}

void PollEngine::FinishAnswer() {
    reply_.clear();
    awaiting_ = false;
    lastAnswer_ = tv::Clock::Now();
}

std::optional<float> Clamped(float value, float low, float high) {
    if (std::isnan(value)) return std::nullopt;
    const float clamped = std::clamp(value, low, high);
    if (!std::isfinite(clamped)) return std::nullopt;
    return clamped;
}

}  // namespace jov::instruments
