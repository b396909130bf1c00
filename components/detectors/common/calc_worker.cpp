// One calculation per Resume on a serial work queue.
#include "components/detectors/common/calc_worker.h"

#include "platform/window/post.h"

namespace jov::detectors {

bool CThreadCalc::Create(QString name, tv::WindowHandle owner, Routine routine) {
    if (!routine) return false;
    // Stopping joins the running calculation, which reads routine_ and owner_ through this, so
    // neither field changes under it.
    queue_.Stop();
    name_ = std::move(name);
    owner_ = owner;
    routine_ = std::move(routine);
    return true;
}

bool CThreadCalc::Resume() {
    if (!routine_) return false;
    queue_.Post([this](std::stop_token stop) {
        const std::int32_t result = routine_(stop);
        // After a stop request, or with no owner window, the result is dropped without a message,
        // so an owner cannot count on one for every Resume.
        if (stop.stop_requested() || owner_ == 0) return;
        if (result < 0)
            tv::PostMessage(owner_, kCalculationFailed, static_cast<tv::WParam>(static_cast<std::int64_t>(result)));
        else
            tv::PostMessage(owner_, kCalculationDone, static_cast<tv::WParam>(result));
    });
    return true;
}

}  // namespace jov::detectors
