// Start, stop and the queue of result blocks of one unit control.
#include "suite/units/frame/unit_host.h"

namespace tv::units {

// Passes a control's calls to the one program it runs and queues the blocks that come back. Start
// creates the new program before stopping the old one, so an unknown name returns with the old one
// untouched. Posted messages enter through Deliver, which has CollectResults move the arrivals
// into waiting_, and TakeNext hands them out from the front.
Status UnitHost::Start(const QString& name, WindowHandle owner) {
    UnitProgramPtr program = UnitRegistry::Create(name);
    if (program == nullptr) return kUnknownProgram;
    Stop();
    program_ = std::move(program);
    program_->Start(owner);
    return kOk;
}

Status UnitHost::Stop() {
    waiting_.clear();
    if (program_ == nullptr) return kNotRunning;
    program_.reset();
    return kOk;
}

Status UnitHost::SetValue(std::int32_t index, double value) {
    if (program_ == nullptr) return kNotRunning;
    program_->SetValue(index, value);
    return kOk;
}

Status UnitHost::SetText(std::int32_t index, QString text, double value) {
    if (program_ == nullptr) return kNotRunning;
    program_->SetText(index, std::move(text), value);
    return kOk;
}

Status UnitHost::ShowWindow(bool show) {
    if (program_ == nullptr) return kNotRunning;
    program_->OnShowWindow(show);
    return kOk;
}

std::size_t UnitHost::CollectResults() {
    if (program_ == nullptr) return 0;
    std::vector<UnitResult> arrived = program_->TakeResults();
    for (UnitResult& result : arrived)
        waiting_.push_back(std::move(result));
    while (waiting_.size() > kMaxWaiting)
        waiting_.pop_front();
    // The moved-from vector still has its size. If 300 blocks arrive at once, 256 stay and 256 is
    // the answer, so no ready event is fired for a dropped one.
    return std::min(arrived.size(), kMaxWaiting);
}

bool UnitHost::Deliver(Control& control, Message message, const std::function<void()>& ready) {
    if (message == kResultsArrived) {
        const WindowHandle self = control.Handle();
        // The handler behind ready may destroy the control, so the loop tests the handle saved
        // beforehand and touches neither the control nor this object between calls.
        for (std::size_t n = CollectResults(); n > 0 && IsWindow(self); --n)
            ready();
        return true;
    }
    if (message == kProgramLost) {
        if (CollectLoss()) Fire(control, 2);
        return true;
    }
    return false;
}

std::optional<UnitResult> UnitHost::TakeNext() {
    if (waiting_.empty()) return std::nullopt;
    UnitResult result = std::move(waiting_.front());
    waiting_.pop_front();
    return result;
}

}  // namespace tv::units
