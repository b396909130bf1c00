// The library's poll list and its pace.
#include "components/channels/common/poll_list.h"

#include "platform/window/post.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace jov::channels {
namespace {

// One mutex guards the window list and the timer id, so that registering, leaving and the timer's
// callback see the two in step. The callback posts to the windows and the last removal stops the
// timer, both after the lock is released.
struct PollList {
    std::mutex lock;
    std::vector<tv::WindowHandle> windows;
    tv::Clock::TimerId timer = 0;
};

PollList& List() {
    static PollList list;
    return list;
}

void PostPolls() {
    PollList& list = List();
    std::vector<tv::WindowHandle> windows;
    {
        std::lock_guard guard(list.lock);
        windows = list.windows;
    }
    // Works on the copy, so a window may have left or been destroyed since; hence the check before
    // each post.
    for (tv::WindowHandle window : windows)
        if (window != 0 && tv::IsWindow(window)) tv::PostMessage(window, kServerPoll, static_cast<tv::WParam>(window));
}

}  // namespace

void RegisterForPolls(tv::WindowHandle window, tv::Clock::Ms periodMs) {
    PollList& list = List();
    std::lock_guard guard(list.lock);
    list.windows.push_back(window);
    // While the timer runs, a later window's periodMs has no effect.
    if (list.timer == 0) list.timer = tv::Clock::Start(periodMs, true, PostPolls);
}

void UnregisterFromPolls(tv::WindowHandle window) {
    PollList& list = List();
    tv::Clock::TimerId stop = 0;
    {
        std::lock_guard guard(list.lock);
        std::erase(list.windows, window);
        // Taken out under the lock but stopped after it: PostPolls needs the same lock, so a stop
        // that waited for a running callback could otherwise deadlock.
        if (list.windows.empty()) std::swap(stop, list.timer);
    }
    if (stop != 0) tv::Clock::Stop(stop);
}

std::size_t PolledWindows() {
    PollList& list = List();
    std::lock_guard guard(list.lock);
    return list.windows.size();
}

}  // namespace jov::channels
