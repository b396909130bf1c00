// The one road of a component's failures to the suite's event log, from the GUI thread and from workers.
#include "base/jov_basic_ole.h"

#include "base/module.h"
#include "platform/window/post.h"
#include "suite/clients/windowslog.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace {

// Failures that workers reported, until the windows they were posted to record them.
struct PostedFailures {
    std::mutex lock;
    std::vector<std::pair<tv::WindowHandle, QString>> entries;
};

PostedFailures& Posted() {
    static PostedFailures posted;
    return posted;
}

}  // namespace

void CJovBasicOle::ReportFailure(const QString& text) {
    RecordFailureEntry(jov::module::LibraryName() + QStringLiteral(": ") + caption_ + QStringLiteral(": ") + text);
}

void CJovBasicOle::RecordFailureEntry(const QString& entry) {
    if (log_ == nullptr) {
        log_ = std::make_unique<tv::CDWindowslog>();
        // Without the log control nothing is written; the client is kept all the same, so that a control that cannot
        // be made is not tried again at every failure.
        log_->Create(nullptr, nullptr, 0, {}, false);
    }
    log_->Write(tv::logrecord::kFailure, tv::logrecord::kFailureFlags, entry);
}

void CJovBasicOle::PostFailure(const QString& text) {
    const tv::WindowHandle window = ownWindow_;
    {
        PostedFailures& posted = Posted();
        std::lock_guard guard(posted.lock);
        // A worker that its owner joins only as it goes may still fail after the close, when no notice can reach
        // the window: the base keeps that failure and records it as the component is destroyed.
        if (failuresClosed_ || !tv::IsWindow(window)) {
            lateFailures_.push_back(text);
            return;
        }
        posted.entries.emplace_back(window, text);
    }
    tv::PostMessage(window, jov::message::kFailurePosted);
}

void CJovBasicOle::RecordPostedFailures(bool closing) {
    std::vector<QString> mine;
    {
        PostedFailures& posted = Posted();
        std::lock_guard guard(posted.lock);
        std::erase_if(posted.entries, [&](auto& entry) {
            if (entry.first != ownWindow_) return false;
            mine.push_back(std::move(entry.second));
            return true;
        });
        if (closing) failuresClosed_ = true;
        std::ranges::move(lateFailures_, std::back_inserter(mine));
        lateFailures_.clear();
    }
    for (const QString& text : mine)
        ReportFailure(text);
}
