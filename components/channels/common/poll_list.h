// The poll list of a component library: every registered component window receives WM_SERVER_POLL at a steady
// pace, and keeps its server channels in use when it arrives, on its own GUI thread. The pace is a clock timer of the
// library, started with the first registration and stopped when the last one leaves; the list is one per library,
// since this code is compiled into each.
#pragma once

#include "platform/window/clock.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"

namespace jov::channels {

// Posted with wParam = the receiving window's own handle, lParam = 0.
inline constexpr tv::Message kServerPoll = tv::UserMessage(1000);

inline constexpr tv::Clock::Ms kPollPeriodMs = 20;

// Adds the window to the library's list; the first registration starts the pace with the given period.
void RegisterForPolls(tv::WindowHandle window, tv::Clock::Ms periodMs = kPollPeriodMs);
// Removes the window's own entry (all of them, should it have registered twice); the others stay polled.
void UnregisterFromPolls(tv::WindowHandle window);
// How many windows the library polls.
std::size_t PolledWindows();

// True when a WM_SERVER_POLL is meant for this window (a poll naming another window is ignored).
inline bool IsPollFor(tv::WParam wParam, tv::WindowHandle own) {
    return static_cast<tv::WindowHandle>(wParam) == own;
}

}  // namespace jov::channels
