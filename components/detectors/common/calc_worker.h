// The calculation thread of a detector: each Resume runs the owner's routine once, off the GUI thread, and tells the
// owner's window how it went (1530 with the result, or 1529 with a negative one). A stop reaches the routine through
// its stop token; the thread is joined before the worker goes, so the routine may use the owner's data.
#pragma once

#include "components/detectors/common/reader_worker.h"

#include "platform/window/work_queue.h"

#include <QString>

#include <functional>
#include <stop_token>

namespace jov::detectors {

class CThreadCalc {
public:
    using Routine = std::function<std::int32_t(std::stop_token)>;

    // False without a routine.
    bool Create(QString name, tv::WindowHandle owner, Routine routine);
    // Runs the routine once, after any calculation still under way (whose message may already have been handled:
    // the queue stays busy a moment longer); false without a routine. The owner keeps a record from being handed
    // over again before the last one's message has come.
    bool Resume();
    // Stops a running calculation and joins.
    void Stop() { queue_.Stop(); }
    bool IsRunning() const { return queue_.Busy(); }
    const QString& Name() const { return name_; }

private:
    QString name_;
    tv::WindowHandle owner_ = 0;
    Routine routine_;
    tv::WorkQueue queue_;  // last: joined before the routine goes
};

}  // namespace jov::detectors
