// The base of every unit program: one class per program. The owner (a unit control) starts it, writes numbered
// parameters on the GUI thread and asks for computations; `Compute` runs on the program's own work queue with a copy
// of the parameters taken when the computation was asked for, and hands its result blocks back to the owner's window
// by a posted message. A program whose `Compute` throws is lost: it computes no more, and the owner is told so.
#pragma once

#include "platform/window/clock.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"
#include "platform/window/work_queue.h"
#include "suite/units/frame/unit_parameters.h"
#include "suite/units/frame/unit_result.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace tv::units {

// Posted to the owner's window: result blocks have arrived, or the program was lost.
inline constexpr Message kResultsArrived = UserMessage(0x5A0);
inline constexpr Message kProgramLost = UserMessage(0x5A1);

// What a readers' block has room for unless the program says otherwise.
inline constexpr std::uint32_t kDefaultMaxBlockBytes = 64 * 1024;

// What `Compute` hands its results to.
class UnitOutput {
public:
    virtual void Post(UnitResult result) = 0;

protected:
    ~UnitOutput() = default;
};

class UnitProgram {
public:
    UnitProgram() = default;
    virtual ~UnitProgram() = default;
    UnitProgram(const UnitProgram&) = delete;
    UnitProgram& operator=(const UnitProgram&) = delete;

    const QString& Name() const { return name_; }

    // The owner's side, all on the GUI thread. A program is started once.
    void Start(WindowHandle owner);
    // Stops pacing timers and the queue, whose computation finishes cooperatively and is joined; results not yet read
    // by the owner are dropped.
    void Stop();
    bool Running() const;
    void SetValue(std::int32_t index, double value);
    void SetText(std::int32_t index, QString text, double value);
    // The results that arrived since the last call, in order.
    std::vector<UnitResult> TakeResults();
    // True once after the program was lost.
    bool TakeLoss();

    // The largest block the program delivers, for readers that reserve room once.
    virtual std::uint32_t MaxBlockBytes() const { return kDefaultMaxBlockBytes; }
    // The position of a playing program; -2 when its playback has ended. Programs that play nothing answer 0.
    virtual double PlayState() const { return 0; }
    // Shows or hides the program's own window; programs here have none.
    virtual void OnShowWindow(bool /*show*/) {}

protected:
    // On the GUI thread, once the program takes requests and before the first parameter arrives.
    virtual void OnStarted() {}
    // On the GUI thread, after a parameter was written.
    virtual void OnParameter(std::int32_t /*index*/) {}
    // On the program's queue. Long work looks at `stop` and returns soon once it is requested.
    virtual void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) = 0;

    // Asks for one computation with the parameters as they are now. Requests that come while one waits replace it.
    void RequestCompute();
    // Asks for a computation every `period` of the clock until the program stops.
    void ComputeEvery(Clock::Ms period);
    const UnitParameters& Parameters() const { return parameters_; }

private:
    friend class UnitRegistry;
    class Mailbox;

    // The queued job: computes the request waiting, if any.
    void ComputeWaiting(std::stop_token stop);

    QString name_;
    WindowHandle owner_ = 0;
    UnitParameters parameters_;  // GUI thread only
    std::vector<Clock::TimerId> timers_;
    bool started_ = false;

    mutable std::mutex mutex_;
    std::optional<UnitParameters> job_;  // the request waiting; a job is queued for it
    bool lost_ = false;
    bool lossReported_ = false;
    std::vector<UnitResult> arrived_;

    WorkQueue queue_;  // last, so that it is joined before the fields it uses go
};

}  // namespace tv::units
