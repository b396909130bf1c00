// What both unit controls share: the program that runs on the control, started by name, and the result blocks that
// wait to be read, one ready event each. Everything here runs on the GUI thread; the program's worker reaches it only
// through the messages posted to the control's window.
#pragma once

#include "suite/units/frame/unit_registry.h"

#include "platform/automation/control.h"

#include <deque>
#include <functional>
#include <optional>

namespace tv::units {

// The controls' answers. Callers look only for 0; -101 stays the clients' "no control".
enum Status : std::int32_t {
    kOk = 0,
    kUnknownProgram = -1,
    kNotRunning = -2,
    kNothingWaiting = -3,
    kWrongBlockType = -4,
};

class UnitHost {
public:
    // Blocks waiting beyond this are dropped, oldest first, so that a reader that ignores the ready events cannot
    // make a running program grow without end.
    static constexpr std::size_t kMaxWaiting = 256;

    // Starts the named program with `owner` as the window its messages go to. A running program is stopped first;
    // an unknown name leaves everything as it was.
    Status Start(const QString& name, WindowHandle owner);
    Status Stop();
    bool Running() const { return program_ != nullptr && program_->Running(); }
    UnitProgram* Program() const { return program_.get(); }

    Status SetValue(std::int32_t index, double value);
    Status SetText(std::int32_t index, QString text, double value);
    Status ShowWindow(bool show);

    // For the owner's posted messages. Collect moves what arrived into the waiting blocks and answers how many came.
    std::size_t CollectResults();
    bool CollectLoss() { return program_ != nullptr && program_->TakeLoss(); }
    // The program's posted messages, as the hosting control receives them: `ready` fires the ready event once for
    // each block that arrived, for as long as the control's window lives; a lost program fires event 2 once. False
    // for any other message.
    bool Deliver(Control& control, Message message, const std::function<void()>& ready);

    const UnitResult* Next() const { return waiting_.empty() ? nullptr : &waiting_.front(); }
    std::optional<UnitResult> TakeNext();
    std::size_t Waiting() const { return waiting_.size(); }

private:
    UnitProgramPtr program_;
    std::deque<UnitResult> waiting_;
};

}  // namespace tv::units
